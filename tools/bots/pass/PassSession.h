#pragma once
// PassSession: a career started from the main menu and brought to the pass game, in the
// headless host, with helpers to close its panels, aim and release, and to read the
// handler's own view of the pass (in-process, for what the protocol does not tell).

#include "support/GameHost.h"
#include "support/HumanHand.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "entities/PhysicsTags.h"
#include "entities/PlayerEntity.h"
#include "entities/TeammateEntity.h"
#include "games/pass/PassGameHandler.h"
#include "games/pass/PassTargetEntity.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "wiring/GameAutomation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <string>
#include <vector>

namespace passtest {

using testsupport::findItem;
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

constexpr int kFadeFrames = 60;   // the 1-second scene change
constexpr int kSlideFrames = 61;  // one menu page slide and a frame to settle
constexpr int kFramesPerSec = 60;
/// Frames from a release to the kick (0.6 s): the ball moves from the last of them on.
constexpr int kKickFrames = 36;

/// Events of one type whose "path" (or "to") is value.
inline int countEvents(const std::vector<eng::Json>& events, const std::string& type, const std::string& key,
                       const std::string& value) {
    int n = 0;
    for (const auto& e : events) n += e["type"].asString() == type && e[key].asString() == value;
    return n;
}

class PassSession {
public:
    explicit PassSession(long seed = 1) : owned(std::make_unique<GameHost>(seed)), game(*owned) {}
    /// A session on a game another session already drives (a whole career in one game).
    explicit PassSession(GameHost& shared) : game(shared) {}

    /// Through the menu: the shirt and avatar pages, new game, and the fade to the pass game.
    void startFromMenu(int shirt = 0, int avatar = 0) {
        game.step(2);
        require(tapItem(game, "buttons.png", {2, 191, 440, 158}), "main menu: no new-game button");
        game.step(kSlideFrames);
        require(tapItem(game, "mainmenu/t_shirt_selection.png", {512 * shirt, 0, 512, 512}),
                "main menu: no shirt " + std::to_string(shirt) + " on the shirt page");
        game.step(1);
        require(tapItem(game, "buttons.png", {2, 567, 440, 158}), "main menu: no next button on the shirt page");
        game.step(kSlideFrames);
        require(tapItem(game, "mainmenu/player_selection.png", {256 * avatar, 512 * shirt, 256, 500}),
                "main menu: no player " + std::to_string(avatar) + " on the player page");
        game.step(1);
        require(tapItem(game, "buttons.png", {2, 567, 440, 158}), "main menu: no play button on the player page");
        game.step(kFadeFrames + 2);
        require(game.state()["scene"].asString() == "PassGameScene", "main menu: the pass game did not open");
    }

    /// Pages the tutorial to its end and closes it: play starts at the next frame.
    void closeTutorial() { testsupport::closeTutorialPanel(game, "pass game", 2); }

    /// The new career's pass game, tutorial closed, in status Playing.
    void startPlaying(int shirt = 0, int avatar = 0) {
        startFromMenu(shirt, avatar);
        closeTutorial();
        require(status() == MiniGameHandlerStatusPlaying, "pass game: not playing after the tutorial");
    }

    /// Closes the victory or defeat panel on show.
    void closeResult() { testsupport::closeResultPanel(game, "pass game"); }

    /// The longest step of a drag, points. A finger drags in one motion, so a person's hand
    /// (testsupport::HumanHand) must see one swipe of short steps, never a row of places each
    /// chosen anew, whatever the drag's length.
    static constexpr float dragStepPoints = 4;
    static_assert(dragStepPoints < testsupport::HumanHand::newPlacePoints);

    /// Finger down at from, moved to to in steps of at most dragStepPoints (at least four), and released there.
    void pass(eng::Vec2 from, eng::Vec2 to) {
        const int moves = std::max(4, int(std::ceil(from.distance(to) / dragStepPoints)));
        game.touch("began", from.x, from.y);
        for (int i = 1; i <= moves; ++i) {
            const eng::Vec2 p = from + (to - from) * (float(i) / float(moves));
            game.touch("moved", p.x, p.y);
        }
        game.touch("ended", to.x, to.y);
    }

    /// Steps until the status leaves Resolving (at most seconds); the frames stepped.
    int stepUntilResolved(float seconds = 20) {
        int frames = 0;
        while (status() == MiniGameHandlerStatusResolving && frames < int(seconds * kFramesPerSec)) {
            game.step(1);
            ++frames;
        }
        return frames;
    }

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

    int status() { return int(game.state()["status"].asNumber(-1)); }
    eng::Vec2 ball() {
        const eng::Json st = game.state();
        return {float(st["ball"][0].asNumber()), float(st["ball"][1].asNumber())};
    }

    /// The running pass game's handler, in-process.
    static PassGameHandler* handler() {
        return dynamic_cast<PassGameHandler*>(
            GameAutomation::handlerOf(eng::Director::getInstance()->getCurrentScene()));
    }

    // The level's own nodes, found in the scene layer, for set-ups a player could only reach by
    // luck (a ball resting at an exact distance): tests move them in-process between frames.
    template <class T>
    static std::vector<T*> levelNodes() {
        std::vector<T*> out;
        for (eng::Node* n : handler()->getSceneLayer()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        return out;
    }
    static eng::Sprite* ballNode() {
        return dynamic_cast<eng::Sprite*>(handler()->getSceneLayer()->getChildByTag(PhysicsTagBall));
    }
    static TeammateEntity* teammateNode() { return levelNodes<TeammateEntity>().at(0); }
    static PassTargetEntity* targetNode() { return levelNodes<PassTargetEntity>().at(0); }
    static PlayerEntity* playerNode() { return levelNodes<PlayerEntity>().at(0); }

    /// The shot's arrow as `tree` shows it.
    eng::Json arrow() { return findNode("Sprite", "pass/passlevel.png", {1658, 222, 222, 473}); }
    /// The gauge's fill as `tree` shows it (its rect grows with the power).
    eng::Json gaugeFill() {
        const eng::Json nodes = game.tree();  // kept alive while we walk it
        for (const auto& n : nodes.items())
            if (n["texture"].asString() == "pass/passlevel.png" && rectOf(n).size() == 4 && rectOf(n)[0] == 1623 &&
                rectOf(n)[1] == 1525)
                return n;
        return eng::Json();
    }
    /// The first node of a class showing rect of texture in `tree`, visible or not; null Json when none.
    eng::Json findNode(const std::string& cls, const std::string& texture, const std::vector<int>& want) {
        const eng::Json nodes = game.tree();  // kept alive while we walk it
        for (const auto& n : nodes.items())
            if (n["class"].asString() == cls && n["texture"].asString() == texture && rectOf(n) == want) return n;
        return eng::Json();
    }

    std::unique_ptr<GameHost> owned;  // before game, which refers to it when the session has its own
    GameHost& game;
    std::vector<eng::Json> history;
};

}  // namespace passtest
