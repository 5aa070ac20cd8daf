#pragma once
// PenaltySession: the penalty game opened with `goto` in the headless host, with helpers to
// close its panels, aim and release, wait for a shot to be decided, and a shooter that aims
// away from the keeper from what `state` shows. The level's own nodes can be reached
// in-process for set-ups a player could only reach by luck (a bonus exactly on the way).

#include "support/GameHost.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsTags.h"
#include "games/penalty/GKEntity.h"
#include "games/penalty/PenaltyGameHandler.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "wiring/GameAutomation.h"

#include <memory>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace penaltytest {

using testsupport::GameHost;
using testsupport::kConfirmYes;
using testsupport::kPanelClose;
using testsupport::kPanelExit;
using testsupport::kPanelNext;
using testsupport::kPauseButton;
using testsupport::onScreen;
using testsupport::rectOf;
using testsupport::require;
using testsupport::tapItem;

constexpr int kFadeFrames = 60;  // the 1-second scene change
constexpr int kFramesPerSec = 60;
/// Frames from a release to the kick (0.6 s).
constexpr int kKickFrames = 36;
/// Frames of the fade out and in between two shots (3 s).
constexpr int kResetFrames = 180;

/// Events of one type whose key is value.
inline int countEvents(const std::vector<eng::Json>& events, const std::string& type, const std::string& key,
                       const std::string& value) {
    int n = 0;
    for (const auto& e : events) n += e["type"].asString() == type && e[key].asString() == value;
    return n;
}

inline float contentScale() {
    return eng::Director::getInstance()->getContentScaleFactor();
}
/// The arrow's length, points: a release this far from the ball shoots at full power.
inline float arrowLength() {
    return 473.0f / contentScale();
}

/// Where a shooter aims and how far the finger is dragged, as fractions of the arrow's length.
struct Shot {
    eng::Vec2 target;
    float drag = 1.2f;
};

class PenaltySession {
public:
    explicit PenaltySession(long seed = 1) : owned(std::make_unique<GameHost>(seed)), game(*owned) {}
    /// A session on a game another session already drives (a whole career in one game).
    explicit PenaltySession(GameHost& shared) : game(shared) {}

    /// `goto` the penalty game with the career given, through the 1-second fade; on its tutorial.
    void open(int lives = 3, int score = 0) {
        game.step(2);
        eng::Json c = GameHost::command("goto");
        c.set("scene", "PenaltyGameScene");
        c.set("lives", lives);
        c.set("score", score);
        game.send(c);
        game.step(kFadeFrames + 2);
        require(game.state()["scene"].asString() == "PenaltyGameScene", "penalty game: goto did not open it");
    }
    /// Pages the tutorial to its end and closes it: play starts at the next frame.
    void closeTutorial() { testsupport::closeTutorialPanel(game, "penalty game", 2); }
    /// The penalty game's first level, tutorial closed, in status Playing.
    void startPlaying(int lives = 3, int score = 0) {
        open(lives, score);
        closeTutorial();
        require(status() == MiniGameHandlerStatusPlaying, "penalty game: not playing after the tutorial");
    }
    /// Closes the victory or defeat panel on show.
    void closeResult() { testsupport::closeResultPanel(game, "penalty game"); }

    /// Finger down at from, moved to to (in steps), released there with phase.
    void drag(eng::Vec2 from, eng::Vec2 to, const char* phase = "ended", int moves = 4) {
        game.touch("began", from.x, from.y);
        for (int i = 1; i <= moves; ++i) {
            const eng::Vec2 p = from + (to - from) * (float(i) / float(moves));
            game.touch("moved", p.x, p.y);
        }
        game.touch(phase, to.x, to.y);
    }
    /// Drags from the ball's centre towards shot.target and lets go.
    void shoot(const Shot& shot, const char* phase = "ended") {
        const eng::Vec2 b = ball();
        const eng::Vec2 d = (shot.target - b).normalized();
        drag(b, b + d * (shot.drag * arrowLength()), phase);
    }
    /// A release where the finger went down: no impulse, a miss at the first tracked frame.
    void missOnTheSpot() {
        const eng::Vec2 b = ball();
        game.touch("began", b.x, b.y);
        game.touch("ended", b.x, b.y);
    }
    /// Steps until the shot under way is decided (the status leaves Resolving); the frames stepped.
    int stepUntilDecided(float seconds = 20) {
        int frames = 0;
        while (status() == MiniGameHandlerStatusResolving && frames < int(seconds * kFramesPerSec)) {
            game.step(1);
            ++frames;
        }
        return frames;
    }
    /// Steps until play resumes after the fade between shots (at most seconds).
    void stepUntilPlaying(float seconds = 5) {
        for (int f = 0; f < int(seconds * kFramesPerSec) && status() != MiniGameHandlerStatusPlaying; ++f) game.step(1);
    }
    /// Takes one shot (a planned goal or a miss on the spot), waits for its result and, unless it
    /// was the last, for the next shot; returns the result written in its slot.
    int takeShot(bool aimForGoal) {
        const int shot = int(game.state()["currentShot"].asNumber());
        if (aimForGoal)
            shoot(planShot());
        else
            missOnTheSpot();
        stepUntilDecided();
        const eng::Json st = game.state();
        const int result = int(st["slots"][size_t(shot)].asNumber(-1));
        if (int(st["status"].asNumber()) == MiniGameHandlerStatusIdle) stepUntilPlaying();
        return result;
    }

    /// A shot at full power past the keeper: his walk is followed frame by frame, from what
    /// `state` shows, until the ball has crossed his line, and the target is the point of the
    /// goal mouth that keeps the ball farthest from him.
    Shot planShot() {
        const eng::Json st = game.state();
        const eng::Vec2 b = ball();
        const float keeperX0 = float(st["keeper"][0].asNumber());
        const float keeperY = float(st["keeper"][1].asNumber());
        const float speed = float(st["keeperSpeed"].asNumber());
        const float dir0 = float(st["keeperDirection"].asNumber());
        auto* d = eng::Director::getInstance();
        const float lo = d->getVisibleOrigin().x + GKEntity::leftBound * d->getVisibleSize().width;
        const float hi = d->getVisibleOrigin().x + GKEntity::rightBound * d->getVisibleSize().width;
        const float dt = 1.0f / kFramesPerSec;
        // The keeper's bodies stand from his feet to about 0.8 of his height; the ball is 8.7 points round.
        const float bandLo = keeperY - 10, bandHi = keeperY + 60;
        Shot best;
        float bestClearance = -1;
        for (float tx = 188; tx <= 292; tx += 2) {
            const eng::Vec2 target{tx, 300};
            const eng::Vec2 u = (target - b).normalized();
            float kx = keeperX0, dir = dir0, clearance = 1e9f;
            eng::Vec2 p = b;
            float v = PenaltyGameHandler::kickImpulseFull / 10.0f;
            for (int f = 0; f < 3 * kFramesPerSec && p.y < bandHi; ++f) {
                kx += dir * speed * dt;
                if (kx <= lo)
                    dir = 1;
                else if (kx >= hi)
                    dir = -1;
                if (f < kKickFrames) continue;
                p = p + u * (v * dt);
                v *= std::exp(-dt);
                if (p.y >= bandLo) clearance = std::min(clearance, std::fabs(p.x - kx));
            }
            if (clearance > bestClearance) {
                bestClearance = clearance;
                best.target = target;
            }
        }
        return best;
    }

    int status() { return int(game.state()["status"].asNumber(-1)); }
    eng::Vec2 ball() {
        const eng::Json st = game.state();
        return {float(st["ball"][0].asNumber()), float(st["ball"][1].asNumber())};
    }
    std::vector<int> slots() {
        std::vector<int> out;
        const eng::Json st = game.state();
        for (const auto& v : st["slots"].items()) out.push_back(int(v.asNumber()));
        return out;
    }

    /// Events since the last call; every one is also kept in history.
    std::vector<eng::Json> events() {
        std::vector<eng::Json> e = game.events();
        history.insert(history.end(), e.begin(), e.end());
        return e;
    }
    /// Warnings logged so far.
    std::vector<std::string> warnings() {
        events();
        std::vector<std::string> out;
        for (auto& e : history)
            if (e["type"].asString() == "log" && e["level"].asString() == "warning")
                out.push_back(e["text"].asString());
        return out;
    }

    /// The running penalty game's handler, in-process.
    static PenaltyGameHandler* handler() {
        return dynamic_cast<PenaltyGameHandler*>(
            GameAutomation::handlerOf(eng::Director::getInstance()->getCurrentScene()));
    }
    template <class T>
    static std::vector<T*> levelNodes() {
        std::vector<T*> out;
        for (eng::Node* n : handler()->getSceneLayer()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        return out;
    }
    /// The bonuses on the pitch that have not burst.
    static std::vector<BonusEntity*> bonuses() {
        std::vector<BonusEntity*> out;
        for (BonusEntity* b : levelNodes<BonusEntity>())
            if (b->getPhysicsBody() && b->getPhysicsBody()->isEnabled()) out.push_back(b);
        return out;
    }
    /// Puts the bonus of type on the way of shot, a third of the way up, in-process.
    static bool putBonusOnTheWay(BonusType type, eng::Vec2 from, const Shot& shot) {
        for (BonusEntity* b : bonuses())
            if (b->getBonusType() == type) {
                b->setPosition(from + (shot.target - from) * 0.35f);
                return true;
            }
        return false;
    }

    /// Moves every bonus to the left edge, off the way of any shot, in-process.
    static void moveBonusesAside() {
        const eng::Vec2 o = eng::Director::getInstance()->getVisibleOrigin();
        for (BonusEntity* b : bonuses()) b->setPosition(o.x + 12, 100);
    }
    /// A planned goal with every bonus moved aside first; true when it went in.
    bool scoreWithoutBonuses() {
        moveBonusesAside();
        game.step(1);
        return takeShot(true) == PenaltyScoreSlotStatusGoal;
    }

    /// The shot's arrow and the gauge's fill as `tree` shows them.
    eng::Json arrow() { return findNode("penalty/penaltybg.png", {1456, 6, 222, 473}); }
    eng::Json gaugeFill() {
        const eng::Json nodes = game.tree();
        for (const auto& n : nodes.items())
            if (n["texture"].asString() == "penalty/penaltybg.png" && rectOf(n).size() == 4 && rectOf(n)[0] == 0 &&
                rectOf(n)[1] == 434)
                return n;
        return eng::Json();
    }
    eng::Json findNode(const std::string& texture, const std::vector<int>& want) {
        const eng::Json nodes = game.tree();
        for (const auto& n : nodes.items())
            if (n["texture"].asString() == texture && rectOf(n) == want) return n;
        return eng::Json();
    }

    std::unique_ptr<GameHost> owned;  // before game, which refers to it when the session has its own
    GameHost& game;
    std::vector<eng::Json> history;
};

}  // namespace penaltytest
