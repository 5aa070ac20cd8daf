// The pass game as a player meets it, through the headless host: what a touch takes, how the
// drag sets the power, when and how a pass is judged and scored, what opponents and bonuses
// do to it, and what a retry keeps. Set-ups that a player could only reach by luck (a ball
// resting at an exact distance, an opponent standing on the target) move the level's own
// nodes in-process between frames.

#include "pass/PassBot.h"
#include "support/DamagedPack.h"

#include "entities/BonusEntity.h"
#include "entities/PlayerEntity.h"
#include "entities/TeammateEntity.h"
#include "framework/TutorialHandler.h"
#include "games/pass/PassLevelMovingOpponentEntity.h"
#include "games/pass/PassLevelOpponentEntity.h"
#include "games/pass/PassTargetEntity.h"
#include "scene/Sprite.h"
#include "ui/Label.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace passtest;

// Plays the pass game through a session: close the tutorial, drag from the ball, release, step
// frames, then read the state, the node tree and the events. A release puts the game in status
// Resolving, the kick follows after kKickFrames, and the pass is judged once the kicked ball is at
// rest or blocked. Closing the result then rebuilds the level after a loss or builds the next one
// after a win. Reading the session's events takes them out of the queue, so a count covers what
// happened since the last read. Nodes are looked up again after a rebuild, because the old ones
// are gone.
constexpr const char* kWhistle = "sounds/whistle.3gp";
constexpr const char* kKickSound = "sounds/pallaColpita.3gp";

PassGameHandler* handler() {
    return PassSession::handler();
}

// The arrow's picture is 473 pixels long, and the scale factor turns that into points. A drag of
// this length gives power 1.
float arrowLength() {
    return 473.0f / eng::Director::getInstance()->getContentScaleFactor();
}

template <class T>
std::vector<T*> levelNodes() {
    return PassSession::levelNodes<T>();
}

// A point of the straight line from a to b at height y.
eng::Vec2 onLine(eng::Vec2 a, eng::Vec2 b, float y) {
    // The two points must differ in height, or this divides by zero. From (0, 0) to (10, 100) at
    // height 50 it gives x = 5. A height beyond b continues the line, which the coin test uses to
    // aim past the coin.
    return {a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
}

TEST(PassGame, NewGameOpensThePassGameOnItsTutorialWithItsMusicAndScreenReport) {
    PassSession s;
    s.startFromMenu();
    // Empties the queue, so the whistle counted at the end came from closing the tutorial.
    s.events();
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["handler"].asString(), "PassGameHandler");
    EXPECT_EQ(st["screenName"].asString(), "Passa la bolla");
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusTutorial);
    EXPECT_EQ(st["level"].asNumber(), 0);
    EXPECT_EQ(st["audio"]["music"].asString(), "sounds/bggame.mp3");
    EXPECT_FALSE(st["ballKicked"].asBool());
    EXPECT_EQ(st["bonusScore"].asNumber(), 0);
    int screens = 0;
    // Searches the whole session's history, since the screen is reported while it opens. Exactly
    // one report is expected.
    for (auto& e : s.history)
        if (e["type"].asString() == "java" && e["method"].asString() == "onNativeTrackCurrentScreen")
            screens += e["args"][0].asString() == "Passa la bolla";
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(s.game.visibleNodes("PassGameTutorialHandler").size(), 1u);
    // The world waits under the tutorial; closing it starts play with the whistle.
    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
}

TEST(PassGame, ATouchOffTheBallOrOutsidePlayIsNotTaken) {
    const struct {
        const char* what;
        bool closeTutorial;  // false: the touch comes in status Tutorial
        bool afterAPass;     // the touch comes in status Resolving
        eng::Vec2 offset;    // from the ball's centre
    } cases[] = {
        {"on the ball, under the tutorial", false, false, {0, 0}},
        {"above the ball, in play", true, false, {0, 14}},
        {"beside the ball, in play", true, false, {-14, 0}},
        {"on the ball, while a pass is under way", true, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassSession s;
        if (c.closeTutorial)
            s.startPlaying();
        else
            s.startFromMenu();
        const eng::Vec2 ball = s.ball();
        float powerBefore = 0;
        if (c.afterAPass) {
            // A short drag whose power is well below 1. The refused touch that follows drags a
            // full arrow's length, so if it were taken the power would visibly jump to 1.
            s.pass(ball, ball + eng::Vec2(0, 10));
            powerBefore = float(s.game.state()["power"].asNumber());
        }
        const int statusBefore = s.status();
        const eng::Vec2 at = ball + c.offset;
        // A complete drag and release, not just a tap, so a touch taken at any phase would leave a
        // trace in the arrow, the bar, the status or the power.
        s.pass(at, at + eng::Vec2(0, arrowLength()));
        EXPECT_FALSE(s.arrow()["visible"].asBool());
        EXPECT_FALSE(s.gaugeFill()["visible"].asBool());
        EXPECT_EQ(s.status(), statusBefore);
        EXPECT_FLOAT_EQ(float(s.game.state()["power"].asNumber()), powerBefore);
        // With a pass already under way the ball is going to be kicked anyway, so its stillness is
        // checked in the other cases alone. Two seconds are well past the 0.6 s a kick would need.
        if (!c.afterAPass) {
            s.game.step(2 * kFramesPerSec);
            EXPECT_FALSE(s.game.state()["ballKicked"].asBool());
            EXPECT_EQ(s.ball(), ball);
            EXPECT_EQ(countEvents(s.events(), "sfx", "path", kKickSound), 0);
        }
    }
}

TEST(PassGame, TheDragSetsThePowerUpToTheArrowsLengthAndTurnsTheArrow) {
    // Power is the drag's length over the arrow's, cut off at 1: a drag of two arrows still gives
    // 1, a quarter of one gives 0.25. Going from long to short shows that the power also comes
    // down again.
    const struct {
        float lengths;  // of the arrow
        float power;
    } cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.25f, 0.25f}};
    PassSession s;
    s.startPlaying();
    const eng::Vec2 ball = s.ball();
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    // One touch stays down through both tables below. It is not released, so the ball is not
    // kicked while the arrow and the bar are measured.
    s.game.touch("began", ball.x, ball.y);
    EXPECT_TRUE(s.arrow()["visible"].asBool());
    EXPECT_TRUE(s.gaugeFill()["visible"].asBool());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengths);
        const eng::Vec2 to = ball + eng::Vec2(0, c.lengths * arrowLength());
        s.game.touch("moved", to.x, to.y);
        EXPECT_NEAR(s.game.state()["power"].asNumber(), c.power, 1e-4);
        // The bar grows up from the bottom of the frame, full at power 1.
        const eng::Json fill = s.gaugeFill();
        // The box is in points and the rect in sheet pixels, hence the scale factor in one and not
        // in the other. At power 0.25 the bar shows 102 of its 408 pixels.
        EXPECT_NEAR(fill["box"][3].asNumber(), c.power * 408 / k, 2e-2);
        EXPECT_NEAR(fill["rect"][3].asNumber(), c.power * 408, 1e-2);
        EXPECT_NEAR(fill["rect"][2].asNumber(), 45, 1e-2)
            << "stored a quarter turn round, its width runs down the sheet";
        EXPECT_NEAR(s.arrow()["rotation"].asNumber(), 0, 1e-3);
    }
    // Angles are measured from straight up and grow clockwise, so a drag to the right gives 90 and
    // one to the upper left gives -45.
    const struct {
        eng::Vec2 towards;
        float degrees;  // clockwise from straight up
    } turns[] = {{{1, 1}, 45}, {{-1, 1}, -45}, {{1, 0}, 90}};
    for (const auto& t : turns) {
        const eng::Vec2 to = ball + t.towards * 20;
        s.game.touch("moved", to.x, to.y);
        EXPECT_NEAR(s.arrow()["rotation"].asNumber(), t.degrees, 1e-3);
    }
}

TEST(PassGame, TheArrowShowsTheWayTheBallWillGoWhereverTheFingerWentDown) {
    // The kick follows the drag from where the finger went down, not from the ball's centre:
    // a finger put down off the centre and moved till the arrow points at the receiver must
    // send the ball at the receiver.
    const struct {
        float offset;  // of the touch-down point, right of the ball's centre, points
    } cases[] = {{0}, {4}, {8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        PassSession s;
        s.startPlaying();
        const eng::Vec2 ball = s.ball();
        // The touch begins off the centre but still on the ball, and the drag is measured from
        // this point. Measured from the centre, the straight drag below would lean to the right.
        const eng::Vec2 down = ball + eng::Vec2(c.offset, 0);
        const eng::Vec2 up = down + eng::Vec2(0, 0.5f * arrowLength());
        s.game.touch("began", down.x, down.y);
        s.game.touch("moved", up.x, up.y);
        EXPECT_NEAR(s.arrow()["rotation"].asNumber(), 0, 1e-3) << "straight up, like the drag";
        const eng::Vec2 slanted = down + eng::Vec2(20, 20);
        s.game.touch("moved", slanted.x, slanted.y);
        EXPECT_NEAR(s.arrow()["rotation"].asNumber(), 45, 1e-3);
        // Released at the upright point while the last move was at the slanted one, so the release
        // position itself must count for the kick.
        s.game.touch("ended", up.x, up.y);
        const eng::Json impulse = s.game.state()["kickImpulse"];
        // x goes in first, which measures the angle clockwise from straight up like the arrow's
        // rotation: an impulse of (1, 1) would give 45.
        const double kickDegrees = std::atan2(impulse[0].asNumber(), impulse[1].asNumber()) * 180 / M_PI;
        EXPECT_NEAR(kickDegrees, 0, 1e-3) << "the ball goes where the arrow pointed last";
    }
}

TEST(PassGame, AHundredRetriesLeaveTheSceneNoLargerThanOne) {
    PassSession s;
    s.startPlaying();
    // A press and release on the spot gives no power, so the ball stays and the level is lost.
    // Closing the result rebuilds it. The ASSERTs leave the lambda and not the test, so a failure
    // in one round does not stop the loop.
    auto loseAndRetry = [&s]() {
        const eng::Vec2 ball = s.ball();
        s.game.touch("began", ball.x, ball.y);
        s.game.touch("ended", ball.x, ball.y);
        s.stepUntilResolved();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
        s.closeResult();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    };
    loseAndRetry();
    // Measured after one retry and not before it, so the comparison is between two rebuilt levels
    // and shows growth from one retry to the next.
    const size_t afterOne = s.game.tree().size();
    for (int retry = 0; retry < 99; ++retry) loseAndRetry();
    EXPECT_EQ(s.game.tree().size(), afterOne);
    // A hundred losses from three lives would give -97 if the count were not held at zero.
    EXPECT_EQ(s.game.state()["lives"].asNumber(), 0) << "lives stop at zero and the career goes on";
}

TEST(PassGame, AReleaseWhereTheFingerWentDownLeavesTheBallStillAndLoses) {
    PassSession s;
    s.startPlaying();
    const eng::Vec2 ball = s.ball();
    s.game.touch("began", ball.x, ball.y);
    s.game.touch("ended", ball.x, ball.y);
    // A release without any drag still counts as a pass, and the player cannot take it back.
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    s.game.step(1);
    EXPECT_EQ(PassSession::playerNode()->getCurrentAnimationName(), "kick");
    // The ball lies still from the start, but nothing is judged before the kick.
    s.game.step(kKickFrames - 2);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    EXPECT_FALSE(s.game.state()["ballKicked"].asBool());
    s.game.step(2);
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusLose);
    EXPECT_TRUE(st["ballKicked"].asBool());
    // The kick took place, but without power it leaves the ball exactly where it lay.
    EXPECT_EQ(s.ball(), ball);
    EXPECT_EQ(st["lives"].asNumber(), 2);
    EXPECT_EQ(st["score"].asNumber(), 0);
    auto events = s.events();
    EXPECT_EQ(countEvents(events, "sfx", "path", kKickSound), 1);
    EXPECT_EQ(countEvents(events, "sfx", "path", "sounds/cattivoRisultato.3gp"), 1);
    EXPECT_EQ(s.game.visibleNodes("Sprite", "results_bad.png").size(), 1u);
}

TEST(PassGame, ACancelledTouchKicksExactlyLikeARelease) {
    eng::Vec2 impulses[2];
    const char* phases[] = {"ended", "cancelled"};
    for (int i = 0; i < 2; ++i) {
        PassSession s;
        s.startPlaying();
        // Read anew for each session. The level starts the same way both times, so both plans are
        // alike and the phase is the one difference.
        const PitchLayout p = readLayout(s.game);
        release(s, p, straightPass(p, p.feet), phases[i]);
        EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving) << phases[i];
        const eng::Json impulse = s.game.state()["kickImpulse"];
        impulses[i] = {float(impulse[0].asNumber()), float(impulse[1].asNumber())};
        s.game.step(kKickFrames);
        EXPECT_TRUE(s.game.state()["ballKicked"].asBool()) << phases[i];
    }
    // Without this check two impulses of zero would pass as equal.
    EXPECT_GT(impulses[0].length(), 0);
    EXPECT_EQ(impulses[0], impulses[1]);
}

TEST(PassGame, TheRestingDistanceScoresByBandsWhoseBoundsBelongToTheBetterBand) {
    // A bound belongs to the band inside it: 10 still scores 1000 and 10.5 scores 500, 40 still
    // wins with 100 and 40.01 loses.
    const struct {
        float distance;
        int status;
        int points;
    } cases[] = {
        {0, MiniGameHandlerStatusVictory, 1000},    {10, MiniGameHandlerStatusVictory, 1000},
        {10.5f, MiniGameHandlerStatusVictory, 500}, {25, MiniGameHandlerStatusVictory, 500},
        {40, MiniGameHandlerStatusVictory, 100},    {40.01f, MiniGameHandlerStatusLose, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        PassSession s;
        s.startPlaying();
        const eng::Vec2 feet = PassSession::teammateNode()->getPosition();
        // Straight below the feet, so the distance at rest is exactly the one in the table. The
        // releases below have no drag and leave it unchanged.
        PassSession::ballNode()->setPosition(feet.x, feet.y - c.distance);
        // One frame for the game to take in the new position before the touch looks for the ball
        // there.
        s.game.step(1);
        s.game.touch("began", feet.x, feet.y - c.distance);
        s.game.touch("ended", feet.x, feet.y - c.distance);
        // Already at rest on the target, yet judged only once the ball has been kicked: the
        // kick comes 0.6 s (36 frames) after the release, the judgement at the next frame.
        s.game.step(kKickFrames - 1);
        EXPECT_FALSE(s.game.state()["ballKicked"].asBool());
        s.game.step(1);
        EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
        EXPECT_TRUE(s.game.state()["ballKicked"].asBool());
        s.game.step(1);
        const eng::Json st = s.game.state();
        EXPECT_EQ(st["status"].asNumber(), c.status);
        EXPECT_FLOAT_EQ(float(st["distance"].asNumber()), c.distance);
        EXPECT_EQ(st["score"].asNumber(), c.points);
        // A lost pass costs one of the three lives, a won one costs none.
        EXPECT_EQ(st["lives"].asNumber(), c.status == MiniGameHandlerStatusLose ? 2 : 3);
    }
}

TEST(PassGame, TheTargetLightsOnlyForABallThatStopsOnIt) {
    // An over-hit pass runs through every ring and stops beyond them: no ring may promise a
    // pass that then fails. The same pass at the speed that stops it on the feet lights the
    // middle ring as it comes to rest, not before.
    const struct {
        float overHit;  // the kick's power over the one that stops the ball on the feet
        int status;
    } cases[] = {{1.6f, MiniGameHandlerStatusLose}, {1.0f, MiniGameHandlerStatusVictory}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overHit);
        PassSession s;
        s.startPlaying();
        const PitchLayout p = readLayout(s.game);
        // Aimed 15 points short of the feet. That lies between 10 and 25, so at rest the middle
        // ring must be lit and the outer one dark.
        PassPlan plan = straightPass(p, p.feet - eng::Vec2(0, 15));
        // A release cannot carry more than power 1, so the over-hit pass is held to that.
        plan.power = std::min(1.0f, plan.power * c.overHit);
        release(s, p, plan);
        PassTargetEntity* target = PassSession::targetNode();
        int framesInRingsRolling = 0, framesLitRolling = 0;
        // The limit of 20 seconds ends the loop even if the ball does not come to rest. The status
        // check below then fails instead of the test hanging.
        for (int frame = 0; frame < 20 * kFramesPerSec && s.status() == MiniGameHandlerStatusResolving; ++frame) {
            s.game.step(1);
            const bool lit = target->isRingLit(0) || target->isRingLit(1);
            // Rolling means faster than the handler's own rest speed, so the test and the game
            // agree on when the ball has stopped.
            const bool rolling = s.game.state()["ballSpeed"].asNumber() > PassGameHandler::restSpeed;
            const float d = PassSession::ballNode()->getPosition().distance(target->getPosition());
            framesInRingsRolling += rolling && d <= PassGameHandler::targetRadii[0];
            framesLitRolling += rolling && lit;
        }
        EXPECT_EQ(s.status(), c.status);
        // Keeps the next check meaningful: a ball that missed the rings would light none of them
        // whatever the rule was.
        EXPECT_GT(framesInRingsRolling, 0);  // the ball did cross the rings
        EXPECT_EQ(framesLitRolling, 0);
        EXPECT_EQ(target->isRingLit(1), c.status == MiniGameHandlerStatusVictory);
        EXPECT_FALSE(target->isRingLit(0));
    }
}

TEST(PassGame, ABallThatTouchedAnOpponentLosesOnTheTargetUnlessABoostWasCollectedFirst) {
    // A boost makes up for one touched opponent. With one boost and one touch the pass counts,
    // while in the last case the crossed opponent uses the boost up and the one on the target
    // blocks the ball.
    const struct {
        const char* what;
        bool boost;    // the boost bonus lies on the way
        bool crosser;  // another opponent stands on the way before the target
        int status;
    } cases[] = {
        {"an opponent on the target", false, false, MiniGameHandlerStatusLose},
        {"a boost, then an opponent on the target", true, false, MiniGameHandlerStatusVictory},
        {"a boost, an opponent crossed, then one on the target", true, true, MiniGameHandlerStatusLose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassSession s;
        s.startPlaying();
        handler()->loadNextSceneLevel();  // the second level holds the boost and two opponents
        s.game.step(2);
        ASSERT_EQ(s.game.state()["level"].asNumber(), 1);
        const eng::Vec2 ball = PassSession::ballNode()->getPosition();
        const eng::Vec2 feet = PassSession::teammateNode()->getPosition();
        auto opponents = levelNodes<PassLevelOpponentEntity>();
        ASSERT_EQ(opponents.size(), 2u);
        // The guard's box starts just above the feet: the ball stops against it on the target.
        opponents[0]->setPositionFromOrigin(feet.x, feet.y + 26);
        // Either on the ball's line at height 130 or parked away from it.
        opponents[1]->setPositionFromOrigin(c.crosser ? onLine(ball, feet, 130) : eng::Vec2(300, 60));
        for (BonusEntity* b : levelNodes<BonusEntity>())
            if (b->getBonusType() == BonusTypeBoost)
                b->setPosition(c.boost ? onLine(ball, feet, 60) : eng::Vec2(180, 290));
        s.game.step(1);
        // Read after the nodes have been moved and a frame has passed, so the plan fits the
        // changed pitch.
        const PitchLayout p = readLayout(s.game);
        release(s, p, straightPass(p, feet));
        s.stepUntilResolved();
        const eng::Json st = s.game.state();
        EXPECT_EQ(st["status"].asNumber(), c.status);
        // Holds for all three cases, so a loss here comes from the touch and not from the
        // distance.
        EXPECT_LE(st["distance"].asNumber(), 40) << "the ball is on the target";
        EXPECT_EQ(st["ballBlocked"].asBool(), c.status == MiniGameHandlerStatusLose);
        // The sound belongs to the touch that blocks. It stays away when a boost takes the touch,
        // so even with two opponents touched it plays once.
        EXPECT_EQ(countEvents(s.events(), "sfx", "path", "sounds/intercettoAvversario.3gp"),
                  c.status == MiniGameHandlerStatusLose ? 1 : 0);
        // Every character stood still once the pass was decided.
        for (auto& character : handler()->getCharacters())
            EXPECT_TRUE(character->getCurrentAnimationName() == "idle" || character->getQueuedAnimationName() == "idle")
                << character->className() << " plays " << character->getCurrentAnimationName();
    }
}

TEST(PassGame, APointsBonusOfALostLevelIsForgottenByTheRetry) {
    PassSession s;
    s.startPlaying();
    const PitchLayout p = readLayout(s.game);
    // ASSERT, because the coin is read by index next.
    ASSERT_EQ(p.bonuses.size(), 1u);
    const BonusSpot coin = p.bonuses[0];
    ASSERT_EQ(coin.type, BonusTypePoints);
    // Through the coin, to a rest far from the teammate.
    const eng::Vec2 end = onLine(p.ball, coin.centre, coin.centre.y + 30);
    release(s, p, straightPass(p, end));
    s.stepUntilResolved();
    eng::Json st = s.game.state();
    ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusLose);
    // The bonus is held apart from the score and joins it on a win, so a lost level shows 1000
    // here and 0 in the score.
    EXPECT_EQ(st["bonusScore"].asNumber(), 1000);
    EXPECT_EQ(st["score"].asNumber(), 0);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", "sounds/bonus.3gp"), 1);
    EXPECT_TRUE(s.game.visibleNodes("BonusEntity").empty()) << "the coin burst and went";

    s.closeResult();
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(st["level"].asNumber(), 0);
    EXPECT_EQ(st["bonusScore"].asNumber(), 0);
    EXPECT_EQ(s.game.visibleNodes("BonusEntity").size(), 1u) << "the level is built again";
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1) << "a retry of the first level whistles once";

    const PitchLayout again = readLayout(s.game);
    // Goes straight to the feet, and the expected score shows that it collects no coin on the way.
    release(s, again, straightPass(again, again.feet));
    s.stepUntilResolved();
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory);
    // The points of the pass alone. Had the first try's bonus survived the retry, this would be
    // 2000.
    EXPECT_EQ(st["score"].asNumber(), 1000);
    EXPECT_EQ(st["lives"].asNumber(), 2);
}

TEST(PassGame, TheNextLevelIsBuiltWithTwoWhistlesAndNoTutorial) {
    PassSession s;
    s.startPlaying();
    playLevel(s);
    s.stepUntilResolved();
    ASSERT_EQ(s.status(), MiniGameHandlerStatusVictory);
    // Drops the whistle that opened the first level, so the two counted below belong to the next
    // one.
    s.events();
    s.closeResult();
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["level"].asNumber(), 1);
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 2);
    EXPECT_TRUE(s.game.visibleNodes("PassGameTutorialHandler").empty());
}

TEST(PassGame, TheWalkingOpponentHaltsUnderAPanelAndStopsWhenThePassIsDecided) {
    PassSession s;
    s.startPlaying();
    // Two calls lead from the first level to the third, where the walking opponent is. The frame
    // after them lets the level settle.
    handler()->loadNextSceneLevel();
    handler()->loadNextSceneLevel();
    s.game.step(1);
    auto walkers = levelNodes<PassLevelMovingOpponentEntity>();
    ASSERT_EQ(walkers.size(), 1u);
    PassLevelMovingOpponentEntity* walker = walkers[0];
    const float x0 = walker->getPositionX();
    s.game.step(30);
    // Thirty frames are half a second, so 30 points. A frame's walk is 1 point, so a tolerance of
    // 0.5 would notice a single frame too many or too few.
    EXPECT_NEAR(walker->getPositionX() - x0, 30, 0.5f) << "walks right at 60 points per second";
    EXPECT_EQ(walker->getCurrentAnimationName(), "walk-right");

    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPauseButton));
    s.game.step(1);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusTutorial);
    // Read after the frame in which the panel opened, so that frame's own step does not count as
    // movement under the panel.
    const float paused = walker->getPositionX();
    s.game.step(60);
    EXPECT_EQ(walker->getPositionX(), paused);
    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    s.game.step(10);
    EXPECT_NE(walker->getPositionX(), paused);

    const eng::Vec2 ball = s.ball();
    // A pass without power, the quickest way to a decided level.
    s.game.touch("began", ball.x, ball.y);
    s.game.touch("ended", ball.x, ball.y);
    s.stepUntilResolved();
    ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
    // Its direction is set to zero and not merely suspended, so the walker stays where it is while
    // the result is on show.
    EXPECT_EQ(walker->getDirection(), eng::Vec2(0, 0));
    const float stopped = walker->getPositionX();
    s.game.step(60);
    EXPECT_EQ(walker->getPositionX(), stopped);
}

TEST(PassGame, TheWalkingOpponentTurnsBackAtEachWall) {
    PassSession s;
    s.startPlaying();
    handler()->loadNextSceneLevel();
    handler()->loadNextSceneLevel();
    s.game.step(1);
    PassLevelMovingOpponentEntity* walker = levelNodes<PassLevelMovingOpponentEntity>().at(0);
    const PitchLayout p = readLayout(s.game);
    // A walker's position is the middle of its box, so it turns half a width before the wall, and
    // the expected extremes are moved in by that much.
    const float half = p.walker->box.size.width / 2;
    // lo and hi start beyond any position on the pitch, so the first frame replaces both.
    float lo = 1e9f, hi = -1e9f, lastDirection = walker->getDirection().x;
    int turns = 0;
    // Ten seconds at 60 points per second make 600 points of walking, enough for the four turns
    // asked for below.
    for (int f = 0; f < 10 * kFramesPerSec; ++f) {
        s.game.step(1);
        lo = std::min(lo, walker->getPositionX());
        hi = std::max(hi, walker->getPositionX());
        // A turn is a change of direction between two frames. Small steps past the wall are
        // covered by the tolerance of 2 points below.
        if (walker->getDirection().x != lastDirection) ++turns;
        lastDirection = walker->getDirection().x;
    }
    EXPECT_GE(turns, 4);
    EXPECT_NEAR(hi, p.rightWall - half, 2);
    EXPECT_NEAR(lo, p.leftWall + half, 2);
    EXPECT_TRUE(s.warnings().empty());
}

}  // namespace

namespace {

using namespace passtest;

// A null node gives false and is not looked into. Besides having the right parent, the node must
// be running, which a removed one is not.
bool nodeIsIn(const eng::Node* node, const eng::Node* parent) {
    return node && node->getParent() == parent && node->isRunning();
}

TEST(PassGame, AMissingLevelSheetSaysSoAndLeavesTheWayOut) {
    // Declared before the session, so it is destroyed after it and the damaged pack lasts as long
    // as the game that reads it.
    testsupport::DamagedPack pack("pass/passlevel.png", testsupport::DamagedPack::Damage::Deleted);
    PassSession s;
    // Set once the session exists and before the pass game opens, so the level looks for its sheet
    // in the damaged pack.
    eng::Director::getInstance()->getAssets().setRoot(pack.root);
    s.startFromMenu();
    eng::Json st = s.game.state();
    // With no sheet there are no pieces, and the state reports null for them instead of a
    // position.
    EXPECT_TRUE(st["ball"].isNull());
    EXPECT_TRUE(st["teammate"].isNull());
    bool said = false;
    const eng::Json nodes = s.game.tree();
    for (auto& n : nodes.items())
        said |= n["class"].asString() == "Label" && n["visible"].asBool() &&
                n["text"].asString() == PassGameHandler::kMissingLevelText;
    EXPECT_TRUE(said);
    int sheetWarnings = 0;
    for (const std::string& w : s.warnings()) sheetWarnings += w.find("pass/passlevel.png") != std::string::npos;
    // One warning for the whole level, not one for each piece that would have used the sheet.
    EXPECT_EQ(sheetWarnings, 1);

    // Play has nothing to touch; pause brings back the tutorial, whose exit leads to the menu.
    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    s.game.tap(240, 15);
    // A second of play after the tap: with no ball there is no pass to judge, so the status must
    // not move on.
    s.game.step(60);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPauseButton));
    s.game.step(1);
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPanelExit));
    s.game.step(1);
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kConfirmYes));
    // The confirmed exit fades out first, so the menu is looked for after the fade.
    s.game.step(kFadeFrames + 2);
    EXPECT_EQ(s.game.state()["scene"].asString(), "MainMenuScene");
}

TEST(PassGame, ARebuiltLevelKeepsNoPointerToTheOldOne) {
    PassSession s;
    s.startPlaying();
    for (int retry = 0; retry < 3; ++retry) {
        SCOPED_TRACE(retry);
        const eng::Vec2 ball = s.ball();
        s.game.touch("began", ball.x, ball.y);
        EXPECT_TRUE(s.arrow()["visible"].asBool()) << "the ball answers the finger with the arrow";
        s.game.touch("ended", ball.x, ball.y);
        s.stepUntilResolved();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
        s.closeResult();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
        // One of each piece, in the layer, and the handler reports and drives those.
        PassGameHandler* h = handler();
        const eng::Node* layer = h->getSceneLayer();
        eng::Sprite* ballNode = PassSession::ballNode();
        ASSERT_TRUE(nodeIsIn(ballNode, layer));
        // The state comes from the handler's pointer and ballNode from the scene. A handler that
        // still held the old ball would report another one here.
        EXPECT_EQ(s.ball(), ballNode->getPosition());
        const eng::Json st = s.game.state();
        const eng::Vec2 feet = PassSession::teammateNode()->getPosition();
        EXPECT_EQ(eng::Vec2(float(st["teammate"][0].asNumber()), float(st["teammate"][1].asNumber())), feet);
        EXPECT_EQ(PassSession::targetNode()->getTrackedNode(), ballNode);
        EXPECT_EQ(h->getCharacters().size(), 2u);  // the user's character and the opponent
        // Counts pieces by what they draw. A rebuild that left the old pieces in the layer would
        // bring these counts to 2.
        int arrows = 0, fills = 0, shadows = 0, scores = 0;
        const eng::Json nodes = s.game.tree();
        for (const auto& n : nodes.items()) {
            arrows += rectOf(n) == std::vector<int>({1658, 222, 222, 473});
            // The bar's height follows the power, so just the origin of its region is compared.
            // The size is checked before indexing, because a node may have no region.
            fills += n["texture"].asString() == "pass/passlevel.png" && rectOf(n).size() == 4 && rectOf(n)[0] == 1623 &&
                     rectOf(n)[1] == 1525;
            shadows += rectOf(n) == std::vector<int>({1703, 1416, 145, 30});
            // The lost tries score nothing, so the label still reads five zeros.
            scores += n["class"].asString() == "Label" && n["text"].asString() == "00000";
        }
        EXPECT_EQ(arrows, 1);
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(shadows, 1);
        EXPECT_EQ(scores, 1);
    }
    // A rebuild while a kick is pending drops the kick with the old ball.
    const PitchLayout p = readLayout(s.game);
    release(s, p, straightPass(p, p.feet));
    // Ten frames are fewer than the 36 before the kick, so the kick is still waiting when the
    // level is rebuilt.
    s.game.step(10);
    handler()->loadSceneLevel();
    // Far past the moment the pending kick was due, so one that survived the rebuild would have
    // moved the new ball by now.
    s.game.step(2 * kFramesPerSec);
    EXPECT_FALSE(s.game.state()["ballKicked"].asBool());
    EXPECT_EQ(s.ball(), p.ball);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
}

}  // namespace
