// pralvio-screenshots: plays short scripted sessions of the game in the headless host and
// saves what a player sees at chosen moments, for the README and for people reviewing the
// art; with --sheet it also opens every screen the career has so far and lays every picture
// out on one contact sheet of screens.
// Usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH] [SCALE] [--sheet FILE]
// SCALE (0 to 1) shrinks every picture after it is taken, so a large frame gives a light file.

#include "HeadlessHost.h"

#include "core/CareerSave.h"
#include "wiring/AppDelegate.h"
#include "wiring/Career.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 9:16 frame shows the design area from this x on.
constexpr double kVisibleLeft = 150;

// Drives one session through the protocol, as a tester would.
class Session {
public:
    Session(const std::string& assets, int frameW, int frameH, const std::string& saveDir = {}) {
        host::HeadlessOptions options;
        options.assetRoot = assets;
        options.saveDir = saveDir;
        options.seed = 1;
        options.frameWidth = frameW;
        options.frameHeight = frameH;
        host_ = std::make_unique<host::HeadlessHost>(options, std::make_unique<AppDelegate>());
        ok_ = host_->start();
    }
    bool ok() const { return ok_; }

    eng::Json send(const std::string& line) {
        bool quit = false;
        auto reply = eng::Json::parse(host_->handleLine(line, quit));
        if (!reply || !(*reply)["ok"].asBool()) {
            std::fprintf(stderr, "pralvio-screenshots: %s failed\n", line.c_str());
            ok_ = false;
            return eng::Json();
        }
        return *reply;
    }
    void step(int frames) { send(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
    /// Taps the on-screen item showing rect of texture; false when there is none.
    bool tapItem(const std::string& texture, std::vector<int> rect) {
        const eng::Json reply = send(R"({"cmd":"tree"})");  // alive while we walk its nodes
        for (auto& n : reply["nodes"].items()) {
            if (n["class"].asString() != "MenuItemImage" || !n["visible"].asBool()) continue;
            if (n["texture"].asString() != texture) continue;
            std::vector<int> got;
            for (auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
            const eng::Json& b = n["box"];
            const double x = b[0].asNumber() + b[2].asNumber() / 2, y = b[1].asNumber() + b[3].asNumber() / 2;
            if (got != rect || x < kVisibleMinX || x > kVisibleMaxX) continue;
            const std::string at = R"(,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}";
            send(R"({"cmd":"touch","phase":"began")" + at);
            send(R"({"cmd":"touch","phase":"ended")" + at);
            return true;
        }
        std::fprintf(stderr, "pralvio-screenshots: no %s item on screen\n", texture.c_str());
        ok_ = false;
        return false;
    }
    /// One finger at world point (x, y).
    void touch(const char* phase, double x, double y) {
        send(std::string(R"({"cmd":"touch","phase":")") + phase + R"(","x":)" + std::to_string(x) + R"(,"y":)" +
             std::to_string(y) + "}");
    }
    eng::Json state() { return send(R"({"cmd":"state"})"); }
    /// Steps until the state's status is status, at most maxFrames; false if it never is.
    bool stepUntilStatus(int status, int maxFrames) {
        for (int f = 0; f < maxFrames; f += 10) {
            if (int(state()["status"].asNumber(-1)) == status) return true;
            step(10);
        }
        std::fprintf(stderr, "pralvio-screenshots: status %d never came\n", status);
        ok_ = false;
        return false;
    }
    /// Steps one frame at a time until the state's status is status, at most maxFrames.
    bool stepFramesUntilStatus(int status, int maxFrames) {
        for (int f = 0; f < maxFrames; ++f) {
            if (int(state()["status"].asNumber(-1)) == status) return true;
            step(1);
        }
        std::fprintf(stderr, "pralvio-screenshots: status %d never came\n", status);
        ok_ = false;
        return false;
    }
    void shot(const std::filesystem::path& file) {
        send(R"({"cmd":"screenshot","path":")" + file.string() + "\"}");
        if (ok_ && scale_ < 1.0) ok_ = shrink(file);
        if (ok_) std::printf("%s\n", file.c_str());
    }
    /// Every picture is shrunk by scale (0 to 1) once taken.
    void setScale(double scale) { scale_ = scale; }

private:
    bool shrink(const std::filesystem::path& file) const {
        SDL_Surface* full = IMG_Load(file.c_str());
        if (!full) return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(full, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(full);
        if (!rgba) return false;
        const int w = std::max(1, int(std::lround(rgba->w * scale_))),
                  h = std::max(1, int(std::lround(rgba->h * scale_)));
        SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        const bool done =
            small && SDL_SoftStretchLinear(rgba, nullptr, small, nullptr) == 0 && IMG_SavePNG(small, file.c_str()) == 0;
        if (small) SDL_FreeSurface(small);
        SDL_FreeSurface(rgba);
        return done;
    }

    double scale_ = 1.0;
    // A 9:16 frame shows x 150 to 330 of the design area.
    static constexpr double kVisibleMinX = kVisibleLeft, kVisibleMaxX = kVisibleLeft + 180;
    std::unique_ptr<host::HeadlessHost> host_;
    bool ok_ = false;
};

constexpr int kSlideFrames = 61;
constexpr int kFadeFrames = 61;
// From the start of a story scene's run: the press conference's third flash fully up (2.9 s),
// and the match's confetti well under way (1.5 s of waiting, then 1.5 s of confetti).
constexpr int kThirdFlashUpFrames = 174;
constexpr int kConfettiFrames = 180;

// The pass game's statuses and its pitch, as the protocol reports them.
constexpr int kPassPlaying = 3, kPassVictory = 5;
constexpr double kKickSpeedFull = 800, kRestSpeed = 0.5;
// The ball slides on with damping 1/s: each point of travel takes a point per second of speed
// (a little less per frame, since the world moves the ball before it damps it).
constexpr double kTravelPerSpeed = 1.00836;
constexpr double kArrowLengthPx = 473;

// A new career from the menu (blue shirt, the given avatar) to the pass game's first level, in play.
void startPassGame(Session& s, int avatar) {
    s.step(30);
    s.tapItem("buttons.png", {2, 191, 440, 158});
    s.step(kSlideFrames);
    s.tapItem("mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
    s.step(2);
    s.tapItem("buttons.png", {2, 567, 440, 158});
    s.step(kSlideFrames);
    s.tapItem("mainmenu/player_selection.png", {256 * avatar, 0, 256, 500});
    s.step(2);
    s.tapItem("buttons.png", {2, 567, 440, 158});
    s.step(kFadeFrames + 30);
    s.tapItem("buttons.png", {2, 888, 371, 133});  // the tutorial's second page
    s.step(2);
    s.tapItem("buttons.png", {908, 888, 371, 133});  // and closing it
    s.step(2);
    s.stepUntilStatus(kPassPlaying, 60);
}

// Holds a drag from the ball that stops the ball straight at aim (right of the teammate's
// feet by aimRight points), for the screenshot; released by releasePass.
struct Drag {
    double x = 0, y = 0;
};
Drag aimPass(Session& s, double aimRight, double contentScale) {
    const eng::Json st = s.state();
    const double bx = st["ball"][0].asNumber(), by = st["ball"][1].asNumber();
    const double ex = st["teammate"][0].asNumber() + aimRight, ey = st["teammate"][1].asNumber();
    const double dx = ex - bx, dy = ey - by, d = std::sqrt(dx * dx + dy * dy);
    const double power = (d / kTravelPerSpeed + kRestSpeed) / kKickSpeedFull;
    const double drag = power * kArrowLengthPx / contentScale;
    Drag to{bx + dx / d * drag, by + dy / d * drag};
    s.touch("began", bx, by);
    for (int i = 1; i <= 4; ++i) s.touch("moved", bx + (to.x - bx) * i / 4, by + (to.y - by) * i / 4);
    s.step(6);
    return to;
}
void releasePass(Session& s, const Drag& to) {
    s.touch("ended", to.x, to.y);
}

// The bounce game played as its test bot plays it: follow the ball to where it meets the
// head, stand so that the header sends it back up at 220 points/s toward the middle, and
// swipe up just before it arrives. With the target reached it lets the ball land.
class BounceAutopilot {
public:
    explicit BounceAutopilot(Session& session) : s(session) {}

    /// One frame of play; false once the level is no longer in play.
    bool frame(bool keepUp) {
        const eng::Json st = s.state();
        if (int(st["status"].asNumber(-1)) != kBouncePlaying) return false;
        const bool done = !keepUp && st["hits"].asNumber() >= st["targetHits"].asNumber();
        Meeting m{};
        const bool coming = !done && predict(st["ball"], st["ballVelocity"], m);
        if (liftIn > 0) {
            if (--liftIn == 0) lift();
        } else if (coming) {
            const double headX = std::clamp(m.x - kReach * std::sin(aim(m)), 155.0, 325.0);
            if (!down) {
                s.touch("began", headX, kFingerY);
                down = true;
                fingerX = headX;
            }
            if (m.seconds < 0.3 && !st["headActive"].asBool()) {
                s.touch("moved", fingerX, kFingerY + 3);
                liftIn = 2;
            } else if (std::abs(headX - fingerX) > 0.5) {
                s.touch("moved", headX, kFingerY);
                fingerX = headX;
            }
        } else if (down) {
            lift();
        }
        s.step(1);
        return true;
    }
    /// Plays until the level ends or maxFrames pass.
    void play(int maxFrames, bool keepUp = false) {
        for (int f = 0; f < maxFrames && frame(keepUp); ++f) {
        }
    }

private:
    static constexpr int kBouncePlaying = 3;
    static constexpr double kReach = 15.625, kHeadY = 65.625, kFingerY = 150;
    struct Meeting {
        double seconds, x, vx, vy;
    };
    void lift() {
        s.touch("ended", fingerX, kFingerY);
        down = false;
    }
    static bool predict(const eng::Json& ball, const eng::Json& velocity, Meeting& m) {
        if (ball.isNull() || velocity.isNull()) return false;
        double x = ball[0].asNumber(), y = ball[1].asNumber(), vx = velocity[0].asNumber(), vy = velocity[1].asNumber();
        const double dt = 1.0 / 60, damp = std::exp(-0.6 * dt), left = 159.375, right = 320.625;
        for (double t = 0; t < 10; t += dt) {
            vy += -98 * dt;
            vx *= damp;
            vy *= damp;
            x += vx * dt;
            y += vy * dt;
            if (x < left) x = 2 * left - x, vx = -vx;
            if (x > right) x = 2 * right - x, vx = -vx;
            if (vy < 0 && y <= kHeadY + kReach) {
                m = {t, x, vx, vy};
                return true;
            }
        }
        return false;
    }
    static double aim(const Meeting& m) {
        const double wantVx = std::clamp((240 - m.x) * 0.8, -50.0, 50.0);
        double best = 0, bestCost = 1e9;
        for (int i = -100; i <= 100; ++i) {
            const double th = i * 0.5 * 3.14159265358979 / 180, sn = std::sin(th), cs = std::cos(th);
            const double vn = m.vx * sn + m.vy * cs;
            if (vn >= 0) continue;
            const double cost = std::abs(m.vy - 4 * vn * cs - 220) + 0.5 * std::abs(m.vx - 4 * vn * sn - wantVx);
            if (cost < bestCost) bestCost = cost, best = th;
        }
        return best;
    }

    Session& s;
    bool down = false;
    int liftIn = 0;
    double fingerX = 0;
};

// The bounce game opened with goto, its tutorial closed, in play.
void startBounceGame(Session& s) {
    s.step(30);
    s.send(R"({"cmd":"goto","scene":"BounceGameScene","avatar":2,"score":4200})");
    s.step(kFadeFrames + 30);
    s.tapItem("buttons.png", {2, 888, 371, 133});
    s.step(2);
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(2);
}

// The penalty game's statuses, as the protocol reports them.
constexpr int kPenaltyIdle = 0, kPenaltyPlaying = 3;
constexpr double kPenaltyArrowPx = 473;

// The penalty game's first level, opened with goto, its tutorial closed, in play.
void startPenaltyGame(Session& s) {
    s.step(30);
    s.send(R"({"cmd":"goto","scene":"PenaltyGameScene","avatar":0,"shirt":0})");
    s.step(kFadeFrames + 30);
    s.tapItem("buttons.png", {2, 888, 371, 133});
    s.step(2);
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(2);
    s.stepFramesUntilStatus(kPenaltyPlaying, 60);
}

// Holds a full-power drag from the ball towards the side of the goal the keeper is walking
// away from (or towards x when given), for the screenshot; released by releasePass.
Drag aimPenalty(Session& s, double contentScale, double x = -1) {
    const eng::Json st = s.state();
    const double bx = st["ball"][0].asNumber(), by = st["ball"][1].asNumber();
    if (x < 0) x = st["keeperDirection"].asNumber() > 0 ? 200 : 280;
    const double dx = x - bx, dy = 300 - by, d = std::sqrt(dx * dx + dy * dy);
    const double drag = 1.2 * kPenaltyArrowPx / contentScale;
    Drag to{bx + dx / d * drag, by + dy / d * drag};
    s.touch("began", bx, by);
    for (int i = 1; i <= 4; ++i) s.touch("moved", bx + (to.x - bx) * i / 4, by + (to.y - by) * i / 4);
    s.step(6);
    return to;
}

// The dribbling run: a finger that keeps the character's body clear of the opponents coming
// within the next seconds, as the protocol shows them (the body sits 11.7 points right of
// the character's centre and 25 below; an opponent's box 16.7 below its centre).
constexpr int kDribblingPlaying = 3;
constexpr double kDribblingBodyRight = 11.7, kDribblingBodyDown = 25, kDribblingBoxDown = 16.7;
constexpr double kDribblingClearance = 23;  // body radius + half a box, and a little room
constexpr double kDribblingRunnerSpeed = 40;

double dribblingSteer(const eng::Json& st) {
    const double px = st["player"][0].asNumber(), py = st["player"][1].asNumber();
    const double speed = std::max(st["runSpeed"].asNumber(), 1.0);
    double bestX = px, bestScore = -1e9;
    for (double x = kVisibleLeft + 36; x <= kVisibleLeft + 144; x += 2) {
        const double bx = x + kDribblingBodyRight;
        bool clear = true;
        double nearest = 40;
        for (const auto& o : st["objects"].items()) {
            if (o["kind"].asString() == "bonus") continue;
            const double closing = speed + (o["kind"].asString() == "movingOpponent" ? kDribblingRunnerSpeed : 0);
            const double arrive = (py - kDribblingBodyDown - (o["y"].asNumber() - kDribblingBoxDown) - 20) / closing;
            if (arrive < -0.7 || arrive > 2.5) continue;
            const double gap = std::fabs(o["x"].asNumber() - bx);
            clear = clear && gap >= kDribblingClearance;
            nearest = std::min(nearest, gap);
        }
        const double score = (clear ? 1000 : 0) + nearest - std::fabs(x - px) * 0.3;
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    return bestX;
}

// The career's screens in order, as far as the enum goes; the ones not in the game yet are skipped.
constexpr CareerScreen kLastScreen = CareerScreen::Credits;
// What the screen sheet waits after a goto: the 1-second change and a second of the screen.
constexpr int kGotoSettleFrames = 2 * 60;

// Opens every screen the career has through the protocol's goto, as a player would first see it,
// and saves it as screens/NN-SceneName.png.
bool shootEveryScreen(const std::string& assets, int frameW, int frameH, const std::filesystem::path& out) {
    bool ok = true;
    std::filesystem::create_directories(out);
    for (int i = 0; i <= static_cast<int>(kLastScreen); ++i) {
        const auto screen = static_cast<CareerScreen>(i);
        if (!Career::isAvailable(screen)) continue;
        const std::string name(Career::sceneName(screen));
        Session s(assets, frameW, frameH);
        s.step(30);
        if (screen != CareerScreen::MainMenu) {
            s.send(R"({"cmd":"goto","scene":")" + name + R"(","avatar":1,"shirt":0,"score":1234})");
            s.step(kGotoSettleFrames);
        }
        char file[64];
        std::snprintf(file, sizeof file, "%02d-%s.png", i, name.c_str());
        s.shot(out / file);
        ok = ok && s.ok();
    }
    return ok;
}

// Contact sheet of screens: every PNG of dirs (the screens', then the sessions' pictures), each
// folder in name order, each picture scaled to kSheetCellW wide with its file name under it.
constexpr int kSheetCellW = 270, kSheetColumns = 6, kSheetMarginPx = 16, kSheetCaptionPx = 34;
bool writeScreenSheet(const std::vector<std::filesystem::path>& dirs, const std::string& fontFile,
                      const std::filesystem::path& sheetFile) {
    std::vector<std::filesystem::path> shots;
    for (const auto& dir : dirs) {
        if (!std::filesystem::is_directory(dir)) continue;
        std::vector<std::filesystem::path> inDir;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".png") inDir.push_back(e.path());
        std::sort(inDir.begin(), inDir.end());
        shots.insert(shots.end(), inDir.begin(), inDir.end());
    }
    if (shots.empty()) return false;
    std::vector<SDL_Surface*> pictures;
    std::vector<std::filesystem::path> loaded;  // the files of pictures, for their captions
    int cellH = 0;
    for (const auto& f : shots) {
        SDL_Surface* p = IMG_Load(f.c_str());
        if (!p) continue;
        cellH = std::max(cellH, p->h * kSheetCellW / p->w);
        pictures.push_back(p);
        loaded.push_back(f);
    }
    const int n = static_cast<int>(pictures.size());
    const int columns = std::min(n, kSheetColumns), rows = (n + kSheetColumns - 1) / kSheetColumns;
    const int pitchW = kSheetCellW + kSheetMarginPx, pitchH = cellH + kSheetCaptionPx + kSheetMarginPx;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetMarginPx + columns * pitchW,
                                                        kSheetMarginPx + rows * pitchH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 40, 44, 56, 255));
    const bool ttfWasUp = TTF_WasInit() > 0;
    if (!ttfWasUp) TTF_Init();
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), 20);
    for (int i = 0; i < n; ++i) {
        SDL_Rect to{kSheetMarginPx + (i % kSheetColumns) * pitchW, kSheetMarginPx + (i / kSheetColumns) * pitchH,
                    kSheetCellW,
                    pictures[static_cast<size_t>(i)]->h * kSheetCellW / pictures[static_cast<size_t>(i)]->w};
        SDL_BlitScaled(pictures[static_cast<size_t>(i)], nullptr, sheet, &to);
        if (font) {
            const std::string caption = loaded[static_cast<size_t>(i)].parent_path().filename().string() + "/" +
                                        loaded[static_cast<size_t>(i)].stem().string();
            if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, caption.c_str(), SDL_Color{230, 232, 240, 255})) {
                SDL_Rect at{to.x, to.y + to.h + 4, text->w, text->h};
                SDL_BlitSurface(text, nullptr, sheet, &at);
                SDL_FreeSurface(text);
            }
        }
        SDL_FreeSurface(pictures[static_cast<size_t>(i)]);
    }
    if (font) TTF_CloseFont(font);
    if (!ttfWasUp) TTF_Quit();
    const bool saved = IMG_SavePNG(sheet, sheetFile.c_str()) == 0;
    SDL_FreeSurface(sheet);
    if (saved) std::printf("%s\n", sheetFile.c_str());
    return saved;
}

// What a run was asked for: where its pictures go, the assets, the frame and the shrinking.
struct Options {
    std::filesystem::path out;
    std::string assets;
    int frameW = 1080, frameH = 1920;
    double scale = 1.0;
    std::string sheetFile;  // empty: no contact sheet
};

// Reads the command line into options; false (with exitCode) on a usage error.
bool parseOptions(int argc, char** argv, Options& options, int& exitCode) {
    exitCode = 2;
    // --sheet FILE may stand anywhere; the rest are positional.
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sheet" && i + 1 < argc)
            options.sheetFile = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH] [SCALE] [--sheet FILE]\n");
        return false;
    }
    options.out = args[0];
    options.assets = args.size() > 1 ? args[1] : "";
#ifdef PRALVIO_DEFAULT_ASSETS
    if (options.assets.empty()) options.assets = PRALVIO_DEFAULT_ASSETS;
#endif
    int& w = options.frameW;
    int& h = options.frameH;
    if (args.size() > 2 && (std::sscanf(args[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)) {
        std::fprintf(stderr, "pralvio-screenshots: the frame is WIDTHxHEIGHT, for example 540x960\n");
        return false;
    }
    double& scale = options.scale;
    if (args.size() > 3 && (std::sscanf(args[3], "%lf", &scale) != 1 || !(scale > 0 && scale <= 1))) {
        std::fprintf(stderr, "pralvio-screenshots: the scale is a number above 0 and at most 1, for example 0.5\n");
        return false;
    }
    return true;
}

// --- The sessions -----------------------------------------------------------------------------
// Each plays one fresh session and saves its pictures into out; false when a moment it waits for
// never came (a failed command already marks the session itself).

// The main menu's pages: the start, a shirt picked, an avatar picked.
bool menuPages(Session& s, const Options& o) {
    s.step(30);
    s.shot(o.out / "menu-start.png");
    s.tapItem("buttons.png", {2, 191, 440, 158});
    s.step(kSlideFrames);
    s.tapItem("mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
    s.step(2);
    s.shot(o.out / "menu-shirt.png");
    s.tapItem("buttons.png", {2, 567, 440, 158});
    s.step(kSlideFrames);
    s.tapItem("mainmenu/player_selection.png", {512, 0, 256, 500});
    s.step(2);
    s.shot(o.out / "menu-avatar.png");
    return true;
}

// The start page with a career kept from an earlier launch: it offers to resume it.
bool menuResume(Session& s, const Options& o) {
    s.step(30);
    s.shot(o.out / "menu-resume.png");
    return true;
}

bool credits(Session& s, const Options& o) {
    s.step(30);
    s.tapItem("buttons.png", {456, 191, 440, 158});
    s.step(kFadeFrames + 6 * 60);
    s.shot(o.out / "credits.png");
    return true;
}

// The pass game: aiming in each level (arrow and gauge up), and a victory panel.
bool passLevels(Session& s, const Options& o) {
    const double k = AppDelegate::contentScaleForFrameHeight(float(o.frameH));
    startPassGame(s, 1);
    releasePass(s, aimPass(s, 0, k));
    s.stepUntilStatus(kPassVictory, 20 * 60);
    s.step(30);
    s.shot(o.out / "pass-victory.png");
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(30);
    // Second level: just right of the feet clears the opponent in front of the ball.
    const Drag second = aimPass(s, 8, k);
    s.shot(o.out / "pass-level2-aim.png");
    releasePass(s, second);
    s.stepUntilStatus(kPassVictory, 20 * 60);
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(30);
    // Third level: the way to the feet is off the left wall; aim at it.
    aimPass(s, -120, k);
    s.shot(o.out / "pass-level3-aim.png");
    return true;
}

bool passFirstAim(Session& s, const Options& o) {
    const double k = AppDelegate::contentScaleForFrameHeight(float(o.frameH));
    startPassGame(s, 2);
    aimPass(s, 0, k);
    s.shot(o.out / "pass-level1-aim.png");
    return true;
}

// The bounce game: the ball in the air in level 1, its victory panel, and level 3 busy with
// falling objects and a bonus.
bool bounceLevels(Session& s, const Options& o) {
    startBounceGame(s);
    BounceAutopilot pilot(s);
    // Up to the fourth hit, then the moment the ball is high on its way back down.
    for (int f = 0; f < 60 * 60 && s.state()["hits"].asNumber() < 4; ++f) pilot.frame(true);
    for (int f = 0; f < 4 * 60 && s.state()["ballVelocity"][1].asNumber() > -40; ++f) pilot.frame(true);
    s.shot(o.out / "bounce-level1.png");
    pilot.play(60 * 60);
    s.stepUntilStatus(5, 120);
    s.step(30);
    s.shot(o.out / "bounce-victory.png");
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(2);
    BounceAutopilot second(s);
    second.play(75 * 60);
    s.stepUntilStatus(5, 120);
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(2);
    BounceAutopilot third(s);
    // An object falling and a bonus, both well in view below the score bar.
    auto busy = [&s]() {
        const eng::Json st = s.state();
        if (st["fallingObjects"].asNumber() < 1 || st["bonuses"].asNumber() < 1) return false;
        const eng::Json reply = s.send(R"({"cmd":"tree"})");
        bool object = false, bonus = false;
        for (const auto& n : reply["nodes"].items()) {
            const double y = n["box"][1].asNumber() + n["box"][3].asNumber() / 2;
            if (y < 60 || y > 270) continue;
            object = object || n["tag"].asNumber() == 512;
            bonus = bonus || n["texture"].asString() == "bonus.png";
        }
        return object && bonus;
    };
    for (int f = 0; f < 80 * 60 && !busy(); ++f) third.frame(true);
    s.shot(o.out / "bounce-level3.png");
    return true;
}

// The penalty game: aiming past the keeper, a goal in the shot column, the frozen keeper.
bool penaltyShots(Session& s, const Options& o) {
    const double k = AppDelegate::contentScaleForFrameHeight(float(o.frameH));
    startPenaltyGame(s);
    s.step(20);
    const Drag first = aimPenalty(s, k);
    s.shot(o.out / "penalty-aim.png");
    releasePass(s, first);
    s.stepFramesUntilStatus(kPenaltyIdle, 10 * 60);
    s.step(6);
    s.shot(o.out / "penalty-goal.png");
    // Two more shots, then the fourth goes through the freezing bonus in the middle.
    for (int shot = 1; shot < 3; ++shot) {
        s.stepFramesUntilStatus(kPenaltyPlaying, 5 * 60);
        s.step(2);
        releasePass(s, aimPenalty(s, k));
        s.stepFramesUntilStatus(kPenaltyIdle, 10 * 60);
    }
    s.stepFramesUntilStatus(kPenaltyPlaying, 5 * 60);
    s.step(2);
    releasePass(s, aimPenalty(s, k, 240));
    s.step(36 + 14);
    s.shot(o.out / "penalty-freeze.png");
    return true;
}

// The dribbling run, steered: rows of opponents and a bonus on screen, the blinking after an
// impact, and the goal line coming up.
bool dribblingRun(Session& s, const Options& o) {
    s.step(30);
    s.send(R"({"cmd":"goto","scene":"DribblingGameScene","avatar":1})");
    s.step(kFadeFrames + 2);
    s.tapItem("buttons.png", {2, 888, 371, 133});
    s.step(2);
    s.tapItem("buttons.png", {908, 888, 371, 133});
    s.step(2);
    bool run = false, hit = false, goal = false, down = false;
    int hitAt = -1;
    double target = 240;
    for (int f = 0; f < 60 * 60 && s.ok() && !(run && hit && goal); ++f) {
        const eng::Json st = s.state();
        if (int(st["status"].asNumber(-1)) != kDribblingPlaying) break;
        int opponents = 0, bonuses = 0;
        for (const auto& obj : st["objects"].items()) {
            const double y = obj["y"].asNumber();
            if (obj["kind"].asString() == "bonus")
                bonuses += y > 20 && y < 280;
            else
                opponents += y > 0 && y < 300;
        }
        if (!run && f > 300 && opponents >= 3 && bonuses >= 1 && !st["isHit"].asBool()) {
            s.shot(o.out / "dribbling-run.png");
            run = true;
        }
        if (hitAt < 0 && st["isHit"].asBool()) hitAt = f;
        if (!hit && hitAt >= 0 && f - hitAt == 15) {
            s.shot(o.out / "dribbling-hit.png");
            hit = true;
        }
        if (!goal && st["goalDistance"].asNumber() < 110) {
            s.shot(o.out / "dribbling-goal.png");
            goal = true;
        }
        if (f % 6 == 0) target = dribblingSteer(st);
        if (st["runSpeed"].asNumber() > 0.5) {
            s.touch(down ? "moved" : "began", target, 100);
            down = true;
        } else if (down) {
            s.touch("ended", target, 100);
            down = false;
        }
        s.step(1);
    }
    if (!(run && hit && goal)) std::fprintf(stderr, "pralvio-screenshots: the dribbling run missed a moment\n");
    return run && hit && goal;
}

// The press conference as the third flash is fully up, then the match mid-confetti.
bool storyScenes(Session& s, const Options& o) {
    s.step(30);
    s.send(R"({"cmd":"goto","scene":"PressConferenceScene","avatar":1,"shirt":0,"score":23000})");
    s.step(kFadeFrames / 2 + kThirdFlashUpFrames);
    s.shot(o.out / "press-conference.png");
    s.send(R"({"cmd":"goto","scene":"MatchScene","avatar":1,"shirt":0,"score":80000})");
    s.step(kFadeFrames / 2 + kConfettiFrames);
    s.shot(o.out / "match.png");
    return true;
}

// Each title of both score screens, for one player.
bool scoreTitles(Session& s, const Options& o) {
    s.step(30);
    const struct {
        const char* scene;
        int score;
        const char* file;
    } tiers[] = {
        {"ScoreScene", 12000, "score-tier0.png"},           {"ScoreScene", 22000, "score-tier1.png"},
        {"ScoreScene", 31000, "score-tier2.png"},           {"ScoreFinalScene", 48000, "scorefinal-tier0.png"},
        {"ScoreFinalScene", 66000, "scorefinal-tier1.png"}, {"ScoreFinalScene", 90000, "scorefinal-tier2.png"},
    };
    for (const auto& t : tiers) {
        s.send(std::string(R"({"cmd":"goto","scene":")") + t.scene + R"(","avatar":2,"shirt":1,"score":)" +
               std::to_string(t.score) + "}");
        s.step(kFadeFrames + 2);
        s.shot(o.out / t.file);
    }
    return true;
}

// The sessions in the order they run. SCALE shrinks the pictures of the first four only: the
// pictures of other frame shapes the README shows come from those.
struct SessionRow {
    bool (*play)(Session&, const Options&);
    bool shrunk;
    bool keptCareer = false;  // the host starts with a career kept from an earlier launch
};
constexpr SessionRow kSessions[] = {
    {menuPages, true},     {menuResume, true, true}, {credits, true},       {passLevels, true},   {passFirstAim, true},
    {bounceLevels, false}, {penaltyShots, false},    {dribblingRun, false}, {storyScenes, false}, {scoreTitles, false},
};

// A fresh folder holding a kept career (the bounce game's second level), or "" when none can be made.
std::string keptCareerFolder() {
    char folder[] = "/tmp/pralvio-screenshots-XXXXXX";
    if (!::mkdtemp(folder)) return {};
    std::ofstream(std::string(folder) + "/career.json")
        << CareerSave::encode({CareerScreen::BounceGame, 1, 16000, 3, 0, 0}, Career::routes());
    return folder;
}

// Plays every session, each in a fresh host; whether all of them worked.
bool runSessions(const Options& o) {
    bool ok = true;
    for (const SessionRow& row : kSessions) {
        const std::string saveDir = row.keptCareer ? keptCareerFolder() : std::string();
        if (row.keptCareer && saveDir.empty()) {
            ok = false;
            continue;
        }
        {
            Session s(o.assets, o.frameW, o.frameH, saveDir);
            if (row.shrunk) s.setScale(o.scale);
            const bool played = row.play(s, o);
            ok = ok && s.ok() && played;
        }
        std::error_code ec;
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir, ec);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int exitCode = 0;
    if (!parseOptions(argc, argv, options, exitCode)) return exitCode;
    std::filesystem::create_directories(options.out);
    bool ok = runSessions(options);
    if (!options.sheetFile.empty()) {
        ok = shootEveryScreen(options.assets, options.frameW, options.frameH, options.out / "screens") && ok;
        ok = writeScreenSheet({options.out / "screens", options.out}, options.assets + "/fonts/Dosis-ExtraBold.otf",
                              options.sheetFile) &&
             ok;
    }
    return ok ? 0 : 1;
}
