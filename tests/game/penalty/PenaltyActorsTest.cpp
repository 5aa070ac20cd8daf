// The goalkeeper and the column of shot slots on their own, on the running penalty screen:
// the keeper's walk, turns, stops and freezes, and the panel's slots, looks and goal count.

#include "penalty/PenaltySession.h"

#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace penaltytest;

// Steps a running penalty game frame by frame and compares its live nodes with expected numbers.
// The keeper's tests start play, change him through his own setters where a case needs it, let
// frames pass and read his position, direction, animation and speed. He is looked up through the
// handler because loading a level brings in a new keeper, so a pointer kept across the load would
// be stale. The shot column is checked on panels built by hand in an open session, then on the one
// the game itself draws.
GKEntity* keeper() {
    return PenaltySession::handler()->getGoalkeeper();
}

TEST(GoalKeeper, WalksAtSixtyPointsPerSecondTimesTheLevelsFactor) {
    // The base speed of 60 times 1, 1.8 and 2.7, one factor per level.
    const float speeds[3] = {60, 108, 162};
    PenaltySession s;
    s.startPlaying();
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        if (level > 0) PenaltySession::handler()->loadNextSceneLevel();
        s.game.step(1);
        const float x0 = keeper()->getPositionX();
        s.game.step(20);
        // At 60 frames per second, 20 frames are a third of a second, so he must be 20, 36 and 54
        // points further right.
        EXPECT_NEAR(keeper()->getPositionX() - x0, speeds[level] * 20 / kFramesPerSec, 1e-2);
        // A new keeper walks in "idle", the same cycle, until his first change of direction.
        EXPECT_EQ(keeper()->getCurrentAnimationName(), "idle");
    }
}

TEST(GoalKeeper, EdgeCases) {
    auto* director = eng::Director::getInstance();
    // The bounds are fractions of the visible width, so the visible origin has to be added to get
    // a position on the screen.
    const float left = director->getVisibleOrigin().x + GKEntity::leftBound * director->getVisibleSize().width;
    const float right = director->getVisibleOrigin().x + GKEntity::rightBound * director->getVisibleSize().width;
    const struct {
        const char* what;
        // A std::function and not a plain function pointer, because some set-ups capture a bound
        // and a capturing lambda does not convert to a pointer.
        std::function<void(GKEntity*)> setUp;
        int frames;
        float moved;  // points along x after frames; NAN: not checked
        float direction;
        const char* animation;
        float speed;
    } cases[] = {
        {"start after still restores the speed, not the direction",
         [](GKEntity* k) {
             k->hold();
             // This clears the direction, and start() gives back only the speed: 60 points per
             // second times a direction of 0 leaves him in place for all 30 frames.
             k->still();
             k->start();
         },
         30, 0, 0, "walk-right", 60},
        {"frozen while walking left, then started, walks left showing walk-right",
         [](GKEntity* k) {
             k->setDirection({-1, 0});
             // The direction of -1 survives the freeze, so 30 frames at 60 points per second take
             // him 30 points left, although start() shows the walk to the right.
             k->hold();
             k->start();
         },
         30, -30, -1, "walk-right", 60},
        {"a freeze stops him where he is and shows the frozen frame", [](GKEntity* k) { k->hold(); }, 30, 0, 1,
         "freeze", 0},
        {"put beyond 85 % and told to walk right, he turns left on the next frame",
         [right](GKEntity* k) {
             k->setPositionScaled(0.9f * eng::Director::getInstance()->getVisibleSize().width, k->getPositionY());
             k->setDirection({1, 0});
         },
         1, NAN, -1, "walk-left", 60},
        {"put at 15 % walking left, he turns right",
         [left](GKEntity* k) {
             k->setPositionFromOrigin(left, k->getPositionY());
             k->setDirection({-1, 0});
         },
         1, NAN, 1, "walk-right", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session per case, so that no freeze, direction or position carries over into the
        // next one.
        PenaltySession s;
        s.startPlaying();
        GKEntity* k = keeper();
        c.setUp(k);
        // Read after the set-up, since some set-ups move him themselves and that jump must not
        // count as walking.
        const float x0 = k->getPositionX();
        s.game.step(c.frames);
        // A comparison with NAN is false, so without this test the cases that leave the distance
        // open would fail.
        if (!std::isnan(c.moved)) {
            EXPECT_NEAR(k->getPositionX() - x0, c.moved, 0.05f);
        }
        EXPECT_EQ(k->getDirection().x, c.direction);
        EXPECT_EQ(k->getCurrentAnimationName(), c.animation);
        EXPECT_EQ(k->getSpeed(), c.speed);
    }
}

TEST(GoalKeeper, AFrozenKeeperWalkingLeftIsTurnedByTheLeftBound) {
    PenaltySession s;
    s.startPlaying();
    GKEntity* k = keeper();
    k->setDirection({-1, 0});
    k->hold();
    k->start();
    const float left = eng::Director::getInstance()->getVisibleOrigin().x +
                       GKEntity::leftBound * eng::Director::getInstance()->getVisibleSize().width;
    int frames = 0;
    // The limit of five seconds is 300 frames, or 300 points of walking. A keeper who did not turn
    // would end the loop there and fail the direction check below instead of hanging the test.
    while (k->getDirection().x < 0 && frames < 5 * kFramesPerSec) {
        // Checked before the step, so the wrong-way animation is required only on frames where he
        // still walks left.
        EXPECT_EQ(k->getCurrentAnimationName(), "walk-right");
        s.game.step(1);
        ++frames;
    }
    // He covers one point per frame at this speed, so the turn may come up to one step late.
    EXPECT_LE(k->getPositionX(), left + 1.0f);
    EXPECT_EQ(k->getDirection().x, 1);
}

TEST(GoalKeeper, WalksPostToPostAndHaltsUnderThePausePanel) {
    PenaltySession s;
    s.startPlaying();
    auto* director = eng::Director::getInstance();
    const float left = director->getVisibleOrigin().x + GKEntity::leftBound * director->getVisibleSize().width;
    const float right = director->getVisibleOrigin().x + GKEntity::rightBound * director->getVisibleSize().width;
    // Both start far outside the screen, so the first frame replaces them with a real position.
    float lo = 1e9f, hi = -1e9f;
    int turns = 0;
    float lastDirection = keeper()->getDirection().x;
    for (int f = 0; f < 10 * kFramesPerSec; ++f) {
        s.game.step(1);
        lo = std::min(lo, keeper()->getPositionX());
        hi = std::max(hi, keeper()->getPositionX());
        turns += keeper()->getDirection().x != lastDirection;
        lastDirection = keeper()->getDirection().x;
    }
    EXPECT_GE(turns, 4);
    // One frame's walk is one point, so he may turn that far before or beyond the bound; the extra
    // 0.01 is for rounding.
    EXPECT_NEAR(lo, left, 1.01f);
    EXPECT_NEAR(hi, right, 1.01f);

    ASSERT_TRUE(tapItem(s.game, "buttons.png", kPauseButton));
    s.game.step(1);
    // The pause panel puts the game in the same status as the tutorial, which is why
    // closeTutorial() below resumes play.
    ASSERT_EQ(s.status(), MiniGameHandlerStatusTutorial);
    const float paused = keeper()->getPositionX();
    s.game.step(60);
    EXPECT_EQ(keeper()->getPositionX(), paused);
    s.closeTutorial();
    s.game.step(10);
    EXPECT_NE(keeper()->getPositionX(), paused);
}

// --- The shot column ------------------------------------------------------------------------

enum Look { Pending, Goal, Missed };

Look lookOf(const eng::MenuItemImage* item) {
    // The result is read from the menu item's own flags. Disabled is tested first, so a disabled
    // item counts as missed whether or not it is also selected.
    if (!item->isEnabled()) return Missed;
    return item->isSelected() ? Goal : Pending;
}

TEST(PenaltyScorePanel, EdgeCases) {
    struct Write {
        int index;
        PenaltyScoreSlotStatus status;
    };
    const struct {
        const char* what;
        std::vector<Write> writes;
        bool addSlot;
        std::vector<Look> looks;
        int goals;
    } cases[] = {
        {"a new panel", {}, false, {Pending, Pending, Pending, Pending, Pending}, 0},
        {"a goal and a miss",
         {{2, PenaltyScoreSlotStatusGoal}, {3, PenaltyScoreSlotStatusMissed}},
         false,
         {Pending, Pending, Goal, Missed, Pending},
         1},
        {"an index equal to the count, or negative, changes nothing",
         {{5, PenaltyScoreSlotStatusGoal}, {-1, PenaltyScoreSlotStatusGoal}, {-6, PenaltyScoreSlotStatusMissed}},
         false,
         {Pending, Pending, Pending, Pending, Pending},
         0},
        {"a sixth slot keeps the results shown",
         {{0, PenaltyScoreSlotStatusGoal}, {4, PenaltyScoreSlotStatusMissed}},
         true,
         {Goal, Pending, Pending, Pending, Missed, Pending},
         1},
        {"None on a decided slot brings the pending look back",
         {{1, PenaltyScoreSlotStatusGoal},
          {3, PenaltyScoreSlotStatusGoal},
          {1, PenaltyScoreSlotStatusNone},
          {2, PenaltyScoreSlotStatusMissed},
          {2, PenaltyScoreSlotStatusNone}},
         false,
         {Pending, Pending, Pending, Goal, Pending},
         1},
    };
    PenaltySession s;
    s.open();
    const float k = contentScale();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RefPtr<PenaltyScorePanel> panel(PenaltyScorePanel::create(5));
        ASSERT_TRUE(panel);
        // Written in order, so a later write to the same slot wins: slot 1 set to Goal and then to
        // None ends as pending and is no longer counted as a goal.
        for (const Write& w : c.writes) panel->updateResult(w.index, w.status);
        if (c.addSlot) panel->addSlot();
        // Must stop the case on a mismatch, because the loop below uses the panel's count to index
        // the expected looks.
        ASSERT_EQ(panel->getSlotCount(), int(c.looks.size()));
        for (int i = 0; i < panel->getSlotCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lookOf(panel->getSlotItem(i)), c.looks[size_t(i)]);
            // Measured from the slot menu, not from the panel: slot 2 sits 160 px up, and the menu
            // itself starts 60 px up, above the bottom cap. Dividing by k turns pixels into
            // points.
            EXPECT_NEAR(panel->getSlotItem(i)->getPositionY(), float(i) * 80 / k, 1e-4) << "one band per slot";
        }
        EXPECT_EQ(panel->getResults(), c.goals);
        // The column: 60 px caps around an 80 px band per slot, growing upward.
        const float n = float(c.looks.size());
        EXPECT_FLOAT_EQ(panel->getMiddlePiece()->getScaleY(), n);
        // Five slots put the top cap at 60 + 400 = 460 px and six at 540 px, so it must move when
        // a slot is added.
        EXPECT_NEAR(panel->getTopCap()->getPositionY(), (60 + 80 * n) / k, 1e-4);
        EXPECT_NEAR(panel->getSlotMenu()->getPositionY(), 60 / k, 1e-4);
        EXPECT_EQ(panel->getBottomCap()->getPositionY(), 0);
    }
}

TEST(PenaltyScorePanel, ShowsTheLooksOfTheButtonsSheetAndATapChangesNone) {
    PenaltySession s;
    s.startPlaying();
    ASSERT_EQ(s.takeShot(false), PenaltyScoreSlotStatusMissed);
    PenaltySession::moveBonusesAside();
    ASSERT_TRUE(s.scoreWithoutBonuses());
    // Reads the drawn tree anew on each call. The width of 67 tells the slots from other items cut
    // from the same sheet, and the order is that of the shots, the first one first.
    auto slotLooks = [&s]() {
        std::vector<std::vector<int>> looks;
        const eng::Json nodes = s.game.tree();
        for (const auto& n : nodes.items())
            if (n["class"].asString() == "MenuItemImage" && n["texture"].asString() == "buttons.png" &&
                rectOf(n)[2] == 67)
                looks.push_back(rectOf(n));
        return looks;
    };
    // One miss, one goal and three pending slots, each look being its own region of the sheet.
    const std::vector<std::vector<int>> want = {
        {630, 1345, 67, 67}, {630, 1216, 67, 67}, {715, 1216, 67, 67}, {715, 1216, 67, 67}, {715, 1216, 67, 67}};
    EXPECT_EQ(slotLooks(), want);
    // The slots only show: a finger on them neither presses nor wipes a result.
    for (auto& n : s.game.visibleNodes("MenuItemImage", "buttons.png"))
        if (rectOf(n)[2] == 67) {
            const eng::Vec2 c = GameHost::centre(n);
            s.game.touch("began", c.x, c.y);
            // Checked while the finger is still down, because a pressed look would be gone again
            // after the release.
            EXPECT_EQ(slotLooks(), want);
            s.game.touch("ended", c.x, c.y);
        }
    s.game.step(1);
    EXPECT_EQ(slotLooks(), want);
    EXPECT_EQ(s.game.state()["goals"].asNumber(), 1);
}

}  // namespace
