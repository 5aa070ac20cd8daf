// The spawner: the weighted choice (strictly below a running sum), the sums it builds, its
// period counted in active time only, where drops land, what it does without a layer or
// outside it, and that it never keeps its layer alive.

#include "EntityFixture.h"

#include "entities/BonusEntity.h"
#include "entities/ObjectSpawner.h"
#include "entities/SpawnableObjectEntity.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using entitytest::EntityTest;
using entitytest::kLargeScale;

// Runs a real ObjectSpawner inside a layer of a physics scene and counts what it adds to that
// layer. set() gives it a rate, a target layer and a sheet, setIsActive() starts its clock, and
// stepped frames then make it drop objects and bonuses. Rates are chosen to suit the question: 60
// per second gives one drop per frame and easy counting, slower ones expose the timing. The later
// tests move the spawner or free its layer, to pin down that the spawner refers to the layer
// without owning it.
class SpawnerTest : public EntityTest {
protected:
    void SetUp() override {
        // The base has to run first, since it sets the asset root and creates the scene used
        // below.
        EntityTest::SetUp();
        sheet = director()->getTextureCache().addImage("bounce/bouncelevel.png");
        ASSERT_NE(sheet, nullptr);
        layer = eng::Layer::create();
        scene->addChild(layer);
        spawner = ObjectSpawner::create();
        ASSERT_NE(spawner, nullptr);
        layer->addChild(spawner);
        spawner->setPosition(0, 250);
    }
    /// Everything the spawner dropped so far.
    std::vector<SpawnableObjectEntity*> drops() const {
        std::vector<SpawnableObjectEntity*> out;
        // Only direct children of the layer count, and the cast passes over the spawner itself.
        // The result is a separate list, so a caller may remove the drops while walking through
        // it.
        for (eng::Node* n : layer->getChildren())
            if (auto* e = dynamic_cast<SpawnableObjectEntity*>(n)) out.push_back(e);
        return out;
    }
    eng::Texture* sheet = nullptr;
    // These are plain pointers to nodes held by the scene tree, so a test that removes the layer
    // needs a reference of its own to go on using the spawner.
    eng::Layer* layer = nullptr;
    ObjectSpawner* spawner = nullptr;
};

TEST(ObjectSpawnerChoice, ADrawPicksTheFirstRunningSumStrictlyAboveIt) {
    const std::array<float, 10> sums = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.5f, 1.55f, 1.6f};
    const struct {
        float v;
        // A draw equal to a sum moves on to the next index: 0.2 gives 1, and 1.4 gives 7 because
        // the sum at 6 is not above it. At 1.6 and beyond no sum is larger, and the choice falls
        // back to 0.
        int index;
    } cases[] = {{0.0f, 0},  {0.19f, 0}, {0.2f, 1},  {0.4f, 2},  {0.7f, 3}, {1.4f, 7},
                 {1.45f, 7}, {1.5f, 8},  {1.55f, 9}, {1.59f, 9}, {1.6f, 0}, {2.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(ObjectSpawner::chooseModel(sums, c.v), c.index) << "v = " << c.v;
}

TEST_F(SpawnerTest, SetBuildsTheRunningSumsAndTheStrip) {
    EXPECT_FALSE(spawner->isActive());
    EXPECT_EQ(spawner->getAnchorPoint(), eng::Vec2(0, 0));
    spawner->set(0.5f, layer, sheet);
    // The first argument is a rate in drops per second, so 0.5 becomes a period of 1 / 0.5 = 2
    // seconds.
    EXPECT_FLOAT_EQ(spawner->getPeriod(), 2.0f);
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.5f, 1.55f, 1.6f};
    // The sums stand for seven weights of 0.2, one of 0.1 and two of 0.05. They are built by
    // repeated float addition, hence the small tolerance.
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(spawner->getCumulativeWeights()[i], expected[i], 1e-5f) << i;
    EXPECT_NEAR(spawner->getTotalWeight(), 1.6f, 1e-5f);
    const eng::Size visible = director()->getVisibleSize();
    EXPECT_FLOAT_EQ(spawner->getContentSize().width, visible.width);
    EXPECT_FLOAT_EQ(spawner->getContentSize().height, 68);
    EXPECT_EQ(spawner->getTextureRect(), eng::Rect(0, 0, visible.width, 68));
    // The update is scheduled without waiting for setIsActive(true), which this test does not
    // call; being active is a separate condition for dropping.
    EXPECT_TRUE(spawner->isUpdateScheduled());
}

TEST_F(SpawnerTest, OnlyActiveTimeCountsTowardsTheNextDrop) {
    spawner->set(0.5f, layer, sheet);  // one drop every 2 s
    spawner->setIsActive(true);
    // A period is 120 frames. The checks stop a few frames before and after it, so rounding in the
    // summed frame times cannot decide the result.
    step(115);  // 1.92 s
    EXPECT_EQ(drops().size(), 0u);
    step(10);  // 2.08 s: the first drop, 5 frames ago
    EXPECT_EQ(drops().size(), 1u);

    spawner->setIsActive(false);
    // Ten seconds, enough for five drops if the clock ran on while inactive.
    step(600);
    EXPECT_EQ(drops().size(), 1u) << "inactive time must not count";

    spawner->setIsActive(true);
    step(105);  // 5 + 105 frames = 1.83 s of active time since the drop
    EXPECT_EQ(drops().size(), 1u);
    // Now 5 + 105 + 15 = 125 active frames since the first drop, which is past the second period.
    step(15);
    EXPECT_EQ(drops().size(), 2u);
}

TEST_F(SpawnerTest, DropsLandAcrossTheMiddleOfTheViewAtTheSpawnersHeightAndSpin) {
    scene->getPhysicsWorld()->setSpeed(0);  // hold the drops where they were put
    spawner->set(60.0f, layer, sheet);      // one drop per frame
    spawner->setIsActive(true);
    step(40);
    const auto dropped = drops();
    ASSERT_EQ(dropped.size(), 40u);
    const eng::Vec2 o = director()->getVisibleOrigin();
    const eng::Size v = director()->getVisibleSize();
    bool spun = false;
    for (SpawnableObjectEntity* e : dropped) {
        // Drops keep to the middle 60 percent of the view: with an origin at 0 and a width of 480
        // points that would be x from 96 to 384.
        EXPECT_GE(e->getPositionX(), o.x + 0.2f * v.width - 1e-3f);
        EXPECT_LE(e->getPositionX(), o.x + 0.8f * v.width + 1e-3f);
        EXPECT_FLOAT_EQ(e->getPositionY(), spawner->getPositionY());
        ASSERT_NE(e->getPhysicsBody(), nullptr);
        EXPECT_LE(std::abs(e->getPhysicsBody()->getAngularVelocity()), 3.0f + 1e-3f);
        // The limit above would also hold if nothing turned, so at least one drop has to have a
        // spin.
        if (e->getPhysicsBody()->getAngularVelocity() != 0) spun = true;
    }
    EXPECT_TRUE(spun);
}

TEST_F(SpawnerTest, EveryModelTurnsUpAndObjectsOutnumberBonusesAsTheWeightsSay) {
    spawner->set(60.0f, layer, sheet);  // one drop per frame
    spawner->setIsActive(true);
    std::set<std::pair<float, float>> objectRegions;
    std::set<int> bonusTypes;
    int bonuses = 0, total = 0;
    for (int frame = 0; frame < 800; ++frame) {
        step(1);
        for (SpawnableObjectEntity* e : drops()) {
            ASSERT_NE(e, nullptr);
            ++total;
            if (auto* b = dynamic_cast<BonusEntity*>(e)) {
                ++bonuses;
                bonusTypes.insert(b->getBonusType());
            } else {
                // Plain objects are told apart by where their picture starts on the sheet, one
                // region for each of the seven models.
                objectRegions.insert({e->getTextureRect().origin.x, e->getTextureRect().origin.y});
            }
            // Removed as soon as it is counted, so that the next frame's list holds new drops only
            // and total grows by one per frame.
            e->removeFromParent();
        }
    }
    EXPECT_EQ(total, 800);
    EXPECT_EQ(objectRegions.size(), 7u);
    // The rarest models have a share of 0.05 / 1.6, or 1 in 32, which is about 25 of 800 drops,
    // enough for each to turn up.
    EXPECT_EQ(bonusTypes.size(), 3u);
    // One drop in eight is a bonus.
    EXPECT_GT(bonuses, 60);
    // An eighth of 800 is 100, with a standard deviation of about 9.4, so limits 40 away on either
    // side leave ample room for chance.
    EXPECT_LT(bonuses, 140);
}

TEST_F(SpawnerTest, WithoutALayerOrSheetNothingDropsAndTimeKeepsGrowing) {
    const struct { bool withLayer, withSheet; } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.withLayer ? "layer" : "no layer") + (c.withSheet ? ", sheet" : ", no sheet"));
        spawner->set(1.0f, c.withLayer ? layer : nullptr, c.withSheet ? sheet : nullptr);
        spawner->setIsActive(true);
        // The same spawner serves all three cases, so the growth is measured from here and not
        // from zero.
        const float before = spawner->getElapsed();
        step(180);
        EXPECT_EQ(drops().size(), 0u);
        // Three seconds at one drop per second would be three periods. The elapsed time still
        // grows by the full three, as no drop takes a period off it.
        EXPECT_GT(spawner->getElapsed(), before + 2.9f);
    }
}

TEST_F(SpawnerTest, ALevelClearedWhileTheSpawnerRunsLeavesNothingDangling) {
    spawner->set(60.0f, layer, sheet);
    spawner->setIsActive(true);
    step(3);
    // Keeps the spawner alive once its layer is removed, so that its pointer to the layer can
    // still be read.
    eng::RefPtr<ObjectSpawner> kept(spawner);
    scene->removeChild(layer);  // the layer goes, with the spawner in it
    EXPECT_EQ(spawner->getLayer(), nullptr);
    // Further frames would show an update that still reaches for the removed layer.
    step(5);
}

// A layer that says when it is freed.
class WatchedLayer : public eng::Layer {
public:
    static WatchedLayer* create(bool* gone) {
        return eng::createObject(new WatchedLayer(), [&](WatchedLayer* l) {
            // Stored before init(), because the destructor writes through this pointer without
            // checking it.
            l->gone_ = gone;
            return l->init();
        });
    }
    // The flag must outlive the layer, so a test has to let go of the layer before its local bool
    // goes out of scope.
    ~WatchedLayer() override { *gone_ = true; }

private:
    WatchedLayer() = default;
    bool* gone_ = nullptr;
};

TEST_F(SpawnerTest, ASpawnerOutsideItsLayerDropsNothing) {
    const struct {
        const char* name;
        bool layerRemoved;  // as well as the spawner moved out of it onto the scene
    } cases[] = {{"moved out of its layer", false}, {"moved out, and its layer removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool layerGone = false;
        WatchedLayer* level = WatchedLayer::create(&layerGone);
        scene->addChild(level);
        // The reference carries the spawner through the moment between leaving the level and
        // joining the scene, when it has no parent.
        eng::RefPtr<ObjectSpawner> s(ObjectSpawner::create());
        level->addChild(s.get());
        s->set(60.0f, level, sheet);  // one drop per frame
        s->setIsActive(true);
        step(2);
        ASSERT_EQ(s->getLayer(), level);
        // Leaves out the spawner, which is itself a child of the level: three children after two
        // frames mean two drops.
        const size_t dropped = level->getChildrenCount() - 1;
        ASSERT_EQ(dropped, 2u);

        // Moved without clean-up: still running and updating, only outside its layer now.
        level->removeChild(s.get(), false);
        scene->addChild(s.get());
        if (c.layerRemoved) {
            scene->removeChild(level);
            EXPECT_TRUE(layerGone) << "the spawner must not keep its layer alive";
        }
        // Counted after the moves, so the spawner's own arrival and the level's removal are
        // already included.
        const size_t sceneChildren = scene->getChildrenCount();
        step(30);
        // Still running means the missing drops come from being outside the layer and not from a
        // stopped spawner.
        EXPECT_TRUE(s->isRunning());
        EXPECT_EQ(s->getLayer(), nullptr);
        EXPECT_EQ(scene->getChildrenCount(), sceneChildren) << "nothing dropped beside the spawner";
        if (!c.layerRemoved) {
            // The spawner has left the level, so its child count now equals the number of drops
            // without subtracting one.
            EXPECT_EQ(level->getChildrenCount(), dropped) << "nor into the layer it left";
            level->removeFromParent();
        }
        s->removeFromParent();
    }
}

// Belonging to a layer goes by any depth of ancestors and not by the direct parent: here a plain
// node stands between the two, and getLayer() still returns the layer.
TEST_F(SpawnerTest, ASpawnerInsideANodeOfItsLayerStillDrops) {
    eng::Node* row = eng::Node::create();
    layer->addChild(row);
    spawner->removeFromParentAndCleanup(false);
    row->addChild(spawner);
    spawner->set(60.0f, layer, sheet);
    spawner->setIsActive(true);
    step(3);
    EXPECT_EQ(spawner->getLayer(), layer);
    // drops() looks at the layer's direct children only, so finding three there proves that none
    // went into the row node.
    EXPECT_EQ(drops().size(), 3u) << "drops land on the layer, not beside the spawner";
}

TEST_F(SpawnerTest, ALayerHoldingItsSpawnerIsFreedWithItsSceneEvenWithoutCleanup) {
    // A level of its own whose scene is let go without the clean-up a scene change would do.
    eng::RefPtr<eng::Scene> level(eng::Scene::createWithPhysics());
    bool layerGone = false;
    WatchedLayer* watched = WatchedLayer::create(&layerGone);
    level->addChild(watched);
    ObjectSpawner* s = ObjectSpawner::create();
    watched->addChild(s);
    s->set(1.0f, watched, sheet);
    s->setIsActive(true);
    step(1);
    // Lets go of the scene, and with it the layer and the spawner. A spawner holding a counted
    // reference to its layer would keep both alive, as the layer already holds the spawner as its
    // child.
    level = nullptr;
    EXPECT_TRUE(layerGone) << "no cycle between the layer and its spawner";
    // One more frame after the release would expose an update still scheduled for the freed
    // spawner.
    step(1);
}

}  // namespace
