// pralvio-screenshots: plays short scripted sessions of the game in the headless host and
// saves what a player sees at chosen moments, for the README and for people reviewing the
// art. Usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH]

#include "HeadlessHost.h"

#include "core/AppDelegate.h"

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
        if (ok_) std::printf("%s\n", file.c_str());
    }

private:
    // A 9:16 frame shows x 150 to 330 of the design area.
    static constexpr double kVisibleMinX = 150, kVisibleMaxX = 330;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pralvio-screenshots OUT_DIR [ASSET_DIR] [FRAME_WxH]\n");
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
    std::filesystem::create_directories(out);
    bool ok = true;
    {
        Session s(assets, frameW, frameH);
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
        startPassGame(s, 2);
        aimPass(s, 0, k);
        s.shot(out / "pass-level1-aim.png");
        ok = ok && s.ok();
    }
    {
        // The press conference as the third flash is fully up, then the match mid-confetti.
        Session s(assets, frameW, frameH);
        s.step(30);
        s.send(R"({"cmd":"goto","scene":"PressConferenceScene","avatar":1,"shirt":0,"score":23000})");
        s.step(kFadeFrames / 2 + kThirdFlashUpFrames);
        s.shot(out / "press-conference.png");
        s.send(R"({"cmd":"goto","scene":"MatchScene","avatar":1,"shirt":0,"score":80000})");
        s.step(kFadeFrames / 2 + kConfettiFrames);
        s.shot(out / "match.png");
        ok = ok && s.ok();
    }
    {
        // Each title of both score screens, for one player.
        Session s(assets, frameW, frameH);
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
            s.shot(out / t.file);
        }
        ok = ok && s.ok();
    }
    return ok ? 0 : 1;
}
