#pragma once
// GameHost: the whole game in the headless host, in-process, on the generated asset pack,
// for scenario tests that read like a player's session: tap, step, look at state and tree.
//
//   GameHost game;                 // launched, main menu requested
//   game.step(30);
//   game.tapNode("MenuItemImage", 1);   // the second menu item image in draw order
//   auto st = game.state();
//
// Taps go to the centre of a node's world box; every frame is 1/60 s; srand48 is seeded.
// A refused command or a host that does not start throws BotStuck.

#include "HeadlessHost.h"
#include "support/BotError.h"
#include "support/HumanHand.h"

#include "base/EventLog.h"
#include "base/Types.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "wiring/AppDelegate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class GameHost {
public:
    explicit GameHost(long seed = 1, int frameW = 1080, int frameH = 1920,
                      const std::string& assetRoot = PRALVIO_ASSET_DIR)
        : GameHost(options(seed, frameW, frameH, assetRoot)) {}
    /// The game on a host set up as options say.
    explicit GameHost(const host::HeadlessOptions& options) {
        GameManager::getInstance()->resetForTests();
        host_ = std::make_unique<host::HeadlessHost>(options, std::make_unique<AppDelegate>());
        if (!host_->start()) {
            // The destructor does not run for a constructor that throws: leave the game as found.
            host_.reset();
            GameManager::getInstance()->resetForTests();
            throw BotStuck("the headless host did not start on the pack in " + options.assetRoot);
        }
    }
    ~GameHost() {
        host_.reset();
        eng::EventLog::shared().clear();
        eng::EventLog::shared().setRecording(false);
        GameManager::getInstance()->resetForTests();
    }

    /// A command that must succeed (BotStuck otherwise); its reply.
    eng::Json send(const eng::Json& command) {
        eng::Json reply = request(command);
        // The message is only made for a refusal: a dump of every `tree` reply would cost more than the frame.
        if (!reply["ok"].asBool()) throw BotStuck(command.dump() + " -> " + reply.dump());
        return reply;
    }
    /// A command whose reply may be an error.
    eng::Json request(const eng::Json& command) {
        bool quit = false;
        return host_->handle(command, quit);
    }
    void step(int frames) {
        if (!hand_) {
            stepFrames(frames);
            return;
        }
        // Through a hand each frame first delivers the touches due by then.
        for (int f = 0; f < frames; ++f) {
            HumanHand::Touch t;
            while (hand_->due(frame_, t)) sendOnScreen(t);
            stepFrames(1);
        }
    }
    /// Touches go through hand from now on (null: straight to the game, the pending ones first).
    void setHand(std::unique_ptr<HumanHand> hand) {
        if (hand_) {
            HumanHand::Touch t;
            while (hand_->next(t)) sendOnScreen(t);
        }
        hand_ = std::move(hand);
    }
    void touch(const char* phase, float x, float y) {
        if (hand_)
            hand_->take(phase, x, y, frame_);
        else
            sendTouch(phase, x, y);
    }
    /// Frames stepped since the host started.
    long frame() const { return frame_; }
    void sendTouch(const char* phase, float x, float y) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "touch");
        c.set("phase", phase);
        c.set("x", x);
        c.set("y", y);
        send(c);
    }
    void tap(float x, float y) {
        touch("began", x, y);
        touch("ended", x, y);
    }
    eng::Json state() { return send(command("state")); }
    eng::Json tree() { return send(command("tree"))["nodes"]; }
    std::vector<eng::Json> events() {
        const eng::Json reply = send(command("events"));  // keep the reply alive while we walk it
        std::vector<eng::Json> out;
        for (const auto& e : reply["events"].items()) out.push_back(e);
        return out;
    }

    /// Visible nodes of a class, in draw order (optionally only those showing texture).
    std::vector<eng::Json> visibleNodes(const std::string& cls, const std::string& texture = {}) {
        const eng::Json nodes = tree();
        std::vector<eng::Json> out;
        for (const auto& n : nodes.items())
            if (n["class"].asString() == cls && n["visible"].asBool() &&
                (texture.empty() || n["texture"].asString() == texture))
                out.push_back(n);
        return out;
    }
    static eng::Vec2 centre(const eng::Json& node) {
        const eng::Json& b = node["box"];
        return {float(b[0].asNumber() + b[2].asNumber() / 2), float(b[1].asNumber() + b[3].asNumber() / 2)};
    }
    /// Taps the centre of node.
    void tapNode(const eng::Json& node) {
        eng::Vec2 c = centre(node);
        tap(c.x, c.y);
    }

    static eng::Json command(const char* name) {
        eng::Json c = eng::Json::object();
        c.set("cmd", name);
        return c;
    }

    static host::HeadlessOptions options(long seed, int frameW, int frameH, const std::string& assetRoot) {
        host::HeadlessOptions o;
        o.assetRoot = assetRoot;
        o.seed = seed;
        o.frameWidth = frameW;
        o.frameHeight = frameH;
        return o;
    }

private:
    // A finger is always on the glass: a place the error puts past an edge lands on the edge.
    void sendOnScreen(const HumanHand::Touch& t) {
        auto* director = eng::Director::getInstance();
        const eng::Vec2 o = director->getVisibleOrigin();
        const eng::Size v = director->getVisibleSize();
        constexpr float inset = 0.5f;
        sendTouch(t.phase.c_str(), std::clamp(t.x, o.x + inset, o.x + v.width - inset),
                  std::clamp(t.y, o.y + inset, o.y + v.height - inset));
    }
    void stepFrames(int frames) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "step");
        c.set("frames", frames);
        send(c);
        frame_ += frames;
    }

    std::unique_ptr<host::HeadlessHost> host_;
    std::unique_ptr<HumanHand> hand_;
    long frame_ = 0;
};

}  // namespace testsupport
