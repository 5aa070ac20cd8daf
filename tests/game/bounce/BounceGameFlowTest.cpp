// The bounce game as a player meets it, through the headless host: what a tap, a long press
// and a swipe do, how the head and the foot send the ball back, when a level is won or lost
// and what a retry or the next level starts from, and what the bonuses do. Set-ups a player
// could only reach by luck (a ball just above the head, a ball hanging still while the clock
// runs) move the level's own nodes in-process between frames.

#include "bounce/BounceSession.h"
#include "support/DamagedPack.h"

#include "entities/BonusEntity.h"
#include "entities/ObjectSpawner.h"
#include "entities/SpawnableObjectEntity.h"
#include "framework/BadResultHandler.h"
#include "framework/GoodResultHandler.h"
#include "framework/TutorialHandler.h"
#include "render/TextureCache.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace bouncetest;

constexpr const char* kWhistle = "sounds/whistle.3gp";
constexpr const char* kLanded = "sounds/landed.3gp";
constexpr const char* kBallHit = "sounds/pallaColpita.3gp";

BounceGameHandler* handler() {
    return BounceSession::handler();
}

// Out of reach of the head, the foot and the ground, so that only the clock ends the level.
const eng::Vec2 kHangingBall{200, 250};

void applyBonus(BonusType type) {
    eng::RefPtr<BonusEntity> bonus(BonusEntity::createFromModel(type));
    ASSERT_TRUE(bonus);
    handler()->onBonus(bonus.get());
}

// --- Taps, presses and swipes -----------------------------------------------------------------

struct TapCase {
    int heldFrames;
    bool kicks;
};

class BounceTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(BounceTap, AShortContactKicksOnReleaseOnceAndALongerOneDoesNot) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    const float startX = s.player().x;
    s.game.touch("began", 290, 150);
    s.game.step(GetParam().heldFrames);
    s.game.touch("ended", 290, 150);
    s.game.step(1);
    EXPECT_EQ(s.game.state()["footActive"].asBool(), GetParam().kicks);
    EXPECT_EQ(handler()->getPlayer()->getCurrentAnimationName() == "kick", GetParam().kicks);
    EXPECT_FALSE(s.game.state()["headActive"].asBool());
    // Nothing walks while the contact may still be a tap; a longer one walks toward the finger.
    if (GetParam().kicks)
        EXPECT_FLOAT_EQ(s.player().x, startX);
    else
        EXPECT_GT(s.player().x, startX);
    // The window closes 0.6 s later and the same tap never opens it again.
    s.game.step(kWindowFrames);
    for (int f = 0; f < 30; ++f, s.game.step(1)) ASSERT_FALSE(s.game.state()["footActive"].asBool());
}

INSTANTIATE_TEST_SUITE_P(Durations, BounceTap,
                         ::testing::Values(TapCase{1, true}, TapCase{7, true},  // 0.117 s
                                           TapCase{8, false},                   // 0.133 s
                                           TapCase{30, false}));

TEST(BounceGame, ALongPressWalksThePlayerToTheFingerAndFiresNothing) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    const float startX = s.player().x;
    s.game.touch("began", 300, 150);
    s.game.step(30);
    const float walked = s.player().x - startX;
    // 120 points per second, once the contact is too long to be a tap.
    EXPECT_NEAR(walked, 120.0f * (30 - 7) / 60, 2.5f);
    EXPECT_EQ(handler()->getPlayer()->getCurrentAnimationName(), "walk-right");
    s.game.step(60);
    EXPECT_FLOAT_EQ(s.player().x, 300);
    EXPECT_EQ(handler()->getPlayer()->getCurrentAnimationName(), "idle");
    // The sensors went with the player.
    EXPECT_FLOAT_EQ(s.head().x, 300);
    s.game.touch("ended", 300, 150);
    s.game.step(2);
    EXPECT_FALSE(s.game.state()["footActive"].asBool());
    EXPECT_FALSE(s.game.state()["headActive"].asBool());
    // Back to the left, with the other walk.
    s.game.touch("began", 200, 150);
    s.game.step(20);
    EXPECT_EQ(handler()->getPlayer()->getCurrentAnimationName(), "walk-left");
    EXPECT_LT(s.player().x, 300);
}

struct SwipeCase {
    const char* name;
    float dx, dy;
    bool heads;
};

class BounceSwipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(BounceSwipe, OnlyAnUpwardStepOfTwoPointsWithinFifteenDegreesHeads) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    const SwipeCase& c = GetParam();
    s.swipe({240, 150}, {c.dx, c.dy});
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["headActive"].asBool(), c.heads);
    EXPECT_EQ(handler()->getPlayer()->getCurrentAnimationName() == "head-shot", c.heads);
    EXPECT_FALSE(st["footActive"].asBool()) << "a swipe is never a tap";
    s.game.step(kWindowFrames + 1);
    EXPECT_FALSE(s.game.state()["headActive"].asBool());
}

float along(float degrees, float length, bool x) {
    const float r = degrees / 57.29578f;
    return x ? length * std::sin(r) : length * std::cos(r);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BounceSwipe,
    ::testing::Values(SwipeCase{"StraightUp", 0, 3, true}, SwipeCase{"TwoPointsUp", 0, 2, true},
                      SwipeCase{"UnderTwoPoints", 0, 1.9f, false},
                      SwipeCase{"FifteenRight", along(14.9f, 4, true), along(14.9f, 4, false), true},
                      SwipeCase{"FifteenLeft", -along(14.9f, 4, true), along(14.9f, 4, false), true},
                      SwipeCase{"SixteenRight", along(16, 4, true), along(16, 4, false), false},
                      SwipeCase{"Down", 0, -3, false}, SwipeCase{"Sideways", 4, 0, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BounceGame, AFingerRestingAfterAnUpwardStepKeepsTheHeaderWindowOpen) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    s.game.touch("began", 240, 150);
    s.game.touch("moved", 240, 153);
    s.game.step(2 * kWindowFrames);
    EXPECT_TRUE(s.game.state()["headActive"].asBool());
    s.game.touch("ended", 240, 153);
    s.game.step(kWindowFrames + 1);
    EXPECT_FALSE(s.game.state()["headActive"].asBool());
}

TEST(BounceGame, AKickIsRefusedDuringAHeaderAndTheTapIsUsedUp) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    s.swipe({240, 150}, {0, 3});
    ASSERT_TRUE(s.game.state()["headActive"].asBool());
    s.game.tap(240, 150);
    s.game.step(1);
    EXPECT_FALSE(s.game.state()["footActive"].asBool());
    s.game.step(kWindowFrames);
    ASSERT_FALSE(s.game.state()["headActive"].asBool());
    for (int f = 0; f < 30; ++f, s.game.step(1)) ASSERT_FALSE(s.game.state()["footActive"].asBool());

    // And a header is refused during a kick.
    s.game.tap(240, 150);
    s.game.step(1);
    ASSERT_TRUE(s.game.state()["footActive"].asBool());
    s.swipe({240, 150}, {0, 3});
    EXPECT_FALSE(s.game.state()["headActive"].asBool());
}

// --- The ball on the head and the foot --------------------------------------------------------

// A hit sends the ball up at a set speed however fast it came, sideways by how far off centre it
// met the head: a person's finger is never exact, and a ball met off centre must stay playable.
TEST(BounceGame, AHeaderSendsTheBallUpAtItsSetSpeedAndSidewaysByHowFarOffCentreItMet) {
    struct Case {
        const char* what;
        eng::Vec2 incoming;
        float offCentre;  // the ball's x from the head's as it is put above it, points
        float wantVx;
    };
    const float up = BounceGameHandler::headerUpSpeed, maxSide = BounceGameHandler::hitMaxSideSpeed;
    const Case cases[] = {
        {"a slow ball on the middle of the head", {0, -60}, 0, 0},
        {"a fast ball on the middle of the head", {0, -160}, 0, 0},
        {"a ball met 5 points right of the middle", {0, -100}, 5, 5 * BounceGameHandler::hitSidePerSec},
        {"a ball coming in sideways keeps half of it", {40, -100}, 0, 40 * BounceGameHandler::hitKeepSideShare},
        {"fast sideways: at most the cap", {200, -100}, -4, maxSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BounceSession s;
        s.startPlaying();
        s.walkTo(200);  // the sensors hang on the player and go where it goes
        s.game.step(2);
        const eng::Vec2 head = s.head();
        ASSERT_FLOAT_EQ(head.x, 200);
        const float dy = std::sqrt(kHeadReach * kHeadReach - c.offCentre * c.offCentre);
        BounceSession::placeBall({head.x + c.offCentre, head.y + dy + 3}, c.incoming);
        s.swipe({200, 150}, {0, 3});
        for (int f = 0; f < 10 && s.hits() == 0; ++f) s.game.step(1);
        ASSERT_EQ(s.hits(), 1);
        EXPECT_NEAR(s.ballVelocity().y, up, 6);
        EXPECT_NEAR(s.ballVelocity().x, c.wantVx, 3);
        EXPECT_EQ(countEvents(s.events(), "sfx", "path", kBallHit), 1);
    }
}

TEST(BounceGame, AKickSendsTheBallUpAtItsSetSpeedWithTheSpecifiedSmallSidewaysPush) {
    BounceSession s;
    s.startPlaying();
    s.walkTo(200);
    s.game.step(2);
    // The foot's flat top, at the middle of its wedge (6 of its 12 points' width, at the player's scale).
    const eng::Vec2 foot = s.foot();
    const float scale = handler()->getStageScale();
    BounceSession::placeBall({foot.x + 6 * scale, foot.y + 2 * scale + 9.375f + 2}, {0, -100});
    s.game.tap(300, 150);
    for (int f = 0; f < 10 && s.hits() == 0; ++f) s.game.step(1);
    ASSERT_EQ(s.hits(), 1);
    EXPECT_NEAR(s.ballVelocity().y, BounceGameHandler::kickUpSpeed, 6);
    // The kick's push, a world point of at most 300 taken into the ball's own space, is a few
    // points per second sideways for a ball of mass 100.
    EXPECT_LE(std::abs(s.ballVelocity().x), 10.0f);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kBallHit), 1);
}

// Straight headers, one after another with nothing in the way, keep the ball under the level's
// out-of-play circle and bring it down again within a few seconds: the level's pace.
TEST(BounceGame, AStraightHeaderPeaksOnScreenAndComesBackWithinFourSeconds) {
    BounceSession s;
    s.startPlaying();
    s.walkTo(240);
    s.game.step(2);
    const eng::Vec2 head = s.head();
    BounceSession::placeBall({head.x, head.y + kHeadReach + 2}, {0, -120});
    s.swipe({240, 150}, {0, 3});
    for (int f = 0; f < 10 && s.hits() == 0; ++f) s.game.step(1);
    ASSERT_EQ(s.hits(), 1);
    float peak = 0;
    int frames = 0;
    for (; frames < 6 * 60 && (s.ballVelocity().y > 0 || s.ball().y > head.y + kHeadReach); ++frames) {
        peak = std::max(peak, s.ball().y);
        s.game.step(1);
    }
    EXPECT_LT(peak, 320) << "the top edge of the screen";
    EXPECT_GT(peak, 160) << "high enough to walk under it";
    EXPECT_LT(frames, 4 * 60);
}

TEST(BounceGame, TwoHeadContactsInOneWindowCountTwoHits) {
    BounceSession s;
    s.startPlaying();
    const eng::Vec2 head = s.head();
    BounceSession::placeBall({head.x, head.y + kHeadReach + 3}, {0, -60});
    s.swipe({head.x, 150}, {0, 3});
    for (int f = 0; f < 10 && s.hits() == 0; ++f) s.game.step(1);
    ASSERT_EQ(s.hits(), 1);
    s.game.step(3);
    BounceSession::placeBall({head.x, head.y + kHeadReach + 3}, {0, -60});
    for (int f = 0; f < 10 && s.hits() == 1; ++f) s.game.step(1);
    EXPECT_TRUE(s.game.state()["headActive"].asBool()) << "still the first window";
    EXPECT_EQ(s.hits(), 2);
}

TEST(BounceGame, TheBallFallsThroughAClosedHeadAndFoot) {
    BounceSession s;
    s.startPlaying();
    // Nothing touched: the ball falls from the top onto the ground, past the head, and the level is lost.
    for (int f = 0; f < 5 * kFramesPerSec && s.status() == MiniGameHandlerStatusPlaying; ++f) s.game.step(1);
    EXPECT_EQ(s.hits(), 0);
    s.game.step(1);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusLose);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kLanded), 1);
}

// --- Outcome, retry, next level -----------------------------------------------------------------

TEST(BounceGame, TheBallOnTheGroundWithTheTargetReachedWinsAndScoresTheHits) {
    BounceSession s;
    s.startPlaying(500);
    s.headHits(10);
    EXPECT_EQ(handler()->getHitsLabel()->getString(), "10/10");
    s.events();
    BounceSession::placeBall({310, 40}, {0, -50});
    s.game.step(30);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusVictory);
    EXPECT_EQ(s.game.state()["score"].asNumber(), 500 + 10 * 200);
    const std::vector<eng::Json> events = s.events();
    EXPECT_EQ(countEvents(events, "sfx", "path", kLanded), 1);
    EXPECT_EQ(countEvents(events, "sfx", "path", "sounds/stadium.3gp"), 1);
    EXPECT_FALSE(handler()->getSpawner()->isActive());
}

TEST(BounceGame, EachWonLevelCountsOnlyTheBonusesCollectedInIt) {
    BounceSession s;
    s.startPlaying();
    applyBonus(BonusTypePoints);
    EXPECT_EQ(s.game.state()["bonusScore"].asNumber(), 1000);
    s.headHits(10);
    BounceSession::placeBall({310, 40}, {0, -50});
    s.game.step(30);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusVictory);
    EXPECT_EQ(s.game.state()["score"].asNumber(), 10 * 200 + 1000);

    s.events();
    s.closeResult();
    s.waitForTheDrop();
    eng::Json st = s.game.state();
    ASSERT_EQ(st["level"].asNumber(), 1);
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(st["bonusScore"].asNumber(), 0);
    EXPECT_EQ(st["targetHits"].asNumber(), 15);
    // The level's own whistle and the one of a level built without its tutorial.
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 2);
    s.headHits(15);
    BounceSession::placeBall({310, 40}, {0, -50});
    s.game.step(30);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusVictory);
    EXPECT_EQ(s.game.state()["score"].asNumber(), 10 * 200 + 1000 + 15 * 200) << "the first level's bonus again";
}

TEST(BounceGame, TimeRunningOutShortOfTheTargetLosesAndTheSameLevelRestartsAtOnce) {
    BounceSession s;
    s.startPlaying();
    s.headHits(3);
    EXPECT_EQ(handler()->getHitsLabel()->getString(), "03/10");
    BounceSession::hangBall(kHangingBall);
    for (int f = 0; f < 61 * kFramesPerSec && s.status() == MiniGameHandlerStatusPlaying; ++f) s.game.step(1);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusResolving);
    EXPECT_EQ(handler()->getTimeLabel()->getString(), "00");
    s.game.step(1);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
    EXPECT_EQ(s.game.state()["score"].asNumber(), 0);
    s.events();

    s.closeResult();
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(st["level"].asNumber(), 0);
    EXPECT_EQ(st["hits"].asNumber(), 0);
    EXPECT_NEAR(st["timeLeft"].asNumber(), 60, 0.05);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
    EXPECT_FALSE(handler()->getTutorialScreen()->isVisible());
    EXPECT_TRUE(handler()->getSpawner()->isActive());
    // The new ball waits a moment at the top centre, then falls.
    EXPECT_EQ(s.ball().y, 320);
    EXPECT_FLOAT_EQ(s.ball().x, 240);
    s.waitForTheDrop();
    s.game.step(10);
    EXPECT_LT(s.ball().y, 320);
}

TEST(BounceGame, AFingerHeldWhileTheLevelIsRebuiltDoesNotWalkTheNewPlayer) {
    BounceSession s;
    s.startPlaying();
    BounceSession::placeBall({310, 40}, {0, -50});
    s.game.step(30);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
    // A finger goes down beside the panel's buttons and stays there while the panel closes.
    s.game.touch("began", 300, 300);
    s.game.step(10);
    handler()->getBadResultScreen()->hide();
    s.game.step(2);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    const float startX = s.player().x;
    s.game.step(60);
    EXPECT_FLOAT_EQ(s.player().x, startX);
    s.game.touch("ended", 300, 300);
    s.game.step(2);
    EXPECT_FALSE(s.game.state()["footActive"].asBool());
}

TEST(BounceGame, TheBallLeavingPlayEndsTheLevelWithoutTheLandingSound) {
    BounceSession s;
    s.startPlaying();
    s.events();
    // The circle of play has the visible height as radius, around the view's centre (240, 160).
    BounceSession::placeBall({240 + 200, 160 + 260}, {0, 0});
    s.game.step(2);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusLose);
    EXPECT_EQ(s.ball().x, 240);
    EXPECT_EQ(s.ball().y, 320);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kLanded), 0);
}

TEST(BounceGame, TheBallWaitsAtTheTopWhileTheTutorialIsUp) {
    BounceSession s;
    s.open();
    eng::Json st = s.game.state();
    EXPECT_EQ(st["screenName"].asString(), "Bolleggio");
    EXPECT_EQ(st["status"].asNumber(), MiniGameHandlerStatusTutorial);
    EXPECT_EQ(handler()->getHitsLabel()->getString(), "00/10");
    EXPECT_EQ(handler()->getTimeLabel()->getString(), "60");
    s.game.step(120);
    EXPECT_EQ(s.ball().y, 320);
    EXPECT_EQ(s.game.state()["timeLeft"].asNumber(), 60);
    EXPECT_FALSE(handler()->getSpawner()->isActive());
    s.closeTutorial();
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", kWhistle), 1);
    // Once the panel has closed the ball still waits a moment, the clock with it, so that a
    // player who has just closed the panel sees where it is before it falls.
    s.game.step(int(BounceGameHandler::ballHoldSec * kFramesPerSec) - 2);
    EXPECT_EQ(s.ball().y, 320);
    EXPECT_EQ(s.game.state()["timeLeft"].asNumber(), 60);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    s.game.step(32);
    EXPECT_LT(s.ball().y, 320);
    EXPECT_EQ(handler()->getTimeLabel()->getString(), "59");
}

// --- Bonuses -----------------------------------------------------------------------------------

TEST(BounceGame, TwoSpeedBoostsFiveSecondsApartEndTenSecondsAfterTheFirst) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    applyBonus(BonusTypeBoost);
    EXPECT_EQ(s.game.state()["playerSpeed"].asNumber(), 240);
    s.game.step(5 * kFramesPerSec);
    applyBonus(BonusTypeBoost);
    s.game.step(5 * kFramesPerSec - 3);
    EXPECT_EQ(s.game.state()["playerSpeed"].asNumber(), 240);
    s.game.step(4);
    EXPECT_EQ(s.game.state()["playerSpeed"].asNumber(), 120);
    s.game.step(5 * kFramesPerSec + 5);
    EXPECT_EQ(s.game.state()["playerSpeed"].asNumber(), 120);
}

TEST(BounceGame, APauseEndsTheTimerOfASpeedBoostSoTheSpeedStaysDoubled) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    applyBonus(BonusTypeBoost);
    ASSERT_TRUE(s.tapItem(kPauseButton));
    s.game.step(1);
    ASSERT_EQ(s.status(), MiniGameHandlerStatusTutorial);
    s.closeTutorial();
    ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    s.game.step(12 * kFramesPerSec);
    EXPECT_EQ(s.game.state()["playerSpeed"].asNumber(), 240);
}

TEST(BounceGame, APowerBonusBurstsTheFallingObjectsButNotTheBonuses) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    eng::Layer* layer = handler()->getSceneLayer();
    std::vector<eng::RefPtr<SpawnableObjectEntity>> objects;
    for (int i = 0; i < 3; ++i) {
        objects.emplace_back(SpawnableObjectEntity::createFromModel(i, handler()->getLevelTexture()));
        objects.back()->setPosition(180.0f + 30.0f * float(i), 200);
        layer->addChild(objects.back().get());
    }
    eng::RefPtr<BonusEntity> bonus(BonusEntity::createFromModel(BonusTypePoints));
    bonus->setPosition(300, 200);
    layer->addChild(bonus.get());
    s.game.step(1);
    EXPECT_EQ(s.game.state()["fallingObjects"].asNumber(), 3);
    EXPECT_EQ(s.game.state()["bonuses"].asNumber(), 1);

    applyBonus(BonusTypePower);
    for (auto& o : objects) EXPECT_FALSE(o->isBlowUpPossible());
    EXPECT_TRUE(bonus->isBlowUpPossible());
    s.game.step(30);
    for (auto& o : objects) EXPECT_EQ(o->getParent(), nullptr) << "removed once its burst has played";
    EXPECT_EQ(s.game.state()["fallingObjects"].asNumber(), 0);
    EXPECT_EQ(bonus->getParent(), layer);
}

TEST(BounceGame, ABonusTouchedDuringPlayIsCollectedAndAFallenObjectIsCleared) {
    BounceSession s;
    s.startPlaying();
    BounceSession::hangBall(kHangingBall);
    eng::Layer* layer = handler()->getSceneLayer();
    // A points bonus dropped onto the player's head, and an object that falls beside it.
    eng::RefPtr<BonusEntity> bonus(BonusEntity::createFromModel(BonusTypePoints));
    bonus->setPosition(s.player().x, 140);
    layer->addChild(bonus.get());
    eng::RefPtr<SpawnableObjectEntity> object(SpawnableObjectEntity::createFromModel(0, handler()->getLevelTexture()));
    object->setPosition(310, 140);
    layer->addChild(object.get());
    for (int f = 0; f < 4 * kFramesPerSec && object->getParent(); ++f) s.game.step(1);
    EXPECT_EQ(object->getParent(), nullptr) << "an object on the ground is removed";
    EXPECT_FALSE(bonus->isBlowUpPossible());
    EXPECT_EQ(s.game.state()["bonusScore"].asNumber(), 1000);
    EXPECT_EQ(countEvents(s.events(), "sfx", "path", "sounds/spawn.3gp"), 1);
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
}

TEST(BounceGame, TheSpawnerDropsOnlyWhilePlaying) {
    BounceSession s;
    s.open();
    s.game.step(10 * kFramesPerSec);
    const eng::Json before = s.game.state();
    EXPECT_EQ(before["fallingObjects"].asNumber() + before["bonuses"].asNumber(), 0);
    s.closeTutorial();
    const int waited = int(BounceGameHandler::ballHoldSec * kFramesPerSec);
    s.waitForTheDrop();
    BounceSession::hangBall(kHangingBall);
    s.game.step(4 * kFramesPerSec + 2 - waited);
    const eng::Json st = s.game.state();
    EXPECT_EQ(st["fallingObjects"].asNumber() + st["bonuses"].asNumber(), 1) << "one drop every 4 s in level 1";
}

// --- A missing level sheet ----------------------------------------------------------------------

TEST(BounceGame, AMissingLevelSheetBuildsThePlayerAloneAndGivesNoFreeVictory) {
    testsupport::DamagedPack pack(BounceGameHandler::kLevelSheet, testsupport::DamagedPack::Damage::Deleted);
    BounceSession s;
    eng::Director::getInstance()->getAssets().setRoot(pack.root);
    s.open();
    eng::Json st = s.game.state();
    EXPECT_TRUE(st["ball"].isNull());
    EXPECT_FALSE(st["player"].isNull());
    int sheetWarnings = 0;
    for (const std::string& w : s.warnings())
        sheetWarnings += w.find(BounceGameHandler::kLevelSheet) != std::string::npos;
    EXPECT_GE(sheetWarnings, 1);
    s.closeTutorial();
    s.game.tap(240, 150);
    s.game.step(90 * kFramesPerSec);
    // 0 hits of a target of 0 is no victory: with nothing to play the clock waits.
    EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
    EXPECT_EQ(s.game.state()["score"].asNumber(), 0);
    EXPECT_TRUE(s.tapItem(kPauseButton));
}

}  // namespace

namespace {

using namespace bouncetest;

// While the ball is wholly above the top edge an arrow on the edge shows where it is; it goes
// when the ball comes back into sight, and it never leaves the screen's sides.
TEST(BounceGame, AnArrowOnTheTopEdgeShowsWhereABallAboveTheScreenIs) {
    struct Case {
        const char* what;
        eng::Vec2 ball;
        bool shown;
        float arrowX;
    };
    const Case cases[] = {
        {"on the screen", {240, 200}, false, 0},
        {"half out at the top", {240, 322}, false, 0},
        {"wholly above, left of the middle", {200, 400}, true, 200},
        {"wholly above, at the right wall", {329, 400}, true, -1},
    };
    BounceSession s;
    s.startPlaying();
    eng::Sprite* arrow = handler()->getBallMarker();
    ASSERT_NE(arrow, nullptr);
    const float halfWidth = arrow->getContentSize().width * arrow->getScaleX() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BounceSession::hangBall(c.ball);
        s.game.step(1);
        EXPECT_EQ(arrow->isVisible(), c.shown);
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(arrow->getPositionY(), 320) << "its tip on the top edge";
        EXPECT_FLOAT_EQ(arrow->getPositionX(), c.arrowX < 0 ? 330 - halfWidth : c.arrowX);
    }
}

// The ball carries a dark ring behind it, so it reads against the bright crowd.
TEST(BounceGame, TheBallCarriesADarkRingBehindIt) {
    BounceSession s;
    s.startPlaying();
    eng::Sprite* ball = handler()->getBall();
    ASSERT_EQ(ball->getChildren().size(), 1u);
    eng::Node* ring = ball->getChildren().front();
    EXPECT_LT(ring->getLocalZOrder(), 0);
    EXPECT_GT(ring->getContentSize().width, ball->getContentSize().width);
    EXPECT_FLOAT_EQ(ring->getPositionX(), ball->getContentSize().width / 2);
}

}  // namespace

namespace {

using namespace bouncetest;

// The defeat panel says in one line what ended the level.
TEST(BounceGame, TheDefeatPanelSaysWhatEndedTheLevel) {
    enum class End { Ground, OutOfPlay, Time };
    struct Case {
        const char* what;
        End end;
        const char* line;
    };
    const Case cases[] = {
        {"the ball on the ground", End::Ground, BounceGameHandler::kGroundReason},
        {"the ball out of play", End::OutOfPlay, BounceGameHandler::kOutOfPlayReason},
        {"the time up", End::Time, BounceGameHandler::kTimeUpReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BounceSession s;
        s.startPlaying();
        if (c.end == End::OutOfPlay) BounceSession::placeBall({240, 470}, {0, 300});
        if (c.end == End::Time) BounceSession::hangBall(kHangingBall);
        for (int f = 0; f < 70 * kFramesPerSec && s.status() != MiniGameHandlerStatusLose; ++f) s.game.step(1);
        ASSERT_EQ(s.status(), MiniGameHandlerStatusLose);
        EXPECT_EQ(handler()->getBadResultScreen()->getReason(), c.line);
        ASSERT_NE(handler()->getBadResultScreen()->getReasonLabel(), nullptr);
        EXPECT_EQ(handler()->getBadResultScreen()->getReasonLabel()->getString(), c.line);
    }
}

// The victory panel shows the level's points, and lights a star for the win, a second from a
// quarter more than the target's points and a third from half as much again.
TEST(BounceGame, TheVictoryPanelShowsTheLevelsPointsAndItsStars) {
    struct Case {
        int hits;
        int stars;
    };
    for (const Case c : {Case{10, 1}, Case{13, 2}, Case{15, 3}}) {
        SCOPED_TRACE(std::to_string(c.hits) + " hits");
        BounceSession s;
        s.startPlaying();
        s.headHits(c.hits);
        for (int f = 0; f < 10 * kFramesPerSec && s.status() != MiniGameHandlerStatusVictory; ++f) s.game.step(1);
        ASSERT_EQ(s.status(), MiniGameHandlerStatusVictory);
        GoodResultHandler* panel = handler()->getGoodResultScreen();
        const int points = c.hits * BounceGameHandler::pointsPerHit + int(s.game.state()["bonusScore"].asNumber());
        EXPECT_EQ(panel->getPoints(), points);
        ASSERT_NE(panel->getPointsLabel(), nullptr);
        EXPECT_EQ(panel->getPointsLabel()->getString(), "+" + std::to_string(points) + " punti");
        EXPECT_EQ(panel->getStars(), MiniGameHandler::starsFor(points, 2500, 3000));
        EXPECT_EQ(panel->getStarSprites().size(), size_t(panel->getStars()));
        if (s.game.state()["bonusScore"].asNumber() == 0) {
            EXPECT_EQ(panel->getStars(), c.stars);
        }
    }
}

}  // namespace
