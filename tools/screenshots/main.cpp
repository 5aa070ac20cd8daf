// pralvio-screenshots: plays short scripted sessions of the game in the headless host and
// saves what a player sees at chosen moments, for the README and for people reviewing the
// art. Usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH] [SCALE]
// SCALE (0 to 1) shrinks every picture after it is taken, so a large frame gives a light file.

#include "HeadlessHost.h"

#include "core/AppDelegate.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives one session through the protocol, as a tester would.
class Session {
public:
    Session(const std::string& assets, int frameW, int frameH) {
        host::HeadlessOptions options;
        options.assetRoot = assets;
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
    static constexpr double kVisibleMinX = 150, kVisibleMaxX = 330;
    std::unique_ptr<host::HeadlessHost> host_;
    bool ok_ = false;
};

constexpr int kSlideFrames = 61;
constexpr int kFadeFrames = 61;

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
void releasePass(Session& s, const Drag& to) { s.touch("ended", to.x, to.y); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH] [SCALE]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::string assets = argc > 2 ? argv[2] : "";
#ifdef PRALVIO_DEFAULT_ASSETS
    if (assets.empty()) assets = PRALVIO_DEFAULT_ASSETS;
#endif
    int frameW = 1080, frameH = 1920;
    if (argc > 3 && (std::sscanf(argv[3], "%dx%d", &frameW, &frameH) != 2 || frameW <= 0 || frameH <= 0)) {
        std::fprintf(stderr, "pralvio-screenshots: the frame is WIDTHxHEIGHT, for example 540x960\n");
        return 2;
    }
    double scale = 1.0;
    if (argc > 4 && (std::sscanf(argv[4], "%lf", &scale) != 1 || !(scale > 0 && scale <= 1))) {
        std::fprintf(stderr, "pralvio-screenshots: the scale is a number above 0 and at most 1, for example 0.5\n");
        return 2;
    }
    std::filesystem::create_directories(out);
    bool ok = true;
    {
        Session s(assets, frameW, frameH);
        s.setScale(scale);
        s.step(30);
        s.shot(out / "menu-start.png");
        s.tapItem("buttons.png", {2, 191, 440, 158});
        s.step(kSlideFrames);
        s.tapItem("mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
        s.step(2);
        s.shot(out / "menu-shirt.png");
        s.tapItem("buttons.png", {2, 567, 440, 158});
        s.step(kSlideFrames);
        s.tapItem("mainmenu/player_selection.png", {512, 0, 256, 500});
        s.step(2);
        s.shot(out / "menu-avatar.png");
        ok = ok && s.ok();
    }
    {
        Session s(assets, frameW, frameH);
        s.setScale(scale);
        s.step(30);
        s.tapItem("buttons.png", {456, 191, 440, 158});
        s.step(kFadeFrames + 6 * 60);
        s.shot(out / "credits.png");
        ok = ok && s.ok();
    }
    {
        // The pass game: aiming in each level (arrow and gauge up), and a victory panel.
        const double k = AppDelegate::contentScaleForFrameHeight(float(frameH));
        Session s(assets, frameW, frameH);
        s.setScale(scale);
        startPassGame(s, 1);
        releasePass(s, aimPass(s, 0, k));
        s.stepUntilStatus(kPassVictory, 20 * 60);
        s.step(30);
        s.shot(out / "pass-victory.png");
        s.tapItem("buttons.png", {908, 888, 371, 133});
        s.step(30);
        // Second level: just right of the feet clears the opponent in front of the ball.
        const Drag second = aimPass(s, 8, k);
        s.shot(out / "pass-level2-aim.png");
        releasePass(s, second);
        s.stepUntilStatus(kPassVictory, 20 * 60);
        s.tapItem("buttons.png", {908, 888, 371, 133});
        s.step(30);
        // Third level: the way to the feet is off the left wall; aim at it.
        aimPass(s, -120, k);
        s.shot(out / "pass-level3-aim.png");
        ok = ok && s.ok();
    }
    {
        const double k = AppDelegate::contentScaleForFrameHeight(float(frameH));
        Session s(assets, frameW, frameH);
        s.setScale(scale);
        startPassGame(s, 2);
        aimPass(s, 0, k);
        s.shot(out / "pass-level1-aim.png");
        ok = ok && s.ok();
    }
    return ok ? 0 : 1;
}
