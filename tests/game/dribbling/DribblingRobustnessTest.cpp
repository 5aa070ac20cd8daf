// The dribbling run under a careless player and a damaged asset pack: the pause button halts
// the whole run, random taps and drags at any moment break nothing, and a missing field or
// level sheet costs its pictures (with one warning naming the file), never the game.

#include "dribbling/DribblingSession.h"
#include "support/DamagedPack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace dribblingtest;

// Plays the dribbling screen through scripted and random touches, advancing it by counted frames,
// and then judges it from outside. Each test builds its own DribblingSession, and the random one
// builds a new one per run, so no level carries over. Results come from three places: named values
// and the scene in the game's state, the live handler with its field, player and goal, and the
// recorded events and warnings. Handler pointers are fetched again once a level is open, since the
// level creates its handler.
TEST(DribblingGame, PauseHaltsTheClockTheRunAndTheRunnersUntilTheTutorialCloses) {
    DribblingSession s;
    s.startPlaying();
    // With the rows stopped and the pitch cleared, the runner added below is the one opponent
    // whose movement the test has to follow.
    DribblingSession::stopRows();
    DribblingSession::clearPitch();
    s.game.step(5 * kFramesPerSec);
    auto* runner = DribblingSession::addToPitch(DribblingLevelMovingOpponentEntity::create(), {200, 20});
    s.game.step(1);
    ASSERT_TRUE(s.tapButton(kPauseButton));
    s.game.step(1);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusTutorial);
    const float time = s.number("timeLeft"), speed = s.number("runSpeed"), runnerY = runner->getPositionY();
    // The field scrolls by shifting its texture rectangle and not its node, so an unchanged
    // origin.y is what shows that the run stands still.
    const float fieldY = DribblingSession::handler()->getField()->getTextureRect().origin.y;
    s.game.step(3 * kFramesPerSec);
    // Exact equality is meant here: a paused frame must add nothing at all, so even one frame's
    // worth of change over these three seconds counts as a failure.
    EXPECT_EQ(s.number("timeLeft"), time);
    EXPECT_EQ(s.number("runSpeed"), speed) << "the speed survives the pause";
    EXPECT_EQ(runner->getPositionY(), runnerY);
    EXPECT_EQ(DribblingSession::handler()->getField()->getTextureRect().origin.y, fieldY);
    // Discards the events recorded so far, so that the single whistle counted below can come only
    // from closing the tutorial.
    s.events();
    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
    s.game.step(10);
    EXPECT_GT(runner->getPositionY(), runnerY);
    EXPECT_LT(s.number("timeLeft"), time);
}

// Plays two repeatable runs of 1500 random gestures each, accepting whatever the game does as long
// as it stays on a known screen. A tap may win, lose, leave or restart, so no particular outcome
// is expected.
TEST(DribblingGame, RandomTouchesAtAnyMomentBreakNothing) {
    const std::set<std::string> screens = {"DribblingGameScene", "PenaltyGameScene", "MainMenuScene",
                                           "CreditsScene",       "PassGameScene",    "TransitionFade"};
    for (unsigned short run : {uint16_t(1), uint16_t(2)}) {
        DribblingSession s(run);
        s.open();
        // erand48 keeps its state in this array, so the gestures depend on the run number alone
        // and not on how many random numbers the game itself draws.
        unsigned short seed[3] = {run, 11, 3};
        for (int i = 0; i < 1500; ++i) {
            const float x = kViewLeft + float(erand48(seed)) * kViewWidth, y = float(erand48(seed)) * kViewHeight;
            // erand48 stays below 1, so the cast yields 0, 1 or 2: a draw of 0.5 gives 1.5 and so
            // kind 1, a drag.
            const int kind = int(erand48(seed) * 3);
            if (kind == 0) {
                s.game.tap(x, y);
            } else if (kind == 1) {
                s.game.touch("began", x, y);
                for (int m = 0; m < 3; ++m) {
                    s.game.step(1 + int(erand48(seed) * 20));
                    // Each move lands up to 75 points to either side of the start, for example 0.9
                    // gives (0.9 - 0.5) * 150 = 60, so a drag begun near an edge can leave the
                    // view.
                    s.game.touch("moved", x + float(erand48(seed) - 0.5) * 150, y);
                }
                s.game.touch(erand48(seed) < 0.2 ? "cancelled" : "ended", x, y);
            } else {
                // A move with no touch begun before it, which listeners must tolerate too.
                s.game.touch("moved", x, y);
            }
            s.game.step(1 + int(erand48(seed) * 30));
            const std::string scene = s.game.state()["scene"].asString();
            ASSERT_TRUE(screens.count(scene)) << "gesture " << i << " left the game on " << scene;
        }
        s.events();
    }
}

TEST(DribblingGame, AMissingPictureCostsItsPicturesWithOneWarningAndNeverTheGame) {
    const struct {
        const char* missing;
        bool playable;  // the run still goes on towards a goal line
    } cases[] = {{"dribbling/dribbling_field_bg.jpg", true}, {"dribbling/dribblinglevel.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Declared before the session and therefore destroyed after it, so the damaged pack
        // outlives the game that reads from it.
        testsupport::DamagedPack pack(c.missing, testsupport::DamagedPack::Damage::Deleted);
        DribblingSession s;
        // The root has to change before open(), because opening builds the level from the pictures
        // found there.
        eng::Director::getInstance()->getAssets().setRoot(pack.root);
        s.open();
        s.closeTutorial();
        s.game.step(10 * kFramesPerSec);
        int named = 0;
        const auto warnings = s.warnings();
        // Adds one for each warning that contains the path; a picture reported twice would give 2
        // and fail the check.
        for (const std::string& w : warnings) named += w.find(c.missing) != std::string::npos;
        EXPECT_EQ(named, 1) << "one warning for the level's build";
        DribblingGameHandler* h = DribblingSession::handler();
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h->getPlayer(), nullptr);
        // The field is absent in both cases: without the level sheet it is not built even though
        // its own picture is there.
        EXPECT_EQ(h->getField(), nullptr);
        if (c.playable) {
            EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
            EXPECT_NEAR(h->getStageScale(),
                        kViewHeight / (2048 / eng::Director::getInstance()->getContentScaleFactor()), 1e-4)
                << "the level keeps the scale the field would have given it";
            EXPECT_LT(s.number("timeLeft"), 60);
            EXPECT_NE(h->getGoal(), nullptr);
        } else {
            // Nothing to run on: the clock is empty, the level lost and offered again.
            EXPECT_EQ(h->getGoal(), nullptr);
            EXPECT_EQ(h->getSpawner(), nullptr);
            EXPECT_EQ(s.status(), MiniGameHandlerStatusLose);
            s.closeResult();
            s.game.step(5);
            EXPECT_EQ(s.game.state()["scene"].asString(), "DribblingGameScene");
        }
    }
}

}  // namespace
