#pragma once
// DribblingSession: the dribbling run opened with the protocol's goto in the headless host,
// with helpers to close its panels, hold and move a finger, step until something happens,
// and to reach the level's own nodes in-process for set-ups a player could only reach by
// luck (an opponent right on the character, the goal line one frame away).

#include "support/GameHost.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PlayerEntity.h"
#include "games/dribbling/DribblingGameHandler.h"
#include "games/dribbling/DribblingLevelMovingOpponentEntity.h"
#include "games/dribbling/DribblingLevelOpponentEntity.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "wiring/GameAutomation.h"

#include <memory>

#include <functional>
#include <string>
#include <vector>

namespace dribblingtest {

using testsupport::GameHost;
using testsupport::kPanelClose;
using testsupport::kPanelNext;
using testsupport::kPauseButton;
using testsupport::rectOf;
using testsupport::require;

constexpr int kFadeFrames = 60;  // the 1-second scene change
constexpr int kFramesPerSec = 60;
constexpr float kFrameSec = 1.0f / 60;

// On the default 1080 x 1920 frame the view shows x 150 to 330 of the design area, y 0 to 320.
constexpr float kViewLeft = 150, kViewWidth = 180, kViewHeight = 320;

constexpr const char* kRunSound = "sounds/run.aac";
constexpr const char* kImpactSound = "sounds/pallaColpita.3gp";
constexpr const char* kBonusSound = "sounds/spawn.3gp";
constexpr const char* kWhistle = "sounds/whistle.3gp";

/// Events of one type whose key is value (for example sfx whose path is a sound).
inline int countEvents(const std::vector<eng::Json>& events, const std::string& type, const std::string& key,
                       const std::string& value) {
    int n = 0;
    for (const auto& e : events) n += e["type"].asString() == type && e[key].asString() == value;
    return n;
}

class DribblingSession {
public:
    explicit DribblingSession(long seed = 1) : owned(std::make_unique<GameHost>(seed)), game(*owned) {}
    /// A session on a game another session already drives (a whole career in one game).
    explicit DribblingSession(GameHost& shared) : game(shared) {}

    /// goto the dribbling scene (career state as given) and wait for the fade: the tutorial is up.
    void open(int avatar = 0, int shirt = 0, int score = 0) {
        game.step(2);
        eng::Json go = eng::Json::object();
        go.set("cmd", "goto");
        go.set("scene", "DribblingGameScene");
        go.set("avatar", avatar);
        go.set("shirt", shirt);
        go.set("score", score);
        game.send(go);
        game.step(kFadeFrames + 2);
        require(game.state()["scene"].asString() == "DribblingGameScene", "dribbling game: goto did not open it");
    }

    /// Taps the on-screen "buttons.png" item showing rect; false when there is none.
    bool tapButton(const std::vector<int>& rect) { return testsupport::tapItem(game, "buttons.png", rect); }

    /// Pages the tutorial to its end and closes it: play starts at the next frame.
    void closeTutorial() { testsupport::closeTutorialPanel(game, "dribbling game", 1); }

    /// The game opened and its tutorial closed, in status Playing at standstill.
    void startPlaying(int avatar = 0) {
        open(avatar);
        closeTutorial();
        require(status() == MiniGameHandlerStatusPlaying, "dribbling game: not playing after the tutorial");
    }

    /// Closes the victory or defeat panel on show.
    void closeResult() { testsupport::closeResultPanel(game, "dribbling game"); }

    /// Steps one frame at a time until done() holds, at most seconds; whether it held.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (int f = 0; f < int(seconds * kFramesPerSec); ++f) {
            if (done()) return true;
            game.step(1);
        }
        return done();
    }

    /// Events since the last call; every one is also kept in history.
    std::vector<eng::Json> events() {
        std::vector<eng::Json> e = game.events();
        history.insert(history.end(), e.begin(), e.end());
        return e;
    }
    /// Warnings logged so far (all of history).
    std::vector<std::string> warnings() {
        events();
        std::vector<std::string> out;
        for (auto& e : history)
            if (e["type"].asString() == "log" && e["level"].asString() == "warning")
                out.push_back(e["text"].asString());
        return out;
    }

    int status() { return int(game.state()["status"].asNumber(-1)); }
    float number(const char* key) { return float(game.state()[key].asNumber()); }
    eng::Vec2 player() {
        const eng::Json st = game.state();
        return {float(st["player"][0].asNumber()), float(st["player"][1].asNumber())};
    }

    /// The running dribbling handler, in-process.
    static DribblingGameHandler* handler() {
        return dynamic_cast<DribblingGameHandler*>(
            GameAutomation::handlerOf(eng::Director::getInstance()->getCurrentScene()));
    }
    static PlayerEntity* playerNode() { return handler()->getPlayer(); }

    /// The world point of the character's body circle, where an opponent's body must be to touch it.
    static eng::Vec2 playerBodyCentre() {
        eng::PhysicsBody* body = nullptr;
        for (eng::Node* child : playerNode()->getChildren())
            if (child->getPhysicsBody() && child->getPhysicsBody()->getTag() == 1) body = child->getPhysicsBody();
        return body ? body->getFirstShape()->getWorldPoints().at(0) : eng::Vec2();
    }

    /// A new object of the given kind put on the pitch and handed to the handler as a row would be.
    template <class T>
    static T* addToPitch(T* object, eng::Vec2 at) {
        require(object != nullptr, "dribbling game: no object to put on the pitch");
        DribblingGameHandler* h = handler();
        if (!dynamic_cast<BonusEntity*>(static_cast<eng::Sprite*>(object))) object->setScale(h->getStageScale());
        object->setRawPosition(at);
        if (eng::PhysicsBody* body = object->getPhysicsBody()) body->setContactTestBitmask(1 | 4);
        h->getSceneLayer()->addChild(object, DribblingObjectSpawner::rowZOrder);
        DribblingObjectSpawner::Row row;
        row.emplace_back(object);
        h->onObjectsSpawned(std::move(row));
        return object;
    }
    /// A standing opponent whose body lies on the character's body circle (it touches at the next step).
    static DribblingLevelOpponentEntity* opponentOnPlayer() {
        const float drop = DribblingLevelOpponentEntity::bodyDropPoints * handler()->getStageScale();
        return addToPitch(DribblingLevelOpponentEntity::create(), playerBodyCentre() + eng::Vec2(0, drop));
    }
    /// A bonus of type on the character's head.
    static BonusEntity* bonusOnPlayer(int type) {
        return addToPitch(BonusEntity::createFromModel(type), playerNode()->getPosition() + eng::Vec2(0, 15));
    }
    /// Drops every object the spawner made so far, so that only a test's own set-up touches the character.
    static void clearPitch() {
        for (const auto& o : std::vector<eng::RefPtr<eng::Sprite>>(handler()->getSpawnedObjects()))
            o->setRawPosition({o->getPositionX(), -1000});
    }
    /// Keeps the rows away: the spawner off for good (it is switched on again by the next Playing).
    static void stopRows() {
        if (DribblingObjectSpawner* s = handler()->getSpawner()) s->setIsActive(false);
    }
    /// Puts the goal line dy points below the character's feet line.
    static void goalBelowFeet(float dy) {
        PlayerEntity* p = playerNode();
        eng::Sprite* goal = handler()->getGoal();
        goal->setRawPosition({goal->getPositionX(), p->getPositionY() - p->getContentSize().height / 2 - dy});
    }

    std::unique_ptr<GameHost> owned;  // before game, which refers to it when the session has its own
    GameHost& game;
    std::vector<eng::Json> history;
};

}  // namespace dribblingtest
