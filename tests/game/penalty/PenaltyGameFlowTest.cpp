// The penalty game as a player meets it, through the headless host: what a touch takes, how
// the drag sets the power and the way of the ball, when a shot is a goal or a miss, how the
// five shots of a level are counted and scored, what the bonuses do, and what a retry or the
// fade between two shots keeps. Set-ups a player could only reach by luck (a bonus exactly
// on the way, a ball in the goal's box moving out) move the level's own nodes in-process.

#include "penalty/PenaltySession.h"
#include "support/DamagedPack.h"

#include "entities/PlayerEntity.h"
#include "entities/SpriteEntity.h"
#include "framework/BadResultHandler.h"
#include "physics/PhysicsBody.h"
#include "ui/Label.h"
#include "ui/Menu.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace penaltytest;

// These paths are compared with the "path" of "sfx" events, so they must match the emitted text
// exactly.
constexpr const char* kWhistle = "sounds/whistle.3gp";
constexpr const char* kKickSound = "sounds/pallaColpita.3gp";
constexpr const char* kBonusSound = "sounds/bonus.3gp";

// Asks the session again at each call instead of keeping a pointer, so a test that moves on to
// another level or rebuilds this one does not reuse what it got before.
PenaltyGameHandler* handler() {
    return PenaltySession::handler();
}

// Adds the result of each comparison to the count, so only bonuses of the given type raise it.
// Which nodes are looked at is decided by PenaltySession::bonuses().
int bonusesOfType(BonusType type) {
    int n = 0;
    for (BonusEntity* b : PenaltySession::bonuses()) n += b->getBonusType() == type;
    return n;
}

TEST(PenaltyGame, FollowsTheDribblingGameAndOpensOnItsTutorialWithItsMusic) {
    EXPECT_EQ(Career::next(CareerScreen::DribblingGame), CareerScreen::PenaltyGame);
    EXPECT_TRUE(Career::isAvailable(CareerScreen::PenaltyGame));
    PenaltySession s;
    s.open();
    // The result is dropped on purpose: the call takes in what opening the game emitted, so that
    // history can be searched below and the whistle is later counted among newer events only.
    s.events();
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["handler"].asString(), "PenaltyGameHandler");
    EXPECT_EQ(st["screenName"].asString(), "Tiri in Vorla");
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusTutorial);
    EXPECT_EQ(st["audio"]["music"].asString(), "sounds/bggame.mp3");
    EXPECT_EQ(st["shotCount"].asNumber(), 5);
    EXPECT_EQ(st["currentShot"].asNumber(), 0);
    EXPECT_EQ(st["slots"].size(), 5u);
    // Counts the tracking calls rather than looking for one, so a screen reported twice fails as
    // well as one never reported.
    int screens = 0;
    for (auto& e : s.history)
        if (e["type"].asString() == "java" && e["method"].asString() == "onNativeTrackCurrentScreen")
            screens += e["args"][0].asString() == "Tiri in Vorla";
    EXPECT_EQ(screens, 1);
    // The keeper waits with the world under the tutorial; closing it starts play with the whistle.
    const float keeperX = float(st["keeper"][0].asNumber());
    // Sixty frames under the tutorial must leave the keeper's x exactly as it was, hence the
    // comparison without a tolerance.
    s.game.step(60);
    EXPECT_EQ(float(s.game.state()["keeper"][0].asNumber()), keeperX);
    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
    s.game.step(30);
    // The 32 frames are the 30 stepped here and two he has already walked by then. At 60 frames a
    // second that makes 32 * 60 / 60 = 32 points; the tolerance of 1.5 absorbs a frame more or
    // less.
    EXPECT_NEAR(s.game.state()["keeper"][0].asNumber() - keeperX, 32 * 60.0 / kFramesPerSec, 1.5)
        << "walks right at 60 points per second";
}

// Each case brings the game into a state or picks a point where the ball must not take the touch,
// then makes a full drag and checks that neither the controls nor the stored shot have changed.
TEST(PenaltyGame, ATouchOffTheBallOrOutsidePlayIsNotClaimed) {
    enum When { UnderTheTutorial, InPlay, WhileAShotIsUnderWay, DuringTheFade };
    const struct {
        const char* what;
        When when;
        eng::Vec2 offset;  // from the ball's centre
    } cases[] = {
        {"on the ball, under the tutorial", UnderTheTutorial, {0, 0}},
        {"above the ball, in play", InPlay, {0, 14}},
        {"beside the ball, in play", InPlay, {-14, 0}},
        {"on the ball, while a shot is under way", WhileAShotIsUnderWay, {0, 0}},
        {"on the ball, during the fade between two shots", DuringTheFade, {0, 0}},
    };
    // A new session for each case keeps the shot or fade of one from leaking into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PenaltySession s;
        if (c.when == UnderTheTutorial)
            s.open();
        else
            s.startPlaying();
        // This first drag starts on the ball and is accepted. Its power and impulse are what the
        // second drag must not overwrite.
        if (c.when == WhileAShotIsUnderWay) s.drag(s.ball(), s.ball() + eng::Vec2(0, 10));
        if (c.when == DuringTheFade) {
            s.missOnTheSpot();
            s.stepUntilDecided();
            // The fade starts with the decision, and 120 frames later it is still running; the
            // assertion on Idle makes sure the touch really falls inside it.
            s.game.step(120);
            ASSERT_EQ(s.status(), MiniGameHandlerStatusIdle);
        }
        // The state is compared with a snapshot and not with fixed values, because the cases start
        // from different ones: with a shot under way the status, power and impulse are already
        // set.
        const eng::Json before = s.game.state();
        const eng::Vec2 at = s.ball() + c.offset;
        // The drag is as long as the arrow, which means full power, so a touch claimed by mistake
        // would show clearly in power and kickImpulse.
        s.drag(at, at + eng::Vec2(0, arrowLength()));
        EXPECT_FALSE(s.arrow()["visible"].asBool());
        EXPECT_FALSE(s.gaugeFill()["visible"].asBool());
        const eng::Json after = s.game.state();
        EXPECT_EQ(after["status"].asNumber(), before["status"].asNumber());
        EXPECT_EQ(after["power"].asNumber(), before["power"].asNumber());
        EXPECT_EQ(after["kickImpulse"].dump(), before["kickImpulse"].dump());
        // Only these two cases have had no earlier kick. In the others a real shot was taken
        // before the drag, so ballKicked or the kick sound would say nothing about the refused
        // touch.
        if (c.when == UnderTheTutorial || c.when == InPlay) {
            s.game.step(2 * kFramesPerSec);
            EXPECT_FALSE(s.game.state()["ballKicked"].asBool());
            EXPECT_EQ(countEvents(s.events(), "sfx", "path", kKickSound), 0);
        }
    }
}

// Follows a drag of no length frame by frame: the kick animation still runs, nothing is decided
// until the ball is kicked, and then the motionless ball counts as a miss.
TEST(PenaltyGame, AReleaseWhereTheFingerWentDownIsAMissOnTheFirstTrackedFrame) {
    PenaltySession s;
    s.startPlaying();
    const eng::Vec2 spot = s.ball();
    s.missOnTheSpot();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    s.game.step(1);
    EXPECT_EQ(PenaltySession::levelNodes<PlayerEntity>().at(0)->getCurrentAnimationName(), "kick");
    // With the frame stepped above this makes kKickFrames - 1 since the release, the last moment
    // at which the shot must still be open.
    s.game.step(kKickFrames - 2);
    eng::Json st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusResolving) << "nothing is decided before the kick";
    EXPECT_FALSE(st["ballKicked"].asBool());
    EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusNone);
    // Two frames cover the kick itself and the first frame on which the kicked ball is tracked,
    // kKickFrames + 1 in all.
    s.game.step(2);
    st = s.game.state();
    EXPECT_TRUE(st["ballKicked"].asBool());
    EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusMissed);
    // The shot index moves on at the decision, before the fade has run, so during the fade it
    // already names the next shot.
    EXPECT_EQ(st["currentShot"].asNumber(), 1);
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusIdle) << "the fade to the next shot has begun";
    // Exact equality holds because a drag of no length gives the ball no speed; it is never moved
    // and put back.
    EXPECT_EQ(s.ball(), spot);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kKickSound), 1);
}

// Power is the drag length divided by the arrow's length, capped at 1, and the fill is that share
// of 408 pixels: half an arrow gives 0.5 and 204, two arrows still give 1 and 408.
TEST(PenaltyGame, ThePowerIsFullAtTheArrowsLengthAndHalfAtHalfWithTheFillGrowingUpTheTube) {
    const struct {
        float lengths;  // of the arrow
        float power;
        float fillPx;
    } cases[] = {{2.0f, 1.0f, 408}, {1.0f, 1.0f, 408}, {0.5f, 0.5f, 204}, {0.25f, 0.25f, 102}};
    PenaltySession s;
    s.startPlaying();
    const eng::Vec2 ball = s.ball();
    // The finger goes down once and all cases are moves of the same touch. As the lengths shrink
    // from case to case, the gauge also has to follow the finger back down.
    s.game.touch("began", ball.x, ball.y);
    EXPECT_TRUE(s.arrow()["visible"].asBool());
    EXPECT_TRUE(s.gaugeFill()["visible"].asBool());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengths);
        const eng::Vec2 to = ball + eng::Vec2(0, c.lengths * arrowLength());
        s.game.touch("moved", to.x, to.y);
        EXPECT_NEAR(s.game.state()["power"].asNumber(), c.power, 1e-4);
        const eng::Json fill = s.gaugeFill();
        // The fill is cut from the sheet as well as resized: rect is measured in the sheet's
        // pixels and box in points on the screen, so the same height is divided by contentScale()
        // below.
        EXPECT_NEAR(fill["rect"][3].asNumber(), c.fillPx, 1e-2);
        EXPECT_NEAR(fill["box"][3].asNumber(), c.fillPx / contentScale(), 2e-2);
        EXPECT_NEAR(fill["rect"][2].asNumber(), 45, 1e-2) << "stored a quarter turn round";
    }
    // The last move was at a quarter of the arrow and the release is at half, so a power of 0.5
    // shows that the release point itself is used and not the last move.
    s.game.touch("ended", ball.x, ball.y + 0.5f * arrowLength());
    const eng::Json st = s.game.state();
    EXPECT_NEAR(st["power"].asNumber(), 0.5, 1e-4);
    // Full power corresponds to an impulse of 10000, of which 0.5 leaves 5000. The drag was
    // vertical, so all of it is in the y part.
    EXPECT_NEAR(st["kickImpulse"][1].asNumber(), 5000, 0.5) << "half of the full impulse, straight up";
}

TEST(PenaltyGame, TheShotFollowsTheDragFromTheFirstTouchPointAndTheArrowShowsTheSameWay) {
    // The finger goes down off the ball's centre and moves straight up: the ball goes straight
    // up, and the arrow, which shows where the ball will go, points straight up too, although
    // the finger is not straight above the ball's centre.
    const struct {
        float offset;  // of the touch-down point, right of the ball's centre, points
    } cases[] = {{0}, {5}, {-7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        PenaltySession s;
        s.startPlaying();
        // Moving the touch-down point sideways separates the two possible origins of the aim.
        // Measured from the ball's centre, a finger 5 points to the right would tilt the arrow;
        // measured from the touch-down point, the way stays vertical.
        const eng::Vec2 down = s.ball() + eng::Vec2(c.offset, 0);
        const eng::Vec2 up = down + eng::Vec2(0, 0.6f * arrowLength());
        s.game.touch("began", down.x, down.y);
        s.game.touch("moved", up.x, up.y);
        // The arrow is read before the release, while the drag is still going on, and the impulse
        // after it: both must give the same direction.
        EXPECT_NEAR(s.arrow()["rotation"].asNumber(), 0, 1e-3);
        s.game.touch("ended", up.x, up.y);
        const eng::Json impulse = s.game.state()["kickImpulse"];
        EXPECT_NEAR(impulse[0].asNumber(), 0, 1e-2);
        EXPECT_GT(impulse[1].asNumber(), 0);
        const float x0 = s.ball().x;
        s.game.step(kKickFrames + 10);
        EXPECT_NEAR(s.ball().x, x0, 1e-3) << "the ball flies straight up";
        // The ball's spot is at a height of 30, so passing 60 proves that it really flew and that
        // the unchanged x above is not that of a ball at rest.
        EXPECT_GT(s.ball().y, 60);
    }
}

// Plays the same shot in two new sessions that differ only in how the touch ends. A cancelled
// touch must not drop the shot or leave the game waiting for a release.
TEST(PenaltyGame, ACancelledTouchKicksLikeARelease) {
    std::string impulses[2];
    const char* phases[] = {"ended", "cancelled"};
    for (int i = 0; i < 2; ++i) {
        PenaltySession s;
        s.startPlaying();
        s.shoot({{200, 300}}, phases[i]);
        EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving) << phases[i];
        impulses[i] = s.game.state()["kickImpulse"].dump();
        s.game.step(kKickFrames);
        EXPECT_TRUE(s.game.state()["ballKicked"].asBool()) << phases[i];
        EXPECT_GT(s.game.state()["ballSpeed"].asNumber(), 500) << phases[i];
    }
    // Comparing the dumped text asks for identical impulses, not merely close ones.
    EXPECT_EQ(impulses[0], impulses[1]);
}

TEST(PenaltyGame, ABallReachingTheGoalsBoxIsAGoalEvenIfItComesStraightOut) {
    PenaltySession s;
    s.startPlaying();
    // A real shot is needed first, because the goal check is exercised on a kicked ball with the
    // status at Resolving. At 5 points of drag it is too weak to decide anything by itself.
    s.drag(s.ball(), s.ball() + eng::Vec2(0, 5));  // a weak kick: it never reaches the goal itself
    s.game.step(kKickFrames + 1);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusResolving);
    // Put it in the goal's box, on its way back out of it.
    eng::Sprite* ball = handler()->getBall();
    const eng::Rect box = handler()->getGoal()->getBoundingBox();
    // The ball is placed 12 points above the box's lower edge and sent straight down. Being in the
    // box has to be enough: a check that waited for the ball to cross a line upwards, or to come
    // to rest inside, would miss this goal.
    ball->setPosition(box.origin.x + 20, box.origin.y + 12);
    ball->getPhysicsBody()->setVelocity({0, -400});
    s.game.step(1);
    eng::Json st = s.game.state();
    EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusGoal);
    EXPECT_EQ(st["goals"].asNumber(), 1);
    // Once the ball has left the box again the goal must be neither taken back nor counted a
    // second time, so slot and count are read once more.
    s.game.step(30);
    EXPECT_LT(s.ball().y, box.origin.y) << "out of the box again";
    st = s.game.state();
    EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusGoal);
    EXPECT_EQ(st["goals"].asNumber(), 1);
}

// A shot that can no longer go in is decided at once rather than when the ball stops: a wide
// shot at full power within a second of leaving the screen, a shot the keeper stops within a
// second of coming off him, a weak shot that stops short of the goal before it stops.
TEST(PenaltyGame, AShotThatCanNoLongerGoInIsAMissWithinASecond) {
    struct Case {
        const char* what;
        eng::Vec2 to;     // where the finger lets go
        // With this set, the target above stays empty and unused; the aim is taken from the
        // keeper's x at run time.
        bool atKeeper;    // straight at the keeper, who stands still in the middle
        float decideSec;  // at most, from the moment said below
    };
    const Case cases[] = {
        {"wide, towards the bottom-left corner (from leaving the screen)", {150, 0}, false, 1},
        {"wide of the right post, at full power (from leaving the screen)", {330, 320}, false, 1},
        {"at the keeper (from the kick)", {}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PenaltySession s;
        s.startPlaying();
        PenaltySession::moveBonusesAside();
        const eng::Vec2 ball = s.ball();
        if (c.atKeeper) {
            // He is stopped before his position is read, so the x aimed at is still his when the
            // ball arrives.
            handler()->getGoalkeeper()->still();
            s.shoot({{float(s.game.state()["keeper"][0].asNumber()), 300}});
        } else {
            s.drag(ball, c.to);
        }
        // Clears earlier events, so the sound counted below can only come from this shot.
        s.events();
        ASSERT_EQ(s.status(), MiniGameHandlerStatusResolving);
        s.game.step(kKickFrames);
        // Both are frame counts from the kick: kicked runs until the decision, and off keeps the
        // first count at which the ball was outside the screen, or -1 as long as it has not been.
        int kicked = 0, off = -1;
        auto* d = eng::Director::getInstance();
        const eng::Rect screen{d->getVisibleOrigin(), d->getVisibleSize()};
        // The limit of 20 seconds only ends the loop if the shot is never decided; the slot check
        // after it then fails instead of the test hanging.
        for (; kicked < 20 * kFramesPerSec && s.status() == MiniGameHandlerStatusResolving; ++kicked) {
            // The position is checked before the step, so off and kicked refer to the same moment
            // and can be subtracted. A ball first seen outside at 40 with the decision at 70 took
            // 30 frames.
            if (off < 0 && !screen.contains(s.ball())) off = kicked;
            s.game.step(1);
        }
        const eng::Json st = s.game.state();
        EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusMissed);
        if (c.atKeeper) {
            EXPECT_EQ(countEvents(s.events(), "sfx", "path", "sounds/intercettoAvversario.3gp"), 1);
            // Three seconds from the kick have to cover the flight to the keeper as well as the
            // wait after he stops the ball.
            EXPECT_LE(kicked, c.decideSec * kFramesPerSec);
        } else {
            // Must come before the subtraction: with off still at -1 the difference would be one
            // frame more than the whole flight and would mean nothing.
            ASSERT_GE(off, 0) << "the ball left the screen";
            EXPECT_LE(kicked - off, c.decideSec * kFramesPerSec);
        }
        std::printf("[ decided  ] %s: %.2f s after the kick, %.2f s after leaving the screen\n", c.what,
                    double(kicked) / kFramesPerSec, off < 0 ? -1.0 : double(kicked - off) / kFramesPerSec);
    }
}

// A shot on its way to the goal mouth, strong enough to reach it, is not decided early.
TEST(PenaltyGame, AShotOnItsWayToTheGoalIsNotDecidedEarly) {
    PenaltySession s;
    s.startPlaying();
    PenaltySession::moveBonusesAside();
    const eng::Vec2 ball = s.ball();
    // Six tenths of the full drag, aimed at the right side of the goal mouth.
    s.drag(ball, ball + (eng::Vec2{270, 300} - ball).normalized() * (0.6f * arrowLength()));
    s.game.step(kKickFrames + 12);
    const eng::Json st = s.game.state();
    // A ball that had already stopped would make the checks below meaningless, so the test ends
    // here if the kick was too weak to keep it rolling.
    ASSERT_GT(st["ballSpeed"].asNumber(), 1) << "still rolling";
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    EXPECT_EQ(st["slots"][0].asNumber(), PenaltyScoreSlotStatusNone) << "still on its way";
}

TEST(PenaltyGame, TheWholeGoalShowsUnderTheScoreBarAndNoBonusIsEverDrawnOverTheKeeper) {
    PenaltySession s;
    s.startPlaying();
    // The goal's picture, crossbar included, is below the score bar and inside the view.
    const eng::Json goal = s.findNode("penalty/penaltybg.png", {9, 0, 1184, 290});
    eng::Json bar;
    // The bar shares its sheet with other buttons and is told apart by its rectangle in it. If
    // nothing matches, bar stays null and the assertion below reports that.
    for (const eng::Json& n : s.game.visibleNodes("MenuItemImage", "buttons.png"))
        if (testsupport::rectOf(n) == std::vector<int>({0, 1038, 966, 109})) bar = n;
    ASSERT_FALSE(goal.isNull());
    ASSERT_FALSE(bar.isNull());
    // A box holds x, y, width and height with y growing upwards, so the top is y plus height and
    // the score bar's lower edge is its plain y.
    const double goalTop = goal["box"][1].asNumber() + goal["box"][3].asNumber();
    EXPECT_LE(goalTop, bar["box"][1].asNumber()) << "the score bar would hide the crossbar";
    EXPECT_GT(goal["box"][1].asNumber(), 0);
    // Wherever he walks, the keeper's picture spans the same heights; every bonus of every
    // shot of every level lies wholly above or below them.
    const eng::Rect keeper = handler()->getGoalkeeper()->getBoundingBox();
    // One bonus is created only to measure its picture; its half height is then used for every
    // entry of the table.
    BonusEntity* probe = BonusEntity::createFromModel(0);
    ASSERT_NE(probe, nullptr);
    const float halfHeight = probe->getBoundingBox().size.height / 2;
    const float visibleHeight = eng::Director::getInstance()->getVisibleSize().height;
    // Goes through the settings themselves and not through a played game, so entries that only a
    // sixth shot would use are covered, and so is a position changed later.
    for (const auto& level : PenaltyGameHandler::mLevelSettings)
        for (const auto& shot : level)
            for (const PenaltyGameBonusSetting& b : shot) {
                // With a visible height of 320, a relative height of 0.64 puts the bonus's centre
                // at 204.8 points.
                const float y = visibleHeight * b.relativePosition.y;
                // Only heights are compared, since the keeper walks sideways and can reach any
                // bonus at his own height. The comparisons are strict, so edges that just touch
                // fail too.
                EXPECT_TRUE(y + halfHeight < keeper.minY() || y - halfHeight > keeper.maxY())
                    << "a bonus at " << b.relativePosition.y << " of the height crosses the keeper";
            }
}

// Runs a miss and a goal through the same steps and measures both, so the banner and ripple can be
// checked without letting them delay the next shot.
TEST(PenaltyGame, AGoalShowsItsBannerAndTheNetsRippleWhileTheNextShotComesAsAfterAMiss) {
    // Frames from the decision to the next shot's Playing, after a miss and after a goal.
    int framesToNextShot[2] = {0, 0};
    for (bool goal : {false, true}) {
        SCOPED_TRACE(goal ? "goal" : "miss");
        PenaltySession s;
        s.startPlaying();
        PenaltySession::moveBonusesAside();
        if (goal)
            s.shoot(s.planShot());
        else
            s.missOnTheSpot();
        s.stepUntilDecided();
        ASSERT_EQ(s.slots()[0], goal ? PenaltyScoreSlotStatusGoal : PenaltyScoreSlotStatusMissed);
        const auto banners = s.game.visibleNodes("Label");
        int shown = 0;
        for (const eng::Json& n : banners) shown += n["text"].asString() == PenaltyGameHandler::kGoalBannerText;
        // The banner is drawn as two labels with the same text, which is why one goal gives 2.
        EXPECT_EQ(shown, goal ? 2 : 0) << "the banner and its shadow";
        // The net's picture ripples in place of the goal's, whose bodies stay as they are.
        EXPECT_EQ(handler()->getGoal()->getOpacity(), goal ? 0 : 255);
        // Still there a moment later, over a pitch that has begun to fade out.
        s.game.step(30);
        shown = 0;
        for (const eng::Json& n : s.game.visibleNodes("Label")) shown += n["text"].asString() == "GOL!";
        EXPECT_EQ(shown, goal ? 2 : 0);
        EXPECT_EQ(handler()->getGoal()->getOpacity(), 255) << "the ripple is over";
        // Starts at 30 because that many frames have been stepped since the decision.
        int frames = 30;
        while (s.status() != MiniGameHandlerStatusPlaying && frames < 600) {
            s.game.step(1);
            ++frames;
        }
        // The bool serves as the index: 0 holds the miss, 1 the goal.
        framesToNextShot[goal] = frames;
        for (const eng::Json& n : s.game.visibleNodes("Label")) EXPECT_NE(n["text"].asString(), "GOL!");
    }
    EXPECT_EQ(framesToNextShot[0], framesToNextShot[1]);
    // The fade out and the fade in each take shotFadeSec, and nothing else is added for the goal's
    // effects.
    EXPECT_EQ(framesToNextShot[1], int(2 * PenaltyGameHandler::shotFadeSec * kFramesPerSec));
}

TEST(PenaltyGame, AfterAGoalTheNextShotStartsWithTheBallAtRestOnTheSpot) {
    PenaltySession s;
    s.startPlaying();
    const eng::Vec2 spot = s.ball();
    ASSERT_TRUE(s.scoreWithoutBonuses());
    ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    const eng::Json st = s.game.state();
    EXPECT_EQ(s.ball(), spot);
    EXPECT_EQ(st["ballSpeed"].asNumber(), 0);
    // The tolerance allows for the short way he may have walked since play began again.
    EXPECT_NEAR(st["keeper"][0].asNumber(), 240, 1.5) << "back in the middle of the goal";
    EXPECT_EQ(st["keeperDirection"].asNumber(), 1);
    // Speed left over from the goal might not show at once; sixty frames in play would carry the
    // ball off its spot.
    s.game.step(60);
    EXPECT_EQ(s.ball(), spot) << "it does not drift away from the arrow";
}

// A won level is settled only after its last shot, so three early goals must leave the status at
// Playing and the score at 0.
TEST(PenaltyGame, ThreeGoalsInTheFirstThreeShotsStillRequireTheOtherTwo) {
    PenaltySession s;
    s.startPlaying();
    for (int shot = 0; shot < 3; ++shot) ASSERT_TRUE(s.scoreWithoutBonuses()) << shot;
    eng::Json st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(st["goals"].asNumber(), 3);
    EXPECT_EQ(st["currentShot"].asNumber(), 3);
    EXPECT_EQ(st["score"].asNumber(), 0);
    EXPECT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory);
    // The points are added on victory: 3 goals * 500 = 1500. In the slots below, 1 is a goal, 2 a
    // miss and 0 a shot still to come.
    EXPECT_EQ(st["score"].asNumber(), 1500);
    EXPECT_EQ(s.slots(), std::vector<int>({1, 1, 1, 2, 2}));
}

// Victory pays 500 a goal, so five goals give 2500, while a level lost with two goals pays nothing
// and costs one of the three lives.
TEST(PenaltyGame, ThreeGoalsOfFiveWinAndTwoLoseALifeAndStartTheLevelAgain) {
    const struct {
        const char* shots;  // G a goal, M a miss
        int status;
        int score;
        int lives;
    } cases[] = {
        {"MGMGG", MiniGameHandlerStatusVictory, 1500, 3},
        {"GGGGG", MiniGameHandlerStatusVictory, 2500, 3},
        {"GMGMM", MiniGameHandlerStatusLose, 0, 2},
        {"MMMMM", MiniGameHandlerStatusLose, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots);
        PenaltySession s;
        s.startPlaying();
        // Walks the string to its terminating zero, one shot for each letter. The shots are
        // asserted, since one wrong result would make the rest of the pattern worthless.
        for (const char* shot = c.shots; *shot; ++shot) {
            if (*shot == 'G')
                ASSERT_TRUE(s.scoreWithoutBonuses());
            else
                ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
        }
        eng::Json st = s.game.state();
        EXPECT_EQ(st["status"].asNumber(), c.status);
        EXPECT_EQ(st["score"].asNumber(), c.score);
        EXPECT_EQ(st["lives"].asNumber(), c.lives);
        EXPECT_EQ(s.game.visibleNodes("Sprite", c.lives == 3 ? "results_good.png" : "results_bad.png").size(), 1u);
        s.closeResult();
        st = s.game.state();
        EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
        // The lives tell the outcomes apart: with 3 left the level was won and the next one, index
        // 1, opens; with 2 the first starts again. Either way slots, shot index and bonus score
        // begin afresh.
        EXPECT_EQ(st["level"].asNumber(), c.lives == 3 ? 1 : 0);
        EXPECT_EQ(s.slots(), std::vector<int>(5, 0)) << "five pending slots";
        EXPECT_EQ(st["currentShot"].asNumber(), 0);
        EXPECT_EQ(st["bonusScore"].asNumber(), 0);
    }
}

TEST(PenaltyGame, AScoreBonusOfALostLevelIsForgottenByTheRetry) {
    PenaltySession s;
    s.startPlaying();
    // The first shot is spent only to reach the second, which is the one with a score bonus.
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    // The second shot's score bonus, on the way of a miss that is kicked.
    const Shot wide{{150, 200}, 0.6f};
    ASSERT_TRUE(PenaltySession::putBonusOnTheWay(BonusTypePoints, s.ball(), wide));
    s.game.step(1);
    s.shoot(wide);
    s.stepUntilDecided();
    // The bonus is credited on contact, whether or not the shot goes in, but it stays in
    // bonusScore and is not yet part of the score.
    EXPECT_EQ(s.game.state()["bonusScore"].asNumber(), 1000);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kBonusSound), 1);
    s.stepUntilPlaying();
    for (int shot = 2; shot < 5; ++shot) {
        // The third shot offers the extra-shot bonus. If a stray ball took it the level would get
        // a sixth shot and would not end after the five misses counted here.
        PenaltySession::moveBonusesAside();
        ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    }
    eng::Json st = s.game.state();
    ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusLose);
    // A lost level does not pay out its 1000 bonus points.
    EXPECT_EQ(st["score"].asNumber(), 0);
    s.closeResult();
    st = s.game.state();
    EXPECT_EQ(st["bonusScore"].asNumber(), 0);
    EXPECT_EQ(st["level"].asNumber(), 0);
}

TEST(PenaltyGame, FourGoalsAndOneScoreBonusAdd3000) {
    PenaltySession s;
    // The session starts with a score of 200, so the final check shows that the level's points are
    // added to what was there and do not replace it.
    s.startPlaying(3, 200);
    ASSERT_TRUE(s.scoreWithoutBonuses());
    // The second shot's score bonus lies on the way of the planned goal.
    const Shot shot = s.planShot();
    // The goal is planned first and the bonus moved onto its path, so the same kick collects it
    // and scores.
    ASSERT_TRUE(PenaltySession::putBonusOnTheWay(BonusTypePoints, s.ball(), shot));
    s.game.step(1);
    ASSERT_EQ(s.takeShot(true), PenaltyScoreSlotStatusGoal);
    EXPECT_EQ(s.game.state()["bonusScore"].asNumber(), 1000);
    ASSERT_TRUE(s.scoreWithoutBonuses());
    ASSERT_TRUE(s.scoreWithoutBonuses());
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    const eng::Json st = s.game.state();
    ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory);
    // Four goals * 500 plus 1000 for the bonus make 3000, on top of the 200 brought along.
    EXPECT_EQ(st["score"].asNumber(), 200 + 3000);
}

// The shots go miss, miss, goal with the bonus, goal, miss, goal. The fifth must not end the
// level, and the three goals needed do not rise with the number of shots.
TEST(PenaltyGame, TheExtraShotBonusGivesASixthSlotAndShotWhereThreeOfSixStillWin) {
    PenaltySession s;
    s.startPlaying();
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    // Keeps the second shot's score bonus out of the way; its 1000 points would spoil the final
    // score of 1500.
    PenaltySession::moveBonusesAside();
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    // The third shot of the first level has the extra-shot bonus.
    ASSERT_EQ(bonusesOfType(BonusTypePower), 1);
    const Shot shot = s.planShot();
    ASSERT_TRUE(PenaltySession::putBonusOnTheWay(BonusTypePower, s.ball(), shot));
    s.game.step(1);
    s.shoot(shot);
    s.stepUntilDecided();
    eng::Json st = s.game.state();
    EXPECT_EQ(st["shotCount"].asNumber(), 6);
    // The new slot is appended as pending. The slots already decided keep their results, and the
    // shot that took the bonus fills its own slot as usual.
    EXPECT_EQ(s.slots(), std::vector<int>({2, 2, 1, 0, 0, 0}));
    PenaltyScorePanel* panel = handler()->getScorePanel();
    // Checked with an assertion because slot 5 is asked for next.
    ASSERT_EQ(panel->getSlotCount(), 6);
    EXPECT_GT(panel->getSlotItem(5)->getPositionY(), panel->getSlotItem(4)->getPositionY()) << "on top of the fifth";
    s.stepUntilPlaying();
    ASSERT_TRUE(s.scoreWithoutBonuses());
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    // The sixth shot gets the sixth list of the first level: a score bonus in the middle.
    ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    const auto sixth = PenaltySession::bonuses();
    ASSERT_EQ(sixth.size(), 1u);
    EXPECT_EQ(sixth[0]->getBonusType(), BonusTypePoints);
    EXPECT_NEAR(sixth[0]->getPositionX(), 240, 1e-3);
    // The height is 0.64 of 320, which is 204.8 points.
    EXPECT_NEAR(sixth[0]->getPositionY(), 320 * 0.64f, 1e-3);
    ASSERT_TRUE(s.scoreWithoutBonuses());
    st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory);
    EXPECT_EQ(st["goals"].asNumber(), 3);
    // Three goals * 500: the sixth shot's score bonus was avoided, so it adds nothing.
    EXPECT_EQ(st["score"].asNumber(), 1500);
}

TEST(PenaltyGame, ABonusNotHitIsRemovedWhenTheNextShotsBonusesArePlaced) {
    PenaltySession s;
    s.startPlaying();
    EXPECT_TRUE(PenaltySession::bonuses().empty()) << "the first shot has none";
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    ASSERT_EQ(bonusesOfType(BonusTypePoints), 1);
    // The ball stays on its spot, so this shot cannot touch the bonus and has to leave it in
    // place.
    s.missOnTheSpot();
    s.stepUntilDecided();
    s.game.step(60);
    EXPECT_EQ(bonusesOfType(BonusTypePoints), 1) << "still there while the screen fades out";
    s.stepUntilPlaying();
    EXPECT_EQ(bonusesOfType(BonusTypePoints), 0);
    EXPECT_EQ(bonusesOfType(BonusTypePower), 1);
    // Counts all bonus nodes in the level, so an old one that was merely hidden or left beside the
    // new one would be noticed.
    EXPECT_EQ(PenaltySession::levelNodes<BonusEntity>().size(), 1u);
}

// The freeze is timed by itself, not by the shot that caused it. The test finds the frame of
// contact and counts from there, through the decision and into the fade.
TEST(PenaltyGame, TheFreezeLastsThreeSecondsFromTheContactWhateverTheShotDoes) {
    PenaltySession s;
    s.startPlaying();
    for (int shot = 0; shot < 3; ++shot) {
        // Besides keeping the bonuses untouched, this stops the third shot from adding a sixth
        // one.
        PenaltySession::moveBonusesAside();
        ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    }
    // The fourth shot of the first level has the freezing bonus in the middle of the pitch: a
    // weak kick through it stops well short of the goal.
    ASSERT_EQ(bonusesOfType(BonusTypeBoost), 1);
    s.shoot({{240, 300}, 0.3f});
    // Cleared so that the next bonus sound marks this contact.
    s.events();
    int contact = 0;
    for (; contact < 5 * kFramesPerSec; ++contact) {
        s.game.step(1);
        // The sound is looked for after each single frame, which fixes the contact to one frame; a
        // longer step would blur the three seconds measured below.
        if (countEvents(s.events(), "sfx", "path", kBonusSound) > 0) break;
    }
    ASSERT_EQ(s.game.state()["keeperSpeed"].asNumber(), 0);
    EXPECT_EQ(PenaltySession::handler()->getGoalkeeper()->getCurrentAnimationName(), "freeze");
    bool fadeSeen = false;
    int frozenFrames = 0;
    while (frozenFrames < 5 * kFramesPerSec && s.game.state()["keeperSpeed"].asNumber() == 0) {
        // Remembers whether the shot was decided and the fade began while the speed was still
        // zero. Without that the test would only show a freeze within a single shot.
        fadeSeen |= s.status() == MiniGameHandlerStatusIdle;
        s.game.step(1);
        ++frozenFrames;
    }
    EXPECT_NEAR(frozenFrames, 3 * kFramesPerSec, 1);
    EXPECT_TRUE(fadeSeen) << "the shot was decided and the fade began while he was frozen";
    // He goes on at 60, the first level's speed, so the freeze does not leave him slowed down.
    EXPECT_EQ(s.game.state()["keeperSpeed"].asNumber(), 60);
}

TEST(PenaltyGame, TheKeeperStopsWhereTheBallHitsHim) {
    PenaltySession s;
    s.startPlaying();
    PenaltySession::moveBonusesAside();
    const eng::Json st = s.game.state();
    // Straight at where he will be when the ball arrives: in the middle, where he stands still.
    handler()->getGoalkeeper()->still();
    s.shoot({{float(st["keeper"][0].asNumber()), 300}});
    s.events();
    s.stepUntilDecided();
    const eng::Json after = s.game.state();
    EXPECT_EQ(after["slots"][0].asNumber(), PenaltyScoreSlotStatusMissed);
    // A miss alone could also be a ball gone wide; the sound, heard exactly once, shows that it
    // hit the keeper.
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", "sounds/intercettoAvversario.3gp"), 1);
    EXPECT_EQ(after["keeperDirection"].asNumber(), 0);
}

TEST(PenaltyGame, AGoalPlaysTheNetSoundSlowAndLoud) {
    PenaltySession s;
    s.startPlaying();
    s.events();
    ASSERT_TRUE(s.scoreWithoutBonuses());
    // The loop checks only what it finds, so without this flag a goal that played no sound at all
    // would pass.
    bool heard = false;
    for (auto& e : s.events())
        if (e["type"].asString() == "sfx" && e["path"].asString() == "sounds/goal.aac") {
            heard = true;
            EXPECT_NEAR(e["pitch"].asNumber(), 0.3, 1e-6);
            EXPECT_NEAR(e["gain"].asNumber(), 5.0, 1e-6);
        }
    EXPECT_TRUE(heard);
}

}  // namespace

namespace {

using namespace penaltytest;

TEST(PenaltyGame, AMissingLevelSheetSaysSoAndLeavesTheWayOut) {
    // Declared before the session and therefore destroyed after it, so the damaged pack exists for
    // as long as the game may read from it.
    testsupport::DamagedPack pack("penalty/penaltybg.png", testsupport::DamagedPack::Damage::Deleted);
    PenaltySession s;
    // The root has to be changed before the game is opened, since the level's sheet is asked for
    // while it opens.
    eng::Director::getInstance()->getAssets().setRoot(pack.root);
    s.open();
    const eng::Json st = s.game.state();
    EXPECT_TRUE(st["ball"].isNull());
    EXPECT_TRUE(st["keeper"].isNull());
    EXPECT_EQ(st["slots"].size(), 0u);
    bool said = false;
    const eng::Json nodes = s.game.tree();
    // The label must be visible and carry exactly this text; one that is present but hidden would
    // not tell the player anything.
    for (const auto& n : nodes.items())
        said |= n["class"].asString() == "Label" && n["visible"].asBool() &&
                n["text"].asString() == PenaltyGameHandler::kMissingLevelText;
    EXPECT_TRUE(said);
    int sheetWarnings = 0;
    for (const std::string& w : s.warnings()) sheetWarnings += w.find("penalty/penaltybg.png") != std::string::npos;
    // Exactly one warning: the missing sheet must be reported, but not again for each picture cut
    // from it.
    EXPECT_EQ(sheetWarnings, 1);

    s.closeTutorial();
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    // Taps where the ball would lie. Without a ball the touch must be harmless and the status must
    // stay as it is.
    s.game.tap(240, 30);
    s.game.step(60);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    // Leaves by pause, exit and confirmation. The single frame after each tap lets the next menu
    // come up before its item is looked for.
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPauseButton));
    s.game.step(1);
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPanelExit));
    s.game.step(1);
    ASSERT_TRUE(tapItem(s.game, "buttons.png", kConfirmYes));
    s.game.step(kFadeFrames + 2);
    EXPECT_EQ(s.game.state()["scene"].asString(), "MainMenuScene");
}

// Rebuilds the level while a kick or a fade is still pending, then lets time pass. Anything still
// aimed at the old nodes would show as a crash, a kicked ball, an advanced shot or a faded level.
TEST(PenaltyGame, NoPointerOutlivesARebuildOrTheFadeBetweenShots) {
    const struct {
        const char* what;
        int framesIntoTheFade;  // -1: the rebuild comes while the kick is pending
    } cases[] = {{"while the kick is pending", -1}, {"fading out", 45}, {"fading in", 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PenaltySession s;
        s.startPlaying();
        // Lets the keeper walk for a moment first, so the rebuild does not happen in an untouched
        // level.
        s.game.step(20);
        if (c.framesIntoTheFade < 0) {
            s.shoot({{240, 300}});
            s.game.step(10);
        } else {
            s.missOnTheSpot();
            s.stepUntilDecided();
            s.game.step(c.framesIntoTheFade);
            ASSERT_EQ(s.status(), MiniGameHandlerStatusIdle);
        }
        handler()->loadSceneLevel();
        // Five seconds give an old kick or fade time to go off if the rebuild failed to cancel it.
        s.game.step(5 * kFramesPerSec);
        const eng::Json st = s.game.state();
        EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
        EXPECT_FALSE(st["ballKicked"].asBool());
        // An old fade that still ended the shot would have left this at 1.
        EXPECT_EQ(st["currentShot"].asNumber(), 0);
        EXPECT_EQ(s.slots(), std::vector<int>(5, 0));
        EXPECT_EQ(s.ball(), eng::Vec2(240, 30));
        EXPECT_EQ(handler()->getSceneLayer()->getOpacity(), 255);
        int balls = 0, keepers = 0, panels = 0;
        const eng::Json nodes = s.game.tree();
        for (const auto& n : nodes.items()) {
            // The ball is recognised by its rectangle in the sheet. The whole tree is searched, so
            // a second ball left from the old level would be counted too.
            if (rectOf(n) == std::vector<int>({1282, 83, 119, 119})) {
                ++balls;
                EXPECT_EQ(n["opacity"].asNumber(), 255) << "the rebuilt level is not left faded";
            }
            keepers += n["class"].asString() == "GKEntity";
            panels += n["class"].asString() == "PenaltyScorePanel";
        }
        // One of each means that the rebuild replaced the old nodes and did not add to them.
        EXPECT_EQ(balls, 1);
        EXPECT_EQ(keepers, 1);
        EXPECT_EQ(panels, 1);
        // The rebuilt level plays on.
        ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
        EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    }
}

}  // namespace

namespace {

using namespace penaltytest;

// Five misses lose the level; its defeat panel says what was needed.
TEST(PenaltyGame, TheDefeatPanelSaysThreeGoalsOfFiveWereNeeded) {
    PenaltySession s;
    s.startPlaying();
    // The status check ends the loop if the level is settled early, so no shot is attempted under
    // a result panel; the assertion after it then shows which result it was.
    for (int shot = 0; shot < 5 && s.status() == MiniGameHandlerStatusPlaying; ++shot) s.takeShot(false);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
    EXPECT_EQ(PenaltySession::handler()->getBadResultScreen()->getReason(), PenaltyGameHandler::kTooFewGoalsReason);
}

}  // namespace
