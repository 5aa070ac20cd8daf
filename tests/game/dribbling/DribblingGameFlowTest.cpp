// The dribbling run as a player meets it, through the headless host: the start from
// standstill, the steering between the side bounds, what an opponent, a shield and a speed
// bonus do to the run, opponents bumping into each other, how the goal line wins and the
// clock loses, and where the last level leads. Set-ups a player could only reach by luck
// (an opponent right on the character, the goal line one frame away) are made in-process.

#include "dribbling/DribblingSession.h"
#include "game/pass/PassAssets.h"
#include "wiring/Career.h"

#include "framework/GoodResultHandler.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dribblingtest;

// Asks the session on every call and keeps no pointer, so a test that moves on to another level or
// scene holds nothing stale.
DribblingGameHandler* handler() {
    return DribblingSession::handler();
}

// A session in play with nothing on the pitch and no rows to come.
void startOnEmptyPitch(DribblingSession& s) {
    // Rows are stopped as well as cleared, so the pitch stays empty however long a test steps, and
    // what the character then meets is what the test itself puts there.
    s.startPlaying();
    DribblingSession::stopRows();
    DribblingSession::clearPitch();
}

TEST(DribblingGame, OpensOnItsTutorialAndStartsTheRunFromStandstillWithTheWhistle) {
    DribblingSession s;
    s.open();
    // Taking the events here leaves the later call with just those that follow, so the whistle and
    // the running sound are counted from the closing of the tutorial. The session's history still
    // holds the ones taken, and the screen tracking is looked up there.
    s.events();
    eng::Json st = s.game.state();
    EXPECT_EQ(st["handler"].asString(), "DribblingGameHandler");
    EXPECT_EQ(st["screenName"].asString(), "Dribolling");
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusTutorial);
    EXPECT_EQ(st["audio"]["music"].asString(), "sounds/bggame.mp3");
    EXPECT_EQ(st["timeLeft"].asNumber(), 60);
    EXPECT_EQ(st["runSpeed"].asNumber(), 0);
    EXPECT_EQ(s.game.visibleNodes("DribblingGameTutorialHandler").size(), 1u);
    int screens = 0;
    for (auto& e : s.history)
        screens += e["type"].asString() == "java" && e["method"].asString() == "onNativeTrackCurrentScreen" &&
                   e["args"][0].asString() == "Dribolling";
    EXPECT_EQ(screens, 1);
    // Nothing runs under the tutorial.
    s.game.step(60);
    EXPECT_EQ(s.number("timeLeft"), 60);

    s.closeTutorial();
    const auto events = s.events();
    EXPECT_EQ(countEvents(events, "sfx", "path", kWhistle), 1);
    EXPECT_EQ(countEvents(events, "sfx", "path", kRunSound), 1);
    EXPECT_EQ(DribblingSession::playerNode()->getCurrentAnimationName(), "run");
}

// At 15 points/s for every second a frame adds 0.25, so 239 frames give 59.75 and frame 240
// reaches the cruising speed of 60, where it stays.
TEST(DribblingGame, TheSpeedGrowsByFifteenPointsEverySecondUpToTheCruisingSpeed) {
    DribblingSession s;
    startOnEmptyPitch(s);
    EXPECT_EQ(s.number("runSpeed"), 0) << "play starts at standstill";
    const struct {
        int frames;  // of play
        float speed;
    } cases[] = {{1, 0.25f}, {60, 15}, {120, 30}, {239, 59.75f}, {240, 60}, {300, 60}};
    int stepped = 0;
    for (const auto& c : cases) {
        // The table counts frames from the start of play, so each case steps just the difference:
        // the row for 120 frames runs 60 more after the row for 60.
        s.game.step(c.frames - stepped);
        stepped = c.frames;
        EXPECT_NEAR(s.number("runSpeed"), c.speed, 0.01f) << c.frames << " frames";
    }
    // The field's picture slides up by the run: its texture rectangle moves down the image.
    const float y0 = handler()->getField()->getTextureRect().origin.y;
    s.game.step(1);
    const float y1 = handler()->getField()->getTextureRect().origin.y;
    // The rectangle is measured in the image's units, so its shift is multiplied by the sprite's
    // scale to compare it with points on the screen.
    EXPECT_NEAR((y1 - y0) * handler()->getField()->getScale(), 1.0f, 1e-3f) << "60 points/s is one point a frame";
    EXPECT_TRUE(s.warnings().empty()) << "the field repeats: moving its rectangle cuts nothing outside";
}

TEST(DribblingGame, AFingerSteersWithinTheSideBoundsAndNoFingerRunsStraight) {
    const struct {
        const char* what;
        bool finger;
        float x;        // where the finger is held
        float expectX;  // where the character ends
    } cases[] = {
        {"no finger", false, 0, kViewLeft + kViewWidth / 2},
        {"held at the far left", true, kViewLeft + 1, kViewLeft + 0.2f * kViewWidth},
        {"held at the far right", true, kViewLeft + kViewWidth - 1, kViewLeft + 0.8f * kViewWidth},
        {"held inside the bounds", true, kViewLeft + 0.7f * kViewWidth, kViewLeft + 0.7f * kViewWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DribblingSession s;
        startOnEmptyPitch(s);
        const float y = s.player().y;
        // The touch is begun and not ended, so the finger counts as held for all ten seconds, long
        // enough to reach either bound from the middle.
        if (c.finger) s.game.touch("began", c.x, 100);
        s.game.step(10 * kFramesPerSec);
        const eng::Vec2 p = s.player();
        // Stepping at 1 point a frame, it stops within a step of the bound.
        EXPECT_NEAR(p.x, c.expectX, 1.01f);
        // The tolerance above allows a point on both sides. At the two bounds the check is
        // one-sided as well: the character may stop short of the bound but not beyond it.
        if (c.expectX == kViewLeft + 0.2f * kViewWidth) {
            EXPECT_GE(p.x, c.expectX);
        }
        if (c.expectX == kViewLeft + 0.8f * kViewWidth) {
            EXPECT_LE(p.x, c.expectX);
        }
        EXPECT_EQ(p.y, y) << "the character keeps its height";
    }
}

// Steering goes at the pace of the run. Over 30 frames the speed climbs from 0.25 to 7.5 points/s,
// and the steps add up to 0.25 * 465 / 60, about 1.94 points, just inside the limit of two.
TEST(DribblingGame, AtTheStartTheCharacterHardlySteers) {
    DribblingSession s;
    startOnEmptyPitch(s);
    const float x0 = s.player().x;
    s.game.touch("began", kViewLeft + 1, 100);
    s.game.step(30);
    // In half a second at 0 to 7.5 points/s it has moved less than two points.
    EXPECT_LT(x0 - s.player().x, 2.0f);
    EXPECT_GT(x0 - s.player().x, 0.5f);
}

TEST(DribblingGame, AnOpponentThrowsTheRunBackAndTheBlinkingIgnoresFurtherOnes) {
    DribblingSession s;
    startOnEmptyPitch(s);
    // The cruising speed is reached after four seconds; the fifth makes sure the impact hits a run
    // that has settled at 60.
    s.game.step(5 * kFramesPerSec);
    ASSERT_NEAR(s.number("runSpeed"), 60, 1e-3);
    s.events();
    const float goalBefore = s.number("goalDistance");

    // Two bodies the game moves by their nodes: the world still reports their contact.
    DribblingSession::opponentOnPlayer();
    s.game.step(1);
    eng::Json st = s.game.state();
    EXPECT_TRUE(st["isHit"].asBool());
    EXPECT_EQ(st["runSpeed"].asNumber(), -20);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kImpactSound), 1);

    // Thrown back: the goal goes away, the field and the objects run down, the steering is reversed.
    s.game.touch("began", kViewLeft + kViewWidth - 1, 100);
    const float x0 = s.player().x;
    const float fieldY0 = handler()->getField()->getTextureRect().origin.y;
    // Half a second of acceleration brings -20 to -12.5, so the run is still going backwards over
    // the whole stretch that is measured.
    s.game.step(30);
    EXPECT_GT(s.number("goalDistance"), goalBefore);
    EXPECT_LT(handler()->getField()->getTextureRect().origin.y, fieldY0);
    EXPECT_LT(s.player().x, x0) << "the finger is to the right, the character drifts left";
    s.game.touch("ended", kViewLeft + kViewWidth - 1, 100);

    // Blinking: out and in every 0.4 s; further opponents are ignored meanwhile.
    EXPECT_LT(DribblingSession::playerNode()->getOpacity(), 255);
    // The second opponent is put on the character during the blinking. Had it counted, the speed
    // would be back at -20 instead of a little above the value kept here.
    const float speed = s.number("runSpeed");
    DribblingSession::opponentOnPlayer();
    s.game.step(1);
    EXPECT_GT(s.number("runSpeed"), speed) << "still accelerating";
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kImpactSound), 0);
    // 31 frames have passed since the impact, so this stops two frames before the blinking ends,
    // and the two frames after it reach the end exactly. The pair of checks pins the duration from
    // both sides.
    s.game.step(int(DribblingGameHandler::blinkDurationSec * kFramesPerSec) - 33);
    EXPECT_TRUE(s.game.state()["isHit"].asBool());
    s.game.step(2);
    EXPECT_FALSE(s.game.state()["isHit"].asBool());
    EXPECT_EQ(DribblingSession::playerNode()->getOpacity(), 255);

    // After the blinking the next opponent counts again.
    DribblingSession::clearPitch();
    s.game.step(1);
    DribblingSession::opponentOnPlayer();
    s.game.step(1);
    EXPECT_TRUE(s.game.state()["isHit"].asBool());
    EXPECT_EQ(s.number("runSpeed"), -20);
    EXPECT_TRUE(s.warnings().empty());
}

TEST(DribblingGame, AShieldTakesTheNextImpactInsteadOfTheSpeed) {
    DribblingSession s;
    startOnEmptyPitch(s);
    s.game.step(5 * kFramesPerSec);
    s.events();
    // The shield shows in three places: the state's flag, a yellow tint on the character and the
    // bonus sound. The impact below must undo the first two.
    DribblingSession::bonusOnPlayer(BonusTypePower);
    s.game.step(1);
    EXPECT_TRUE(s.game.state()["hasShield"].asBool());
    EXPECT_EQ(DribblingSession::playerNode()->getColor(), (eng::Color3B{255, 255, 0}));
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kBonusSound), 1) << "once, though head and body touch it";
    s.game.step(60);  // the bonus bursts and leaves
    // Leaves the pitch empty again, so the opponent added next is the one thing the character
    // touches.
    DribblingSession::clearPitch();

    DribblingSession::opponentOnPlayer();
    s.game.step(1);
    const eng::Json st = s.game.state();
    EXPECT_FALSE(st["hasShield"].asBool());
    EXPECT_TRUE(st["isHit"].asBool()) << "the blinking and the immunity still come";
    // An unshielded impact would leave -20 here. The shield saves the speed alone: the sound and
    // the blinking come as with any other impact.
    EXPECT_NEAR(st["runSpeed"].asNumber(), 60, 1e-3);
    EXPECT_EQ(DribblingSession::playerNode()->getColor(), eng::Color3B::white());
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kImpactSound), 1);
}

TEST(DribblingGame, ASpeedBonusRunsAtOneHundredAndFiveForThreeSecondsUnlessAnImpactComesFirst) {
    const struct {
        const char* what;
        // 1.5 s is halfway through the boost, which leaves its end still to come after the impact.
        float impactAfterSec;  // negative: none
    } cases[] = {{"no impact", -1}, {"an impact during the boost", 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DribblingSession s;
        startOnEmptyPitch(s);
        s.game.step(5 * kFramesPerSec);
        DribblingSession::bonusOnPlayer(BonusTypeBoost);
        s.game.step(1);
        EXPECT_NEAR(s.number("runSpeed"), 105, 1e-3);
        if (c.impactAfterSec < 0) {
            // One frame takes the bonus, and this stops two frames before the boost runs out. The
            // two frames that follow bring the speed straight down from 105 to 60.
            s.game.step(int(DribblingGameHandler::boostDurationSec * kFramesPerSec) - 2);
            EXPECT_NEAR(s.number("runSpeed"), 105, 1e-3) << "no acceleration above the cruising speed";
            s.game.step(2);
            EXPECT_NEAR(s.number("runSpeed"), 60, 1e-3);
        } else {
            s.game.step(int(c.impactAfterSec * kFramesPerSec));
            DribblingSession::clearPitch();
            DribblingSession::opponentOnPlayer();
            s.game.step(1);
            EXPECT_EQ(s.number("runSpeed"), -20);
            // Steps past the moment the boost would have ended: 90 frames came before the impact
            // and 92 follow it, which is more than the 180 of the boost. The speed is then -20 +
            // 15 * 92 / 60, or 3. Had the boost's end simply set the cruising speed, it would be
            // 60.
            s.game.step(int((DribblingGameHandler::boostDurationSec - c.impactAfterSec) * kFramesPerSec) + 2);
            // The boost's end takes the smaller speed: the run keeps recovering from the impact.
            EXPECT_NEAR(s.number("runSpeed"), -20 + 15 * (1.5f + 2.0f / 60), 0.3f);
        }
    }
}

TEST(DribblingGame, TwoOpponentsThatTouchMakeTheRunningOneStepAside) {
    DribblingSession s;
    startOnEmptyPitch(s);
    const float w = kViewWidth, left = kViewLeft;
    // A runner just below a standing opponent in the second lane, far below the character.
    auto* standing = DribblingSession::addToPitch(DribblingLevelOpponentEntity::create(), {left + 0.4f * w, 120});
    auto* runner = DribblingSession::addToPitch(DribblingLevelMovingOpponentEntity::create(), {left + 0.4f * w, 60});
    ASSERT_TRUE(s.stepUntil([&] { return runner->isDodgingNow(); }, 3));
    const float target = runner->getDodgeTargetX();
    // The lanes are a fifth of the view apart, so from the lane at 0.4 the runner may go to 0.2 or
    // to 0.6. The test accepts either side.
    EXPECT_TRUE(std::fabs(target - (left + 0.2f * w)) < 0.01f || std::fabs(target - (left + 0.6f * w)) < 0.01f);
    EXPECT_NEAR(standing->getPositionX(), left + 0.4f * w, 1e-4) << "a standing opponent stays in its lane";
    ASSERT_TRUE(s.stepUntil([&] { return !runner->isDodgingNow(); }, 2));
    // The dodge must end on the target itself, not near it, so that the runner is properly in a
    // lane again.
    EXPECT_FLOAT_EQ(runner->getPositionX(), target);
}

TEST(DribblingGame, ReachingTheGoalWinsTwoSecondsLaterWithTheBonusAndAHundredPerSecondLeft) {
    DribblingSession s;
    // The last argument is the score the run starts with, which the total at the end of the test
    // has to include.
    s.open(0, 0, 500);
    s.closeTutorial();
    DribblingSession::stopRows();
    DribblingSession::clearPitch();
    s.game.step(5 * kFramesPerSec);
    DribblingSession::bonusOnPlayer(BonusTypePoints);
    s.game.step(1);
    // The points are kept in bonusScore during the run and join the score at the victory.
    EXPECT_EQ(s.game.state()["bonusScore"].asNumber(), 1000);
    s.game.step(60);
    // The goal is put half a point under the feet. At 60 points/s the next frame lifts it a whole
    // point, so that one frame carries it over the line.
    DribblingSession::goalBelowFeet(0.5f);
    s.events();
    s.game.step(1);
    eng::Json st = s.game.state();
    ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusResolving);
    EXPECT_TRUE(st["goalReached"].asBool());
    const float timeLeft = float(st["timeLeft"].asNumber());
    const float y0 = s.player().y;
    s.game.step(60);
    EXPECT_NEAR(y0 - s.player().y, 60, 0.01f) << "the character runs on down the screen";
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    EXPECT_EQ(s.number("timeLeft"), timeLeft) << "the clock stopped at the goal";
    // With the 60 frames above this makes 121, one more than the two seconds between the goal and
    // the result.
    s.game.step(61);
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory);
    // Only whole seconds pay. About 362 frames of play leave just under 54 s, which counts as 53,
    // so the total is 500 + 1000 + 5300 = 6800.
    EXPECT_EQ(st["score"].asNumber(), 500 + 1000 + 100 * int(timeLeft));
    const auto events = s.events();
    EXPECT_EQ(countEvents(events, "sfx", "path", "sounds/stadium.3gp"), 1);
    EXPECT_EQ(s.game.visibleNodes("Sprite", "results_good.png").size(), 1u);
    EXPECT_EQ(st["runSpeed"].asNumber(), 0);
    EXPECT_EQ(DribblingSession::playerNode()->getCurrentAnimationName(), "idle");
}

TEST(DribblingGame, RunningOutOfTimeLosesAtOnceAndReplaysTheLevelFromStandstill) {
    DribblingSession s;
    s.startPlaying();
    // Even at the cruising speed a 60 s run covers at most 3600 points, so a goal this far down
    // cannot be reached and the clock decides.
    handler()->getGoal()->setRawPosition({240, -100000});
    s.events();
    // The condition stops on the very frame that takes the clock below zero. The level is then
    // still resolving, and one more step shows the loss, with none of the two seconds' wait of a
    // victory.
    ASSERT_TRUE(s.stepUntil([&] { return s.number("timeLeft") < 0; }, 61));
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    s.game.step(1);
    eng::Json st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusLose);
    EXPECT_EQ(st["score"].asNumber(), 0);
    EXPECT_EQ(st["lives"].asNumber(), 3) << "the dribbling run takes no life";
    EXPECT_EQ(s.game.visibleNodes("Sprite", "results_bad.png").size(), 1u);
    auto events = s.events();
    EXPECT_EQ(countEvents(events, "sfx", "path", "sounds/cattivoRisultato.3gp"), 1);
    int stops = 0;
    for (auto& e : events) stops += e["type"].asString() == "sfx" && e["action"].asString() == "stop";
    EXPECT_GE(stops, 1) << "the running loop stops with the run";

    s.closeResult();
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(st["level"].asNumber(), 0);
    // One frame of the new run has already passed when the result is closed: the clock is down by
    // 1/60 s and the speed is up by 0.25.
    EXPECT_NEAR(st["timeLeft"].asNumber(), 60 - 1.0 / 60, 1e-4);
    EXPECT_NEAR(st["runSpeed"].asNumber(), 0.25, 1e-4) << "from standstill";
    EXPECT_EQ(st["player"][0].asNumber(), 240);
    EXPECT_TRUE(st["objects"].items().empty());
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
}

TEST(DribblingGame, TheGoalReachedAsTheTimeRunsOutIsAVictoryWithNoTimeBonus) {
    DribblingSession s;
    s.startPlaying();
    eng::Sprite* goal = handler()->getGoal();
    goal->setRawPosition({240, -100000});
    // Stops with less than half a frame on the clock but not below zero, so the next step is sure
    // to end the time. Until then the goal is kept out of reach, so that play goes on this long.
    ASSERT_TRUE(s.stepUntil([&] { return s.number("timeLeft") < kFrameSec / 2; }, 61));
    ASSERT_GE(s.number("timeLeft"), 0);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    // The step that ends the time raises the goal at the cruising speed, a point: onto the line.
    DribblingSession::goalBelowFeet(0.5f);
    s.game.step(1);
    eng::Json st = s.game.state();
    // Both endings fall in the same frame: the clock is below zero and the goal is reached. The
    // goal must win, and the state goes to resolving once, towards the victory.
    EXPECT_LT(st["timeLeft"].asNumber(), 0);
    EXPECT_TRUE(st["goalReached"].asBool());
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusResolving);
    s.game.step(2 * kFramesPerSec + 2);
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory) << "decided, never a run that goes on";
    // The time left is a fraction below zero, which pays no second, and the run started from a
    // score of zero, so the bonus is all there is. The label likewise shows "00" and no negative
    // time.
    EXPECT_EQ(st["score"].asNumber(), st["bonusScore"].asNumber()) << "no second left to pay";
    EXPECT_EQ(handler()->getTimeLabel()->getString(), "00");
}

TEST(DribblingGame, RowsStopOnceTheGoalIsWithinHalfAScreen) {
    const struct {
        float goalBelowView;  // points below the bottom edge
        // The two distances sit on either side of half a view. The first has 20 points to spare,
        // since a frame of the run lifts the goal by up to a point before it is put back; the
        // second is already a point inside.
        bool rows;
    } cases[] = {{kViewHeight / 2 + 20, true}, {kViewHeight / 2 - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goalBelowView);
        DribblingSession s;
        s.startPlaying();
        s.game.step(5 * kFramesPerSec);
        const size_t before = handler()->getSpawnedObjects().size();
        eng::Sprite* goal = handler()->getGoal();
        // Held in place: what is judged is where it is, not where the run takes it.
        int rowsSeen = 0;
        for (int f = 0; f < 3 * kFramesPerSec; ++f) {
            goal->setRawPosition({goal->getPositionX(), -c.goalBelowView});
            // The count is taken just before the step, so a row shows as growth within that frame,
            // even if other objects left the pitch in earlier ones.
            const size_t n = handler()->getSpawnedObjects().size();
            s.game.step(1);
            rowsSeen += handler()->getSpawnedObjects().size() > n;
        }
        EXPECT_EQ(handler()->getSpawner()->isActive(), c.rows);
        EXPECT_EQ(rowsSeen > 0, c.rows) << before;
    }
}

TEST(DribblingGame, EachBonusCountsOnceAndTheLastWinDropsBothSheetsAndAsksForThePenaltyGame) {
    DribblingSession s;
    s.startPlaying();
    // Plays the current level to its victory and checks the sum, but leaves the result open: the
    // caller closes it, because what follows differs after the last level. Rows are stopped on
    // each call, since a newly loaded level starts its own.
    auto winLevel = [&](bool collectPoints) {
        DribblingSession::stopRows();
        DribblingSession::clearPitch();
        s.game.step(5);
        if (collectPoints) {
            DribblingSession::bonusOnPlayer(BonusTypePoints);
            s.game.step(1);
        }
        // The score is read after the bonus is picked up and before the goal, so it holds what
        // earlier levels earned. The bonus and the seconds must then be added to it exactly once.
        const int score = int(s.game.state()["score"].asNumber());
        const int bonus = int(s.game.state()["bonusScore"].asNumber());
        EXPECT_EQ(bonus, collectPoints ? 1000 : 0) << "nothing is carried over from the last level";
        DribblingSession::goalBelowFeet(0);
        s.game.step(1);
        const int seconds = int(s.number("timeLeft"));
        s.game.step(2 * kFramesPerSec + 2);
        EXPECT_EQ(s.status(), MiniGameHandlerStatusVictory);
        EXPECT_EQ(int(s.game.state()["score"].asNumber()), score + bonus + 100 * seconds);
    };
    winLevel(true);
    s.closeResult();
    EXPECT_EQ(s.game.state()["level"].asNumber(), 1);
    // The second level has 75 s, and closing the result has already run one frame of it.
    EXPECT_EQ(s.number("timeLeft"), 75 - 1.0f / 60);
    winLevel(false);
    s.closeResult();
    EXPECT_EQ(s.game.state()["level"].asNumber(), 2);
    winLevel(false);
    auto& cache = eng::Director::getInstance()->getTextureCache();
    // The sheet must be in the cache at this point, or finding it gone after the last result would
    // prove nothing.
    ASSERT_NE(cache.getTextureForKey(DribblingGameHandler::kLevelSheet), nullptr);
    s.events();
    // Closing the last result leads out of the scene. This reference keeps the handler alive, so
    // its status and level can still be read afterwards.
    const eng::RefPtr<DribblingGameHandler> last(handler());
    s.closeResult();
    EXPECT_EQ(last->getStatus(), MiniGameHandlerStatusCompleted);
    // Levels count from 0 to 2, so 3 means one past the last.
    EXPECT_EQ(last->getCurrentLevel(), 3);
    EXPECT_EQ(cache.getTextureForKey(DribblingGameHandler::kLevelSheet), nullptr);
    EXPECT_EQ(cache.getTextureForKey(DribblingGameHandler::kFieldImage), nullptr);
    // The change of scene is faded, so the new scene is looked for once the fade's frames have
    // passed.
    s.game.step(kFadeFrames + 2);
    // The penalty game, or the main menu while the career does not have it yet.
    const bool penaltyInGame = Career::isAvailable(CareerScreen::PenaltyGame);
    EXPECT_EQ(s.game.state()["scene"].asString(), penaltyInGame ? "PenaltyGameScene" : "MainMenuScene");
    int asked = 0, changes = 0;
    for (auto& e : s.events()) {
        // With the penalty game present the request shows as a scene event; without it, as a log
        // line naming the scene. Either way it must come once, along with a single change of
        // scene.
        if (penaltyInGame)
            asked += e["type"].asString() == "scene" && e["to"].asString() == "PenaltyGameScene";
        else
            asked +=
                e["type"].asString() == "log" && e["text"].asString().find("PenaltyGameScene") != std::string::npos;
        changes += e["type"].asString() == "scene";
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(changes, 1);
}

}  // namespace

namespace {

using namespace dribblingtest;

TEST(DribblingGame, TenLostAndReplayedLevelsLeaveNothingOfTheOldOnes) {
    DribblingSession s;
    s.startPlaying();
    for (int retry = 0; retry < 10; ++retry) {
        SCOPED_TRACE(retry);
        DribblingSession::handler()->getGoal()->setRawPosition({240, -100000});
        ASSERT_TRUE(s.stepUntil([&] { return s.status() == MiniGameHandlerStatusLose; }, 62));
        s.closeResult();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
        // Fetched again in every round, after the level has been reloaded.
        DribblingGameHandler* h = DribblingSession::handler();
        // Only the new level's nodes are tracked: the character and what it has met so far.
        EXPECT_EQ(h->getCharacters().size(), 0u);
        EXPECT_TRUE(h->getSpawnedObjects().empty());
        // A pointer left over from a cleared level would be null, have another parent or none, or
        // no longer be running. Checking all of this shows that the four nodes belong to the level
        // now in play.
        for (const eng::Node* n :
             {static_cast<const eng::Node*>(h->getPlayer()), static_cast<const eng::Node*>(h->getField()),
              static_cast<const eng::Node*>(h->getGoal()), static_cast<const eng::Node*>(h->getSpawner())})
            EXPECT_TRUE(n && n->getParent() == h->getSceneLayer() && n->isRunning());
    }
    EXPECT_TRUE(s.warnings().empty());
}

TEST(DribblingGame, ALevelClearedWithARowWaitingDropsTheRowWithIt) {
    DribblingSession s;
    s.startPlaying();
    DribblingGameHandler* h = DribblingSession::handler();
    // A row handed over after this frame's play step: it waits for the next one.
    eng::RefPtr<DribblingLevelOpponentEntity> waiting(
        DribblingSession::addToPitch(DribblingLevelOpponentEntity::create(), {240, 0}));
    // Reloads the level directly, with no frame in between: a step would take the waiting row into
    // play and the case would be gone.
    h->loadSceneLevel();
    EXPECT_EQ(waiting->getParent(), nullptr) << "cleared with the level";
    s.game.step(2);
    EXPECT_TRUE(h->getSpawnedObjects().empty()) << "the next play step takes nothing of the old level";
    EXPECT_TRUE(h->getCharacters().empty());
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
}

TEST(DribblingGame, TheBusiestLevelAsksOnlyForRegionsOfTheManifest) {
    DribblingSession s;
    s.startPlaying();
    // Two calls go from level 0 to level 2, the last one, without playing the first two.
    DribblingSession::handler()->loadNextSceneLevel();
    DribblingSession::handler()->loadNextSceneLevel();
    ASSERT_EQ(s.game.state()["level"].asNumber(), 2);
    passtest::AssetRequests requests;
    eng::Sprite* field = DribblingSession::handler()->getField();
    const float period = field->getTextureRect().size.height;
    // The scene is sampled once a second for half a minute, so objects that come and leave along
    // the way are included and not just those on screen at the end.
    for (int second = 0; second < 30; ++second) {
        s.game.step(kFramesPerSec);
        // The field's picture repeats: its window slides within one period of the image, and
        // what it cuts is the whole field region.
        const eng::Rect window = field->getTextureRect();
        EXPECT_GE(window.origin.y, 0);
        EXPECT_LT(window.origin.y, period);
        // The window is set to the top of the image while the requests are collected, because a
        // window that has slid matches no region of the manifest. It is put back right after, so
        // the run goes on from where it was.
        field->setTextureRect({window.origin.x, 0, window.size.width, window.size.height});
        requests.collect();
        field->setTextureRect(window);
    }
    EXPECT_GE(s.game.state()["objects"].items().size(), 4u) << "several rows on screen";
    EXPECT_TRUE(requests.has("dribbling/opponent00.png"));
    EXPECT_TRUE(requests.has("dribbling/dribbling_field_bg.jpg"));
    requests.expectAllInManifest();
    EXPECT_TRUE(s.warnings().empty());
}

}  // namespace
