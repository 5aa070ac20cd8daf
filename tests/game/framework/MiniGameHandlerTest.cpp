// The handler base: build order and screen reports, the status machine (physics speed, pause
// button, result panels), the score text, the sound switch, level rebuilds that leave no
// pointer to a removed node, and a screen built without its button sheet.

#include "FrameworkFixture.h"

#include "framework/BadResultHandler.h"
#include "framework/GoodResultHandler.h"
#include "ui/Label.h"

#include <filesystem>

namespace frameworktest {
namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// TestGameHandler appends a word to calls in each build hook, so comparing the vector checks both
// that a hook ran and when. startHandler drives the first build through startGameWithSceneLayer;
// loadSceneLevel must then run the same six hooks again without a second screen report.
TEST_F(FrameworkTest, BuildsInOrderAndReportsTheScreenOnceNotOnLevelReloads) {
    // Taken before the first build and kept for both counts, so the last check sees one report in
    // total: one from the start and none from the reload.
    const size_t before = mark();
    startHandler("Bolleggio");
    const std::vector<std::string> order{"stage", "player", "tutorial", "screens", "menu", "input"};
    EXPECT_EQ(handler->calls, order);
    EXPECT_EQ(handler->getStatus(), MiniGameHandlerStatusLoading);
    auto reports = javaCalls("onNativeTrackCurrentScreen", before);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["args"][0].asString(), "Bolleggio");

    // The hooks append, so without this the second comparison would see twelve entries instead of
    // the reload's six.
    handler->calls.clear();
    handler->loadSceneLevel();
    step(1);
    EXPECT_EQ(handler->calls, order);
    EXPECT_EQ(handler->getStatus(), MiniGameHandlerStatusLoading);
    EXPECT_EQ(javaCalls("onNativeTrackCurrentScreen", before).size(), 1u) << "a level reload is not a new screen";
}

// The world box of a node: left, bottom, right, top.
struct Box {
    float left, bottom, right, top;
};
// Converting two opposite corners takes in the position and scale of the node and of its parents.
// The result is the true box only for nodes that are not rotated, since two corners cannot bound a
// turned rectangle.
Box worldBox(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    const eng::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({s.width, s.height});
    return {a.x, a.y, b.x, b.y};
}

// The expected boxes are worked out from pixel sizes in the art. Dividing by k turns pixels into
// points and multiplying by scale applies the stage scale to sizes, while the 192 px gap above the
// side panel is divided but not scaled.
TEST_F(FrameworkTest, TheInGameMenuHangsFromTheRightAndTopEdgesScaledByTheStage) {
    startHandler();
    const eng::Vec2 o = director()->getVisibleOrigin();
    const eng::Size v = director()->getVisibleSize();
    // k is 2048 / 480, about 4.267. The 134 px panel is thus 31.41 points wide, or 25.125 after
    // the 0.8 scale, and 316 px becomes 59.25 points. The gap of 192 px is 45 points, so the panel
    // reaches from 45 to 104.25 points below v.height.
    const float k = kLargeScale, scale = TestGameHandler::kTestStageScale;
    ASSERT_NE(handler->getSidePanel(), nullptr);
    ASSERT_NE(handler->getScoreBar(), nullptr);
    const struct {
        const eng::Node* node;
        const char* name;
        Box want;
    } cases[] = {
        // Side panel 134 x 316 px; the visible origin's y is not added to its top.
        {handler->getSidePanel(),
         "side panel",
         {o.x + v.width - 134 / k * scale, v.height - 192 / k - 316 / k * scale, o.x + v.width, v.height - 192 / k}},
        {handler->getPauseButton(),
         "pause",
         {o.x + v.width - 132 / k * scale, v.height - 192 / k - 158 / k * scale, o.x + v.width + 2 / k * scale,
          v.height - 192 / k - 8 / k * scale}},
        {handler->getSoundButton(),
         "sound",
         {o.x + v.width - 132 / k * scale, v.height - 192 / k - 316 / k * scale, o.x + v.width + 2 / k * scale,
          v.height - 192 / k - 182 / k * scale}},
        {handler->getScoreBar(),
         "score bar",
         {o.x + v.width / 2 - 483 / k * scale, o.y + v.height - 109 / k * scale, o.x + v.width / 2 + 483 / k * scale,
          o.y + v.height}},
    };
    // The positions come out of several float divisions and node transforms, so they are compared
    // within a hundredth of a point. The name in each message tells which row failed.
    for (const auto& c : cases) {
        ASSERT_NE(c.node, nullptr) << c.name;
        const Box got = worldBox(c.node);
        EXPECT_NEAR(got.left, c.want.left, 0.01f) << c.name;
        EXPECT_NEAR(got.bottom, c.want.bottom, 0.01f) << c.name;
        EXPECT_NEAR(got.right, c.want.right, 0.01f) << c.name;
        EXPECT_NEAR(got.top, c.want.top, 0.01f) << c.name;
    }
    // The score text is not scaled: it starts 46 px right of the bar's centre, 2 px below the top.
    const Box text = worldBox(handler->getScoreLabelItem());
    // Only k is applied here: 46 px is 10.78 points and 2 px is 0.47. A label that inherited the
    // stage scale would miss both numbers.
    EXPECT_NEAR(text.left, o.x + v.width / 2 + 46 / k, 0.01f);
    EXPECT_NEAR(text.top, o.y + v.height - 2 / k, 0.01f);
    EXPECT_EQ(handler->getScoreLabel()->getFontSize(), MiniGameHandler::kScoreFontSize);
}

// One handler walks through the whole table, so each row starts from the status of the row before.
// This also covers the way back, for instance from Victory, where the world stands still, to
// Playing, where it must run at speed 1 again.
TEST_F(FrameworkTest, EachStatusSetsPhysicsSpeedPauseButtonAndResultPanels) {
    startHandler();
    ASSERT_NE(handler->getPauseButton(), nullptr);
    ASSERT_NE(handler->getGoodResultScreen(), nullptr);
    ASSERT_NE(handler->getBadResultScreen(), nullptr);
    EXPECT_FALSE(handler->getPauseButton()->isEnabled()) << "the pause button starts disabled";

    // Of the statuses listed, Playing alone enables the pause button. Tutorial, Victory and Lose
    // stop the physics world, and the others let it run although pausing is not allowed. Playing
    // comes up three times to check that the button is enabled again after different statuses.
    const struct {
        MiniGameHandlerStatus status;
        float speed;
        bool pauseEnabled, victoryPanel, defeatPanel;
    } cases[] = {
        {MiniGameHandlerStatusPlaying, 1, true, false, false},
        {MiniGameHandlerStatusIdle, 1, false, false, false},
        {MiniGameHandlerStatusPlaying, 1, true, false, false},
        {MiniGameHandlerStatusLoading, 1, false, false, false},
        {MiniGameHandlerStatusTutorial, 0, false, false, false},
        {MiniGameHandlerStatusResolving, 1, false, false, false},
        {MiniGameHandlerStatusVictory, 0, false, true, false},
        {MiniGameHandlerStatusPlaying, 1, true, false, false},
        {MiniGameHandlerStatusLose, 0, false, false, true},
        {MiniGameHandlerStatusCompleted, 1, false, false, false},
    };
    for (const auto& c : cases) {
        // Both panels are hidden before the change so that a visible one can only come from this
        // row. Otherwise the panel opened by Victory could still be up in the Playing row after
        // it, which expects none. The table therefore does not check that a status change closes a
        // panel.
        handler->getGoodResultScreen()->hide();
        handler->getBadResultScreen()->hide();
        handler->changeStatus(c.status);
        const std::string what = "status " + std::to_string(int(c.status));
        EXPECT_EQ(handler->getStatus(), c.status) << what;
        EXPECT_FLOAT_EQ(physicsSpeed(), c.speed) << what;
        EXPECT_EQ(handler->getPauseButton()->isEnabled(), c.pauseEnabled) << what;
        EXPECT_EQ(handler->getGoodResultScreen()->isVisible(), c.victoryPanel) << what;
        // Visibility and panel status are checked separately because they are separate state: a
        // panel could be drawn while its status still says closed, or the reverse.
        EXPECT_EQ(handler->getGoodResultScreen()->getStatus(),
                  c.victoryPanel ? TutorialStatusShown : TutorialStatusClosed)
            << what;
        EXPECT_EQ(handler->getBadResultScreen()->isVisible(), c.defeatPanel) << what;
    }
}

TEST_F(FrameworkTest, PauseWorksOnlyWhilePlayingAndReopensTheTutorialAtItsFirstPage) {
    startHandler();
    TutorialHandler* tutorial = handler->getTutorialScreen();
    ASSERT_NE(tutorial, nullptr);
    // The tutorial opens on the first of its two pages, where the close button is hidden, so it
    // has to be paged forward first. This also leaves it on page 1, which gives the later check
    // for page 0 its meaning.
    tap(tutorial->getNextButton());
    tap(tutorial->getCloseButton());
    ASSERT_EQ(tutorial->getStatus(), TutorialStatusClosed);

    // The tutorial is closed by now, so if this tap got through it would show as a panel that
    // opens or as a status other than Resolving.
    handler->changeStatus(MiniGameHandlerStatusResolving);
    tap(handler->getPauseButton());
    EXPECT_EQ(tutorial->getStatus(), TutorialStatusClosed) << "pause must be dead while a move is resolving";
    EXPECT_EQ(handler->getStatus(), MiniGameHandlerStatusResolving);

    handler->changeStatus(MiniGameHandlerStatusPlaying);
    // Marked after the next and close taps, which click as well, so the one click counted below
    // belongs to the pause button.
    const size_t before = mark();
    tap(handler->getPauseButton());
    EXPECT_EQ(handler->getStatus(), MiniGameHandlerStatusTutorial);
    EXPECT_EQ(tutorial->getStatus(), TutorialStatusShown);
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_EQ(tutorial->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(physicsSpeed(), 0);
    auto clicks = events("sfx", "play", before);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["path"].asString(), MiniGameHandler::kClickSound);
}

// Five digits is a minimum width, not a limit: 7 is padded to 00007, while 100000 and 1234567 keep
// all their digits. The formatter is checked alone first and then through the label.
TEST_F(FrameworkTest, TheScoreIsShownWithAtLeastFiveDigits) {
    EXPECT_EQ(MiniGameHandler::formatScore(0), "00000");
    startHandler();
    ASSERT_NE(handler->getScoreLabel(), nullptr);
    EXPECT_EQ(handler->getScoreLabel()->getString(), "00000");
    const struct {
        int score;
        const char* text;
    } cases[] = {{0, "00000"},     {7, "00007"},       {4321, "04321"},
                 {99999, "99999"}, {100000, "100000"}, {1234567, "1234567"}};
    GamePlayer* player = GameManager::getInstance()->getGamePlayer();
    for (const auto& c : cases) {
        *player = GamePlayer();
        // addScore adds to what is there, so each row starts from a fresh GamePlayer assigned over
        // the old one. Without that the third row would show 7 + 4321 = 4328. The pointer stays
        // good because the object is overwritten in place.
        player->addScore(c.score);
        // The label is read after a frame, not straight after the score changes, to give the
        // scheduled update its turn.
        step(1);
        EXPECT_EQ(handler->getScoreLabel()->getString(), c.text) << c.score;
    }
}

// The test follows one button through off and on. Off must mute both volumes and refuse new sounds
// while the current track keeps running; on must lift both volumes to 1, whatever volume the music
// started with.
TEST_F(FrameworkTest, SoundOffSilencesWithoutStoppingAndSoundOnRestoresFullVolume) {
    startHandler();
    auto& audio = eng::AudioEngine::shared();
    eng::MenuItemImage* sound = handler->getSoundButton();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), MiniGameHandler::kMusicVolume);

    // This mark covers everything done while the sound is off, including the direct playSFX and
    // playBGMusic calls further down, so the empty lists apply to those too.
    size_t before = mark();
    tap(sound);
    EXPECT_FALSE(GameManager::getInstance()->getGameSettings()->isSoundEnabled());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "the music runs on, silent";
    EXPECT_TRUE(events("music", "stop", before).empty());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0);
    EXPECT_TRUE(sound->getSelectedImage()->isVisible()) << "sound off shows the pressed look";
    EXPECT_TRUE(events("sfx", "play", before).empty()) << "the click of turning the sound off is not played";
    // With the sound off playSFX starts nothing and returns -1 in place of a sound id. The same
    // call at the end of the test, with the sound on, must return an id above 0.
    EXPECT_EQ(handler->playSFX(MiniGameHandler::kVictorySound, false, 1, 0, 1), -1);
    handler->playBGMusic("sounds/bgmenu.mp3");
    EXPECT_TRUE(events("sfx", "play", before).empty());
    EXPECT_TRUE(events("music", "play", before).empty());
    handler->stopSFX(-1);  // what a caller holding the -1 does next

    // Moved forward so that the single click counted below comes from turning the sound on. The
    // click follows the new setting: it is silent when the tap switches the sound off and heard
    // when the tap switches it on.
    before = mark();
    tap(sound);
    EXPECT_TRUE(GameManager::getInstance()->getGameSettings()->isSoundEnabled());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f) << "on again means full volume, not the start volume";
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_FALSE(sound->getSelectedImage()->isVisible());
    auto clicks = events("sfx", "play", before);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["path"].asString(), MiniGameHandler::kClickSound);
    EXPECT_GT(handler->playSFX(MiniGameHandler::kVictorySound, false, 1, 0, 1), 0);
}

TEST_F(FrameworkTest, AScreenStartedWithSoundOffLooksOffAndNeverStartsItsMusic) {
    // The switch has to be set before the screen is built, because loadStage asks for the music
    // and the menu picks the button's look during the build.
    GameManager::getInstance()->getGameSettings()->enableSound(false);
    const size_t before = mark();
    startHandler();
    ASSERT_NE(handler->getSoundButton(), nullptr);
    EXPECT_TRUE(handler->getSoundButton()->getSelectedImage()->isVisible());
    // The reload throws the old menu away and builds another, so the button is fetched from the
    // handler again instead of being kept in a local pointer.
    handler->loadSceneLevel();
    step(1);
    EXPECT_TRUE(handler->getSoundButton()->getSelectedImage()->isVisible()) << "a rebuilt level keeps the off look";

    tap(handler->getSoundButton());
    // Several frames pass before the checks so that a music start put off to a later frame would
    // be caught too.
    step(5);
    EXPECT_TRUE(GameManager::getInstance()->getGameSettings()->isSoundEnabled());
    EXPECT_TRUE(events("music", "play", before).empty()) << "turning the sound on does not start this screen's music";
    EXPECT_FALSE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
}

TEST_F(FrameworkTest, ClearSceneForgetsEveryRemovedNodeAndTheLevelCanBeRebuilt) {
    startHandler();
    TutorialHandler* firstTutorial = handler->getTutorialScreen();
    // The reference keeps the old panel alive after the reload drops it, so its parent and update
    // state can still be read. It also keeps its address from being reused, without which
    // comparing it with the new panel's pointer would prove nothing.
    eng::RefPtr<GoodResultHandler> firstVictoryPanel(handler->getGoodResultScreen());
    ASSERT_EQ(handler->getEventListeners().size(), 1u);
    ASSERT_NE(handler->marker, nullptr);

    // The handler is one of the layer's children; called on its own, clearScene lets it go too.
    eng::RefPtr<TestGameHandler> keep(handler);
    // Called directly, without the rebuild that loadSceneLevel adds, so the state between the two
    // can be looked at: an empty layer, no listeners and no characters.
    handler->clearScene();
    EXPECT_EQ(handler->levelPointerClears, 1);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_TRUE(handler->getEventListeners().empty());
    EXPECT_TRUE(handler->getCharacters().empty());
    // The getters run here, after the clearing, and the pointers are stored as void pointers so
    // that different node types fit one table. The marker stands for a game's own objects, which
    // the base cannot reset; the clearLevelPointers override does that.
    const std::pair<const void*, const char*> removed[] = {
        {handler->getSidePanel(), "sidePanel"},           {handler->getSideMenu(), "sideMenu"},
        {handler->getPauseButton(), "pauseButton"},       {handler->getSoundButton(), "soundButton"},
        {handler->getScoreMenu(), "scoreMenu"},           {handler->getScoreBar(), "scoreBar"},
        {handler->getScoreLabelItem(), "scoreLabelItem"}, {handler->getScoreLabel(), "scoreLabel"},
        {handler->marker, "the game's own level object"},
    };
    for (auto [pointer, name] : removed) EXPECT_EQ(pointer, nullptr) << name << " still points at a removed node";
    // The panels live in the scene, above the layer, and survive the clearing.
    EXPECT_EQ(handler->getTutorialScreen(), firstTutorial);
    EXPECT_EQ(firstTutorial->getParent(), scene);

    step(2);  // the removed nodes are freed here
    handler->loadSceneLevel();
    step(2);
    // clearScene took the handler off the layer along with everything else, so the reload has to
    // put it back and schedule its update again. Without the update the rebuilt screen would stand
    // still.
    EXPECT_EQ(handler->getParent(), layer);
    EXPECT_TRUE(handler->isUpdateScheduled());
    ASSERT_NE(handler->getPauseButton(), nullptr);
    EXPECT_EQ(handler->getPauseButton()->getScene(), scene);
    // The tutorial survived clearScene, and so did this panel until the load replaced it. It must
    // then have no parent and no scheduled update, or old panels would pile up in the scene with
    // each level.
    EXPECT_NE(handler->getGoodResultScreen(), firstVictoryPanel.get());
    EXPECT_EQ(firstVictoryPanel->getParent(), nullptr) << "each load's panels take the place of the last ones";
    EXPECT_FALSE(firstVictoryPanel->isUpdateScheduled());
    EXPECT_FALSE(handler->tutorialOnLoad());
    EXPECT_FALSE(handler->getTutorialScreen()->isVisible()) << "a reload does not show the tutorial";

    // Everything rebuilt is live: a score, pausing, a lost level shown and rebuilt again.
    GameManager::getInstance()->getGamePlayer()->addScore(42);
    handler->changeStatus(MiniGameHandlerStatusPlaying);
    step(1);
    EXPECT_EQ(handler->getScoreLabel()->getString(), "00042");
    // The tap goes through the rebuilt menu, so reaching Tutorial proves that the new button is
    // placed, enabled by Playing and wired to the handler.
    tap(handler->getPauseButton());
    EXPECT_EQ(handler->getStatus(), MiniGameHandlerStatusTutorial);
    handler->changeStatus(MiniGameHandlerStatusLose);
    tap(handler->getBadResultScreen()->getCloseButton());
    EXPECT_EQ(handler->getBadResultScreen()->getStatus(), TutorialStatusClosed);
    handler->loadSceneLevel();
    step(3);
    // One clearing came from the direct clearScene call and one from each of the two reloads. The
    // first start adds none, as the count of 1 earlier in the test shows.
    EXPECT_EQ(handler->levelPointerClears, 3);
    // Each build adds a listener in initInput, so a count of one after three builds means that
    // each clearing removed the previous one.
    EXPECT_EQ(handler->getEventListeners().size(), 1u);
}

// The handler is created but never started, so it has no layer, scene or panels. The calls below
// must cope with those missing pointers and still keep the status up to date.
TEST_F(FrameworkTest, WithoutAScenePhysicsOrLayerNothingBreaks) {
    auto* loose = TestGameHandler::create("Dribolling");
    // No node takes this handler as a child, so the reference is what holds it for the length of
    // the test.
    eng::RefPtr<TestGameHandler> keep(loose);
    loose->clearScene();
    loose->loadSceneLevel();
    for (auto s : {MiniGameHandlerStatusTutorial, MiniGameHandlerStatusVictory, MiniGameHandlerStatusLose})
        loose->changeStatus(s);
    loose->pauseButtonCallback(nullptr);
    loose->update(kFrameSec);
    // The status is stored even with no world or panel to act on. The pause callback ran after the
    // loop and did not turn Lose into Tutorial.
    EXPECT_EQ(loose->getStatus(), MiniGameHandlerStatusLose);
    // loadSceneLevel without a layer must give up before the first hook: loadStage, for one, adds
    // its marker to sceneLayer without checking it.
    EXPECT_TRUE(loose->calls.empty());
}

TEST_F(FrameworkTest, AMissingButtonSheetLeavesTheButtonsOutWithOneLogLine) {
    // The pack without "buttons.png".
    namespace fs = std::filesystem;
    // Each entry but the sheet is linked into the fixture's own folder, so the real pack is left
    // untouched. Plain files are linked with the directory call too, which on POSIX systems makes
    // the same kind of link.
    for (const auto& entry : fs::directory_iterator(PRALVIO_ASSET_DIR))
        if (entry.path().filename() != "buttons.png")
            fs::create_directory_symlink(entry.path(), fs::path(assetRoot()) / entry.path().filename());
    // The links must exist before this call, and the call must come before startHandler, which
    // builds the menu from the art.
    reloadAssets();

    startHandler();
    for (auto [pointer, name] : {std::pair<const void*, const char*>{handler->getSidePanel(), "sidePanel"},
                                 {handler->getPauseButton(), "pauseButton"},
                                 {handler->getSoundButton(), "soundButton"},
                                 {handler->getScoreBar(), "scoreBar"}})
        EXPECT_EQ(pointer, nullptr) << name;
    EXPECT_NE(handler->getScoreLabel(), nullptr) << "the score text needs no button art";

    // The panels show their pages without buttons.
    TutorialHandler* tutorial = handler->getTutorialScreen();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getStatus(), TutorialStatusShown);
    EXPECT_EQ(tutorial->getNextButton(), nullptr);
    handler->changeStatus(MiniGameHandlerStatusVictory);
    EXPECT_EQ(handler->getGoodResultScreen()->getStatus(), TutorialStatusShown);
    // There are no buttons to tap, so the callbacks are called directly. They get a null sender
    // and must also cope with the null button pointers in the handler.
    handler->pauseButtonCallback(nullptr);
    handler->soundsButtonCallback(nullptr);

    // A rebuild, which shows no panel, builds one in-game menu: one line about the sheet.
    const size_t linesBefore = logs("buttons.png").size();
    // The start has already logged lines about the sheet, for the menu and for the panels it
    // built, so the count is taken as a difference. Four menu parts need the sheet, yet the
    // rebuild may add just one line, not one for each part.
    handler->loadSceneLevel();
    step(2);
    EXPECT_EQ(handler->getSoundButton(), nullptr);
    EXPECT_EQ(logs("buttons.png").size(), linesBefore + 1);
}

}  // namespace
}  // namespace frameworktest

namespace frameworktest {
namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// Every node below n, n included.
size_t countNodes(const eng::Node* n) {
    // The node itself is the 1, so a leaf returns 1 and a parent with two leaves returns 3.
    size_t count = 1;
    for (const eng::Node* c : n->getChildren()) count += countNodes(c);
    return count;
}

TEST_F(FrameworkTest, EachLoadReplacesThePanelsOfTheLastSoTheSceneDoesNotGrow) {
    startHandler();
    // The baseline is taken after one reload, not after the start, because a start opens the
    // tutorial and a reload does not. Both counts thus describe a scene in the same state.
    handler->loadSceneLevel();
    step(2);
    const size_t afterOne = countNodes(scene);
    // The reloads run back to back with no frame between them, so replacing a panel must not
    // depend on a frame passing. With one leaked panel for each reload the count would be over by
    // a hundred or more.
    for (int retry = 0; retry < 100; ++retry) handler->loadSceneLevel();
    step(2);
    EXPECT_EQ(countNodes(scene), afterOne);
    int panels = 0;
    // Result panels are TutorialHandlers too, so one cast finds all three kinds. The comparison
    // gives 0 or 1, which is added to the total.
    for (const eng::Node* n : scene->getChildren()) panels += dynamic_cast<const TutorialHandler*>(n) != nullptr;
    EXPECT_EQ(panels, 3) << "one tutorial, one victory and one defeat panel";
}

// The button's selected image has two uses: it shows a finger pressing and it shows that the sound
// is off. A press that slides away must put back the look of the switch, not simply the normal
// image.
TEST_F(FrameworkTest, TheSoundButtonAlwaysShowsTheSwitchEvenWhenTheFingerSlidesOff) {
    const struct { bool soundOn; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        GameManager::getInstance()->getGameSettings()->enableSound(c.soundOn);
        startHandler();
        eng::MenuItemImage* sound = handler->getSoundButton();
        ASSERT_NE(sound, nullptr);
        const eng::Size s = sound->getContentSize();
        const eng::Vec2 on = sound->convertToWorldSpace({s.width / 2, s.height / 2});
        // This x is in the button's own space, where the left edge is 0. With a width of 30 the
        // press begins at 15 and the finger ends at -30, a full width outside the box.
        const eng::Vec2 off = sound->convertToWorldSpace({-s.width, s.height / 2});
        touch(Phase::Began, on.x, on.y);
        touch(Phase::Moved, off.x, off.y);
        touch(Phase::Ended, off.x, off.y);
        step(1);
        EXPECT_EQ(GameManager::getInstance()->getGameSettings()->isSoundEnabled(), c.soundOn) << "nothing was switched";
        EXPECT_EQ(sound->getSelectedImage()->isVisible(), !c.soundOn) << "the pressed look means the sound is off";
        EXPECT_EQ(sound->getNormalImage()->isVisible(), c.soundOn);
        // Clears the layer, the handler included, so that the next round builds on an empty one.
        // startHandler then sets handler to a new object.
        handler->clearScene();
        step(1);
    }
}

// A mini-game of the test's own that starts the way every mini-game does.
class StartingGameHandler : public TestGameHandler {
public:
    static StartingGameHandler* create() {
        return eng::createObject(new StartingGameHandler(), [](StartingGameHandler* h) { return h->init(); });
    }
    // The method is virtual, so a call through a MiniGameHandler pointer lands here. startMiniGame
    // gets the layer and the music path, which is how this class differs from its parent's start.
    void startGameWithSceneLayer(eng::Layer* layer) override { startMiniGame(layer, "sounds/bggame.mp3"); }

private:
    StartingGameHandler() : TestGameHandler("Dribolling") {}
};

TEST_F(FrameworkTest, AMiniGameStartedThroughTheBaseTypeStillOpensOnItsTutorialWithItsMusic) {
    // The reference owns the game until it joins the layer and for the rest of the test.
    eng::RefPtr<MiniGameHandler> game(StartingGameHandler::create());
    MiniGameHandler* base = game.get();
    const size_t before = mark();
    base->startGameWithSceneLayer(layer);
    layer->addChild(base);
    // The plain start used by startHandler leaves the status at Loading. Going through
    // startMiniGame must end in Tutorial, which also stops the world.
    EXPECT_EQ(base->getStatus(), MiniGameHandlerStatusTutorial);
    EXPECT_FLOAT_EQ(physicsSpeed(), 0) << "the world waits under the tutorial";
    EXPECT_FALSE(events("music", "play", before).empty());
}

}  // namespace
}  // namespace frameworktest
