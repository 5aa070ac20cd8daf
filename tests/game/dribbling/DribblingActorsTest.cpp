// The row spawner and the two opponents of the dribbling run, on a live engine: the weighted
// choice, rows made exactly at their distance and never sharing a lane, the distance counted
// while inactive or run backwards, the row handed over whole, and the opponents' sheets,
// bodies, run up the screen and steps aside.

#include "game/entities/EntityFixture.h"

#include "entities/BonusEntity.h"
#include "games/dribbling/DribblingLevelMovingOpponentEntity.h"
#include "games/dribbling/DribblingLevelOpponentEntity.h"
#include "games/dribbling/DribblingObjectSpawner.h"
#include "physics/PhysicsBody.h"
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

using entitytest::EntityTest;
using entitytest::kLargeScale;
using Spawner = DribblingObjectSpawner;

TEST(DribblingSpawnerChoice, ADrawPicksTheFirstRunningSumAboveItAndTheTotalIsAStandingOpponent) {
    // The steps between the sums are the weights: 0.35, 0.4, 0.1, 0.05 and 0.05, which total 0.95
    // and not 1.
    const std::array<float, 5> sums = {0.35f, 0.75f, 0.85f, 0.9f, 0.95f};
    const struct {
        float r;
        Spawner::Kind kind;
    } cases[] = {{0.0f, Spawner::StandingOpponent},  {0.3499f, Spawner::StandingOpponent},
                 {0.35f, Spawner::MovingOpponent},   {0.7499f, Spawner::MovingOpponent},
                 {0.75f, Spawner::PointsBonus},      {0.85f, Spawner::SpeedBonus},
                 {0.9f, Spawner::ShieldBonus},       {0.9499f, Spawner::ShieldBonus},
                 {0.95f, Spawner::StandingOpponent}, {1.0f, Spawner::StandingOpponent}};
    for (const auto& c : cases) EXPECT_EQ(Spawner::chooseKind(sums, c.r), c.kind) << "r = " << c.r;
}

// Below 0.21 the target is the lane at 0.4 and above 0.79 the lane at 0.6, whatever the coin says.
// From 0.21 to 0.79, both included, the step is 0.2 from the present place, left for coin 0 and
// right for coin 1. So 0.2099 goes to 0.4 exactly, while 0.21 goes to 0.01 or 0.41.
TEST(DribblingOpponentStep, OuterLanesStepInwardsAndMiddleLanesEitherWay) {
    using Runner = DribblingLevelMovingOpponentEntity;
    const struct {
        float f;
        // The coin is passed in and not drawn inside, so each case has one fixed result.
        long coin;
        float to;
    } cases[] = {{0.2f, 0, 0.4f},   {0.2f, 1, 0.4f},    {0.8f, 0, 0.6f},   {0.8f, 1, 0.6f},   {0.4f, 0, 0.2f},
                 {0.4f, 1, 0.6f},   {0.6f, 0, 0.4f},    {0.6f, 1, 0.8f},   {0.21f, 0, 0.01f}, {0.21f, 1, 0.41f},
                 {0.79f, 1, 0.99f}, {0.7901f, 0, 0.6f}, {0.2099f, 1, 0.4f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Runner::dodgeFraction(c.f, c.coin), c.to, 1e-6f) << c.f << " coin " << c.coin;
}

// Puts a spawner on a layer in the live scene and gathers the rows it hands over, so a test can
// run distance, step frames and then look at rows.
class DribblingActorsTest : public EntityTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the director and the scene used below come from it.
        EntityTest::SetUp();
        sheet = director()->getTextureCache().addImage("dribbling/dribblinglevel.png");
        ASSERT_NE(sheet, nullptr);
        layer = eng::Layer::create();
        scene->addChild(layer);
        spawner = Spawner::create();
        ASSERT_NE(spawner, nullptr);
        layer->addChild(spawner);
        // The row arrives by value and is moved into rows, which keeps its objects alive for the
        // checks even if they leave the layer.
        spawner->setCreationCallback([this](Spawner::Row row) { rows.push_back(std::move(row)); });
    }
    void TearDown() override {
        // The rows hold references to sprites, so they are let go while the engine is still up,
        // before the base class tears it down.
        rows.clear();
        EntityTest::TearDown();
    }
    // These three are plain pointers that own nothing: the scene holds the layer, and the layer
    // holds the spawner.
    eng::Texture* sheet = nullptr;
    eng::Layer* layer = nullptr;
    Spawner* spawner = nullptr;
    std::vector<Spawner::Row> rows;
};

TEST_F(DribblingActorsTest, SetBuildsTheRunningSumsAndAStripThatCutsNothingOutsideTheSheet) {
    EXPECT_FALSE(spawner->isActive());
    EXPECT_EQ(spawner->getAnchorPoint(), eng::Vec2(0, 0));
    // The first argument is the inverse of the row distance: 1 / 72 means one row every 72 units.
    spawner->set(1.0f / 72, layer, sheet, 0.5f);
    EXPECT_NEAR(spawner->getRowDistance(), 72, 1e-4);
    const float sums[] = {0.35f, 0.75f, 0.85f, 0.9f, 0.95f};
    // The sums are built up by floating-point addition, hence the tolerance.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(spawner->getCumulativeWeights()[i], sums[i], 1e-6f) << i;
    EXPECT_NEAR(spawner->getTotalWeight(), 0.95f, 1e-6f);
    EXPECT_EQ(spawner->getContentSize(), eng::Size(director()->getVisibleSize().width, 68));
    EXPECT_TRUE(spawner->isUpdateScheduled());
    // TearDown checks that no rectangle reached outside its image, whatever the view's width.
}

TEST_F(DribblingActorsTest, ARowComesExactlyAtItsDistanceAndTheDistanceCountsWhileInactiveAndBackwards) {
    spawner->set(1.0f / 80, layer, sheet, 0.5f);
    const struct {
        const char* what;
        bool active;
        std::vector<float> runs;  // one per frame
        size_t rows;
    } cases[] = {
        {"just short", true, {79.99f}, 0},        {"exactly the distance", true, {80}, 1},
        {"in small steps", true, {40, 39, 1}, 1}, {"thrown back first", true, {60, -20, 39}, 0},
        {"run while inactive", false, {100}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rows.clear();
        // Adding the negative of the present distance brings it to 0, so a case does not start
        // with what the one before left, such as 79.99.
        spawner->updateDistance(-spawner->getDistance());
        spawner->setIsActive(c.active);
        for (float d : c.runs) {
            // The distance only adds up here; the row itself is made in the frame that follows.
            spawner->updateDistance(d);
            step(1);
        }
        // Small steps of 40 + 39 + 1 reach 80 and make a row, while 60 - 20 + 39 stops at 79 and
        // makes none.
        EXPECT_EQ(rows.size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(spawner->getDistance(), 0) << "counted again from the row";
        }
    }
    // The distance run while inactive makes a row on the first active frame.
    rows.clear();
    // The last case left 100 on an inactive spawner, so switching it on is enough, with no further
    // distance.
    spawner->setIsActive(true);
    step(1);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(DribblingActorsTest, RowsHoldOneOrTwoObjectsInDistinctLanesOnTheBottomEdge) {
    // Different from BonusEntity::bonusScale in use, so the loop below can tell which objects
    // follow the scale given to set().
    const float scale = 0.6667f;
    spawner->set(1.0f / 65, layer, sheet, scale);
    spawner->setIsActive(true);
    const eng::Vec2 origin = director()->getVisibleOrigin();
    const float width = director()->getVisibleSize().width;
    // Sizes and class names are gathered over all the rows, since the random draws cannot be
    // predicted one by one.
    std::set<size_t> sizes;
    std::set<std::string> kinds;
    // Where each object stood when its row was handed over (runners and bonuses move on later).
    std::vector<std::vector<eng::Vec2>> placed;
    // Replaces the fixture's callback. The positions are read before the move, because the row is
    // empty after it.
    spawner->setCreationCallback([&](Spawner::Row row) {
        placed.emplace_back();
        for (const auto& o : row) placed.back().push_back(o->getPosition());
        rows.push_back(std::move(row));
    });
    // Each turn runs one full distance and then one frame, so 300 turns make exactly 300 rows.
    for (int i = 0; i < 300; ++i) {
        spawner->updateDistance(65);
        step(1);
    }
    ASSERT_EQ(rows.size(), 300u);
    for (size_t r = 0; r < rows.size(); ++r) {
        const Spawner::Row& row = rows[r];
        sizes.insert(row.size());
        std::set<float> lanes;
        for (size_t i = 0; i < row.size(); ++i) {
            const eng::Sprite* o = row[i].get();
            const eng::Vec2 at = placed[r][i];
            kinds.insert(o->className());
            EXPECT_EQ(o->getParent(), layer);
            EXPECT_EQ(o->getLocalZOrder(), Spawner::rowZOrder);
            EXPECT_FLOAT_EQ(at.y, origin.y);
            // Turns the screen position back into a fraction of the visible width, to compare it
            // with the lanes at 0.2, 0.4, 0.6 and 0.8.
            const float f = (at.x - origin.x) / width;
            EXPECT_TRUE(std::fabs(f - 0.2f) < 1e-4f || std::fabs(f - 0.4f) < 1e-4f || std::fabs(f - 0.6f) < 1e-4f ||
                        std::fabs(f - 0.8f) < 1e-4f)
                << f;
            // The set keeps one entry for each different x, so two objects in one lane would leave
            // it smaller than the row.
            lanes.insert(at.x);
            ASSERT_NE(o->getPhysicsBody(), nullptr);
            EXPECT_EQ(o->getPhysicsBody()->getContactTestBitmask(), 1u | 4u) << "hears the character and the opponents";
            // Bonuses keep their own fixed scale; only the opponents take the one given to set().
            if (dynamic_cast<const BonusEntity*>(o))
                EXPECT_FLOAT_EQ(o->getScale(), BonusEntity::bonusScale);
            else
                EXPECT_FLOAT_EQ(o->getScale(), scale);
        }
        EXPECT_EQ(lanes.size(), row.size()) << "two objects of a row never share a lane";
    }
    EXPECT_EQ(sizes, (std::set<size_t>{1, 2}));
    // The three bonus kinds share one class, so five kinds show up as three class names.
    EXPECT_EQ(kinds, (std::set<std::string>{"DribblingLevelOpponentEntity", "DribblingLevelMovingOpponentEntity",
                                            "BonusEntity"}));
}

TEST_F(DribblingActorsTest, WithoutAListenerOrOutsideItsLayerTheSpawnerStillBehaves) {
    spawner->set(1.0f / 80, layer, sheet, 0.5f);
    spawner->setIsActive(true);
    spawner->setCreationCallback(nullptr);
    spawner->updateDistance(80);
    step(1);
    // The spawner is itself a child of the layer, so more than one child means that a row was
    // added.
    EXPECT_GT(layer->getChildrenCount(), 1u) << "the row is on the pitch even with nobody told";
    // Taken out of its layer it makes nothing, and keeps nothing alive.
    eng::RefPtr<Spawner> keep(spawner);
    spawner->removeFromParent();
    const size_t before = layer->getChildrenCount();
    // A full distance is run again, so a row would be due if the spawner were still in its layer.
    spawner->updateDistance(80);
    step(1);
    EXPECT_EQ(layer->getChildrenCount(), before);
    // The spawner must also forget the layer, or it could go on adding to a pitch it has left.
    EXPECT_EQ(spawner->getLayer(), nullptr);
}

TEST_F(DribblingActorsTest, BothOpponentsCarryTheSheetTheBoxAndTheTag) {
    // The order matters: animations[] below names the starting animation by the same index, idle
    // for the standing opponent and run for the moving one.
    BaseCharacterEntity* opponents[] = {DribblingLevelOpponentEntity::create(),
                                        DribblingLevelMovingOpponentEntity::create()};
    const char* animations[] = {"idle", "run"};
    for (size_t i = 0; i < 2; ++i) {
        BaseCharacterEntity* o = opponents[i];
        ASSERT_NE(o, nullptr);
        SCOPED_TRACE(o->className());
        EXPECT_EQ(o->getTag(), 4);
        EXPECT_EQ(o->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        // Sizes are in points; multiplied by the content scale they give one 228 by 420 pixel cell
        // of the sheet.
        EXPECT_NEAR(o->getContentSize().width * kLargeScale, 228, 0.01f);
        EXPECT_NEAR(o->getContentSize().height * kLargeScale, 420, 0.01f);
        eng::PhysicsBody* body = o->getPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isDynamic());
        EXPECT_EQ(body->getTag(), 4);
        // A freshly created opponent has only bit 4 here, while one placed by the spawner has 1 |
        // 4.
        EXPECT_EQ(body->getContactTestBitmask(), 4u);
        EXPECT_EQ(body->getFirstShape()->getOffset(), eng::Vec2(0, -25));
        EXPECT_EQ(o->getCurrentAnimationName(), animations[i]);
        const eng::Animation* idle = o->getAnimation("idle");
        ASSERT_NE(idle, nullptr);
        ASSERT_EQ(idle->getFrames().size(), 4u);
        // With cells 228 wide, x = 684 is column 3 and 1368 is column 6, both in the second row,
        // so idle fills columns 3 to 6.
        entitytest::expectRectPx(framePx(idle->getFrames()[0]), 684, 420, 228, 420, "first idle frame");
        entitytest::expectRectPx(framePx(idle->getFrames()[3]), 1368, 420, 228, 420, "last idle frame");
        EXPECT_NEAR(idle->getDelayPerUnit(), 0.15f, 1e-6f);
    }
    const eng::Animation* run = opponents[1]->getAnimation("run");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->getFrames().size(), 12u);
    // The run crosses a row end: frame index 8 is column 8 of the first row (8 x 228 = 1824), and
    // index 11 is column 2 of the second (2 x 228 = 456), just before the idle frames.
    entitytest::expectRectPx(framePx(run->getFrames()[8]), 1824, 0, 228, 420, "ninth run frame");
    entitytest::expectRectPx(framePx(run->getFrames()[11]), 456, 420, 228, 420, "last run frame");
    EXPECT_NEAR(run->getDelayPerUnit(), 0.1f, 1e-6f);
    // Asking for an animation that the entity lacks gives null, so code shared by both opponents
    // must check before using it.
    EXPECT_EQ(opponents[0]->getAnimation("run"), nullptr);
}

TEST_F(DribblingActorsTest, ARunnerRunsUpAndStepsAsideOnceKeepingItsFirstTarget) {
    auto* runner = DribblingLevelMovingOpponentEntity::create();
    ASSERT_NE(runner, nullptr);
    // The runner has to be in the running scene, otherwise stepping frames would not move it.
    layer->addChild(runner);
    const eng::Vec2 origin = director()->getVisibleOrigin();
    const float width = director()->getVisibleSize().width;
    // This is the left outer lane, where the sideways step does not depend on the coin and the
    // target is known in advance.
    runner->setPositionFromOrigin(origin.x + 0.2f * width, 0);
    step(60);
    EXPECT_NEAR(runner->getPositionY(), 40, 0.01f) << "40 points a second up the screen";
    EXPECT_FLOAT_EQ(runner->getPositionX(), origin.x + 0.2f * width);

    // Called with no contact at hand; the step aside depends only on where the runner stands.
    runner->onImpact(nullptr);
    EXPECT_TRUE(runner->isDodgingNow());
    EXPECT_FLOAT_EQ(runner->getDodgeTargetX(), origin.x + 0.4f * width) << "from the left lane, always inwards";
    step(10);
    // At 40 points a second the runner is under 7 points along after 10 frames. A target worked
    // out again from there could point to another place, so the first one must stand.
    runner->onImpact(nullptr);  // bumped again on the way
    EXPECT_FLOAT_EQ(runner->getDodgeTargetX(), origin.x + 0.4f * width);
    // 0.2 of the width at 40 points/s sideways, then it stops exactly in the lane.
    stepSeconds(0.2f * width / 40 + 0.1f);
    EXPECT_FALSE(runner->isDodgingNow());
    // The extra 0.1 s would carry it about 4 points too far if it did not stop on the target.
    EXPECT_FLOAT_EQ(runner->getPositionX(), origin.x + 0.4f * width);

    // still() clears the speed and changes the animation together, and start() puts both back, so
    // the picture and the movement stay in step.
    runner->still();
    EXPECT_EQ(runner->getMoveSpeed(), 0);
    EXPECT_EQ(runner->getCurrentAnimationName(), "idle");
    const float y = runner->getPositionY();
    // Half a second at 40 points a second would be 20 points, so any movement left over would show
    // clearly.
    step(30);
    EXPECT_FLOAT_EQ(runner->getPositionY(), y);
    runner->start();
    EXPECT_EQ(runner->getMoveSpeed(), 40);
    EXPECT_EQ(runner->getCurrentAnimationName(), "run");
}

}  // namespace
