#pragma once
// FrameworkTest: a live engine on the generated asset pack at the content scale the game uses
// on a 1080x1920 frame, a running scene with a physics world hosting a plain layer, and a
// small mini-game (TestGameHandler) built on that layer the way every screen builds itself.

#include "support/EngineFixture.h"

#include "audio/AudioEngine.h"
#include "core/GameManager.h"
#include "core/QBXGameHandlerPlug.h"
#include "framework/MiniGameHandler.h"
#include "games/penalty/PenaltyGameTutorialHandler.h"
#include "input/EventListener.h"
#include "physics/PhysicsWorld.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "wiring/Career.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace frameworktest {

/// Pixels of the art per point on a 1080x1920 frame.
constexpr float kLargeScale = 2048.0f / 480.0f;

// A screen with a tutorial, one touch listener and one level object of its own; it records
// the order in which the base builds it.
class TestGameHandler : public MiniGameHandler {
public:
    /// A background that is not as tall as the view, so the in-game menu is scaled.
    static constexpr float kTestStageScale = 0.8f;

    static TestGameHandler* create(const std::string& name) {
        return eng::createObject(new TestGameHandler(name), [](TestGameHandler* h) { return h->init(); });
    }

    void loadStage() override {
        calls.emplace_back("stage");
        stageScale = kTestStageScale;
        marker = eng::Sprite::create();
        sceneLayer->addChild(marker);
        playBGMusic("sounds/bggame.mp3");
    }
    void loadPlayer() override { calls.emplace_back("player"); }
    void loadTutorial() override {
        calls.emplace_back("tutorial");
        loadTutorialPanel<PenaltyGameTutorialHandler>();
    }
    void loadScreens() override {
        calls.emplace_back("screens");
        MiniGameHandler::loadScreens();
    }
    void loadInGameMenu() override {
        calls.emplace_back("menu");
        MiniGameHandler::loadInGameMenu();
    }
    void initInput() override {
        calls.emplace_back("input");
        auto* listener = eng::TouchListener::create();
        listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return false; };
        addEventListener(listener);
    }
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }

    void setLevel(int level) { currentLevel = level; }
    bool tutorialOnLoad() const { return showTutorialOnLoad; }

    std::vector<std::string> calls;
    eng::Sprite* marker = nullptr;  // a child of the layer, like every game's level objects
    int levelPointerClears = 0;

protected:
    explicit TestGameHandler(const std::string& name) : MiniGameHandler(name) {}
    void clearLevelPointers() override {
        MiniGameHandler::clearLevelPointers();
        marker = nullptr;
        ++levelPointerClears;
    }
};

class FrameworkTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director()->getAssets().setRoot(PRALVIO_ASSET_DIR);
        director()->setContentScaleFactor(kLargeScale);
        GameManager::getInstance()->resetForTests();
        // What the start-up does: the screens a handler asks for come from the career table.
        GameManager::getInstance()->setCareerRoutes(Career::routes());
        eng::AudioEngine::shared().shutdown();
        srand48(1234);
        scene = eng::Scene::createWithPhysics();
        layer = eng::Layer::create();
        scene->addChild(layer);
        runScene(scene);
    }
    void TearDown() override {
        EXPECT_TRUE(logs("reaches outside").empty()) << "a frame was cut outside its image";
        handler = nullptr;
        scene = nullptr;
        layer = nullptr;
        GameManager::getInstance()->resetForTests();
        eng::AudioEngine::shared().shutdown();
        EngineTest::TearDown();
    }

    /// Builds the test screen on the layer as a scene layer does and runs one frame.
    TestGameHandler* startHandler(const std::string& name = "Tiri in Vorla") {
        handler = TestGameHandler::create(name);
        handler->startGameWithSceneLayer(layer);
        layer->addChild(handler);
        handler->scheduleUpdate();
        step(1);
        return handler;
    }

    /// A tap (began and ended) at the centre of a node's box in the world.
    void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size s = node->getContentSize();
        const eng::Vec2 c = node->convertToWorldSpace({s.width / 2, s.height / 2});
        touch(eng::EventDispatcher::TouchPhase::Began, c.x, c.y);
        touch(eng::EventDispatcher::TouchPhase::Ended, c.x, c.y);
    }

    /// Back to the fixture's empty asset folder: every image is missing.
    void useNoAssets() { director()->getAssets().setRoot(assetRoot()); }

    float physicsSpeed() const { return scene->getPhysicsWorld()->getSpeed(); }

    /// A place in the event record; the queries below look only at what came after it.
    static size_t mark() { return eng::EventLog::shared().pending().size(); }

    /// Recorded events of one type and action ("music" / "play") since a mark.
    static std::vector<eng::Json> events(std::string_view type, std::string_view action, size_t since = 0) {
        std::vector<eng::Json> out;
        const auto& all = eng::EventLog::shared().pending();
        for (size_t i = since; i < all.size(); ++i)
            if (all[i]["type"].asString() == type && all[i]["action"].asString() == action) out.push_back(all[i]);
        return out;
    }

    /// Analytics calls into the host's helper class with this method name, since a mark.
    static std::vector<eng::Json> javaCalls(std::string_view method, size_t since = 0) {
        std::vector<eng::Json> out;
        const auto& all = eng::EventLog::shared().pending();
        for (size_t i = since; i < all.size(); ++i)
            if (all[i]["type"].asString() == "java" &&
                all[i]["class"].asString() == QBXGameHandlerPlug::kDefaultHelperClass &&
                all[i]["method"].asString() == method)
                out.push_back(all[i]);
        return out;
    }

    eng::Scene* scene = nullptr;
    eng::Layer* layer = nullptr;
    TestGameHandler* handler = nullptr;
};

}  // namespace frameworktest
