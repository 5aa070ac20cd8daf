#pragma once
// BounceSession: the bounce game opened with `goto` in the headless host, with helpers to
// close its panels, walk, tap and swipe as a finger would, and to reach the handler's own
// nodes in-process for set-ups a player could only reach by luck (a ball just above the head).

#include "support/GameHost.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "entities/PlayerEntity.h"
#include "games/bounce/BounceGameHandler.h"
#include "physics/PhysicsBody.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "wiring/GameAutomation.h"

#include <memory>

#include <string>
#include <vector>

namespace bouncetest {

using testsupport::GameHost;
using testsupport::kPanelClose;
using testsupport::kPanelNext;
using testsupport::kPauseButton;
using testsupport::rectOf;
using testsupport::require;

constexpr int kFadeFrames = 60;  // the 1-second scene change
constexpr int kFramesPerSec = 60;
/// The kick and header windows, in frames.
constexpr int kWindowFrames = 36;
/// Ball radius plus head radius, points: the ball's centre is this far from the head's at contact.
constexpr float kHeadReach = 15.625f;

/// Events of one type whose key is value.
inline int countEvents(const std::vector<eng::Json>& events, const std::string& type, const std::string& key,
                       const std::string& value) {
    int n = 0;
    for (const auto& e : events) n += e["type"].asString() == type && e[key].asString() == value;
    return n;
}

inline eng::Vec2 vec(const eng::Json& pair) {
    return {float(pair[0].asNumber()), float(pair[1].asNumber())};
}

class BounceSession {
public:
    explicit BounceSession(long seed = 1) : owned(std::make_unique<GameHost>(seed)), game(*owned) {}
    /// A session on a game another session already drives (a whole career in one game).
    explicit BounceSession(GameHost& shared) : game(shared) {}

    /// Opens the bounce game from the menu with goto (career state optional), on its tutorial.
    void open(int score = 0) {
        game.step(2);
        eng::Json go = GameHost::command("goto");
        go.set("scene", "BounceGameScene");
        go.set("score", score);
        game.send(go);
        game.step(kFadeFrames + 2);
        require(game.state()["scene"].asString() == "BounceGameScene", "bounce game: goto did not open it");
    }

    /// Pages the tutorial to its end and closes it: play starts at the next frame.
    void closeTutorial() { testsupport::closeTutorialPanel(game, "bounce game", 1); }

    /// The bounce game, tutorial closed, in status Playing, the ball just let go at the top.
    void startPlaying(int score = 0) {
        open(score);
        closeTutorial();
        require(status() == MiniGameHandlerStatusPlaying, "bounce game: not playing after the tutorial");
        waitForTheDrop();
    }

    /// Steps through the new ball's wait at the top edge: the ball falls from the next frame.
    void waitForTheDrop() {
        for (int f = 0; f < 5 * kFramesPerSec && game.state()["ballHoldLeft"].asNumber() > 0; ++f) game.step(1);
    }

    /// Closes the victory or defeat panel on show.
    void closeResult() { testsupport::closeResultPanel(game, "bounce game"); }

    /// Taps the on-screen item showing rect of "buttons.png"; false when there is none.
    bool tapItem(const std::vector<int>& rect) { return testsupport::tapItem(game, "buttons.png", rect); }

    /// An upward (or any) swipe: finger down at from, one move by step, one frame, lifted.
    void swipe(eng::Vec2 from, eng::Vec2 step) {
        game.touch("began", from.x, from.y);
        game.touch("moved", from.x + step.x, from.y + step.y);
        game.step(1);
        game.touch("ended", from.x + step.x, from.y + step.y);
    }

    /// Holds a finger at x until the player stands there (at most seconds), then lifts it.
    void walkTo(float x, float seconds = 3) {
        game.touch("began", x, 150);
        for (int f = 0; f < int(seconds * kFramesPerSec) && std::abs(player().x - x) > 0.01f; ++f) game.step(1);
        game.touch("ended", x, 150);
    }

    int status() { return int(game.state()["status"].asNumber(-1)); }
    int hits() { return int(game.state()["hits"].asNumber(-1)); }
    eng::Vec2 ball() { return vec(game.state()["ball"]); }
    eng::Vec2 ballVelocity() { return vec(game.state()["ballVelocity"]); }
    eng::Vec2 player() { return vec(game.state()["player"]); }
    eng::Vec2 head() { return vec(game.state()["head"]); }
    eng::Vec2 foot() { return vec(game.state()["foot"]); }

    /// Events since the last call; every one is also kept in history.
    std::vector<eng::Json> events() {
        std::vector<eng::Json> e = game.events();
        history.insert(history.end(), e.begin(), e.end());
        return e;
    }
    /// Warnings logged so far (all of history, after taking the pending events).
    std::vector<std::string> warnings() {
        events();
        std::vector<std::string> out;
        for (auto& e : history)
            if (e["type"].asString() == "log" && e["level"].asString() == "warning")
                out.push_back(e["text"].asString());
        return out;
    }

    /// The running bounce game's handler, in-process.
    static BounceGameHandler* handler() {
        return dynamic_cast<BounceGameHandler*>(
            GameAutomation::handlerOf(eng::Director::getInstance()->getCurrentScene()));
    }
    static eng::PhysicsBody* ballBody() { return handler()->getBall()->getPhysicsBody(); }

    /// Puts the ball at p with velocity v (in-process, between frames).
    static void placeBall(eng::Vec2 p, eng::Vec2 v) {
        handler()->getBall()->setPosition(p);
        ballBody()->setVelocity(v);
    }
    /// Keeps the ball hanging where it is, out of the way of everything: for tests about the clock.
    static void hangBall(eng::Vec2 p) {
        placeBall(p, {0, 0});
        ballBody()->setGravityEnable(false);
    }

    /// n headers in a row, each on a ball put just above the head and falling onto it.
    void headHits(int n) {
        for (int i = 0; i < n; ++i) {
            const int before = hits();
            const eng::Vec2 h = head();
            placeBall({h.x, h.y + kHeadReach + 6}, {0, -60});
            swipe({h.x, 150}, {0, 3});
            for (int f = 0; f < kWindowFrames && hits() == before; ++f) game.step(1);
            require(hits() == before + 1, "bounce game: header " + std::to_string(i + 1) + " did not count");
            game.step(kWindowFrames);  // the window closes before the next header
        }
    }

    std::unique_ptr<GameHost> owned;  // before game, which refers to it when the session has its own
    GameHost& game;
    std::vector<eng::Json> history;
};

}  // namespace bouncetest
