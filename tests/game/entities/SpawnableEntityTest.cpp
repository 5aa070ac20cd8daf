// Falling objects and bonuses: the models behind an index, their bodies, the burst (its
// frames, playing once, removing the object) and bonuses whose image is missing.

#include "EntityFixture.h"

#include "entities/BonusEntity.h"
#include "entities/SpawnableObjectEntity.h"
#include "physics/PhysicsBody.h"
#include "render/Texture.h"
#include "scene/Animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using entitytest::EntityTest;
using entitytest::expectRectPx;
using entitytest::kLargeScale;

// The burst: four frames of 0.1 s = 24 frames of 1/60 s.
constexpr int kBurstFrames = 24;

// Builds falling objects and bonuses from their model index and checks the region, body and burst
// each one ends up with. Objects are cut from the level sheet loaded in SetUp(), while bonuses
// load images of their own. The burst action is ready from creation, but it runs only after
// blowUp(), and the node leaves its parent when the burst is over. Tests that look at an entity
// after that hold it in a RefPtr, and time is counted in frames through kBurstFrames.
class SpawnableTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        sheet = director()->getTextureCache().addImage("bounce/bouncelevel.png");
        ASSERT_NE(sheet, nullptr);
    }
    // Regions are stored in points, so multiplying by the content scale restores the art pixels in
    // which the model tables are written.
    eng::Rect shownPx(const eng::Sprite* s) const {
        const eng::Rect& r = s->getTextureRect();
        return {r.origin.x * kLargeScale, r.origin.y * kLargeScale, r.size.width * kLargeScale,
                r.size.height * kLargeScale};
    }
    eng::Texture* sheet = nullptr;
};

// The wrap gives a result from 0 to 6 for negative indexes too: 9 becomes 2, and -1 becomes 6,
// where the plain C++ remainder would be -1.
TEST_F(SpawnableTest, AnObjectIndexWrapsOntoTheSevenModels) {
    const struct {
        int index;
        int model;
    } cases[] = {{0, 0}, {6, 6}, {7, 0}, {9, 2}, {-1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        SpawnableObjectEntity* e = SpawnableObjectEntity::createFromModel(c.index, sheet);
        ASSERT_NE(e, nullptr);
        const eng::Rect& m = SpawnableObjectEntity::mModels[size_t(c.model)].region;
        expectRectPx(shownPx(e), m.origin.x, m.origin.y, m.size.width, m.size.height, "region");
        ASSERT_NE(e->getPhysicsBody(), nullptr);
    }
    // The loop compares entities with the table itself; these literal numbers also pin one entry
    // of the table.
    expectRectPx(SpawnableObjectEntity::mModels[2].region, 1879, 236, 137, 177, "model 2");
}

TEST_F(SpawnableTest, AnObjectHasItsTaggedPolygonBodyCentredAndTurnedUp) {
    SpawnableObjectEntity* e = SpawnableObjectEntity::createFromModel(6, sheet);
    ASSERT_NE(e, nullptr);
    scene->addChild(e);
    EXPECT_EQ(e->getTag(), 512);
    EXPECT_FLOAT_EQ(e->getScale(), 0.75f);
    EXPECT_TRUE(e->isUpdateScheduled());
    eng::PhysicsBody* b = e->getPhysicsBody();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), 512);
    EXPECT_EQ(b->getCategoryBitmask(), 512u);
    // The mask 0x190 is 256 + 128 + 16, so it does not include the object's own category, 512.
    EXPECT_EQ(b->getContactTestBitmask(), 0x190u);
    EXPECT_FLOAT_EQ(b->getMass(), 90);
    EXPECT_FLOAT_EQ(b->getLinearDamping(), 0.6f);
    EXPECT_FLOAT_EQ(b->getAngularDamping(), 0.2f);
    EXPECT_TRUE(b->isDynamic());
    EXPECT_TRUE(b->isGravityEnabled());
    ASSERT_NE(b->getFirstShape(), nullptr);
    EXPECT_EQ(b->getFirstShape()->getMaterial(), eng::PhysicsMaterial(1, 1, 0.7f));
    // Model 6 is 126 × 102 px; its outline spans x 0..122 and y 9..98 (y down from the top).
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Outline points are measured from the centre of the picture, (63, 51), with y turned upwards.
    // The top at y = 9 becomes 51 - 9 = 42 px above the centre, about 9.84 points, and the bottom
    // at 98 becomes 47 px below it. The node's scale of 0.75 is not part of these local values.
    for (const eng::Vec2& p : b->getFirstShape()->getLocalPoints()) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, (0 - 63) / kLargeScale, 1e-3f);
    EXPECT_NEAR(maxX, (122 - 63) / kLargeScale, 1e-3f);
    EXPECT_NEAR(maxY, (51 - 9) / kLargeScale, 1e-3f) << "the top of the outline must end up on top";
    EXPECT_NEAR(minY, (51 - 98) / kLargeScale, 1e-3f);
}

// The index wraps over three types, and the icon's left edge is the type's place times 292 px:
// index 5 gives place 2 and x = 584, index 3 starts again at 0.
TEST_F(SpawnableTest, ABonusIndexGivesItsTypeAndIcon) {
    const struct {
        int index;
        BonusType type;
        float iconXPx;
    } cases[] = {{0, BonusTypePoints, 0}, {4, BonusTypeBoost, 292}, {5, BonusTypePower, 584}, {3, BonusTypePoints, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        BonusEntity* b = BonusEntity::createFromModel(c.index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getBonusType(), c.type);
        EXPECT_EQ(b->getTexture()->getPath(), "bonus.png");
        expectRectPx(shownPx(b), c.iconXPx, 0, 292, 292, "icon");
    }
}

TEST_F(SpawnableTest, ABonusHasATaggedCircleBodyOfTheDefaultMaterial) {
    BonusEntity* bonus = BonusEntity::createFromModel(1);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->getTag(), 2);
    EXPECT_FLOAT_EQ(bonus->getScale(), 0.65f);
    eng::PhysicsBody* b = bonus->getPhysicsBody();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), 2);
    EXPECT_EQ(b->getCategoryBitmask(), 2u);
    // The mask 0x1b5 holds the three bits of the object's mask plus 32, 4 and 1, and leaves out
    // the bonus category, 2.
    EXPECT_EQ(b->getContactTestBitmask(), 0x1b5u);
    EXPECT_FLOAT_EQ(b->getMass(), 90);
    EXPECT_FLOAT_EQ(b->getLinearDamping(), 0.6f);
    EXPECT_FLOAT_EQ(b->getAngularDamping(), 0.2f);
    ASSERT_NE(b->getFirstShape(), nullptr);
    EXPECT_EQ(b->getFirstShape()->getType(), eng::PhysicsShape::Type::Circle);
    // The radius is 100 px of art, 23.4375 points, before the node's scale of 0.65; the circle is
    // smaller than the 292 px icon, whose half width is 146.
    EXPECT_NEAR(b->getFirstShape()->getLocalRadius(), 100 / kLargeScale, 1e-4f);
    EXPECT_EQ(b->getFirstShape()->getMaterial(), eng::PhysicsMaterial(0.1f, 0.5f, 0.5f));
}

TEST_F(SpawnableTest, BurstFramesOfObjectsComeFromTheLevelSheetAndOfBonusesFromTheirOwn) {
    const struct {
        const char* what;
        SpawnableObjectEntity* entity;
        const char* sheetPath;
        float leftXPx, topYPx, rowStepPx;
    } cases[] = {{"object", SpawnableObjectEntity::createFromModel(3, sheet), "bounce/bouncelevel.png", 1546, 816, 512},
                 {"bonus", BonusEntity::createFromModel(2), "bonusburst.png", 0, 0, 420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.entity, nullptr);
        ASSERT_NE(c.entity->getBlowUpAction(), nullptr);
        eng::Animation* a = c.entity->getBlowUpAction()->getAnimation();
        ASSERT_EQ(a->getFrames().size(), 4u);
        EXPECT_FLOAT_EQ(a->getDelayPerUnit(), 0.1f);
        // Frames run left to right, then down a row. For the object, frame 3 starts at (1546 +
        // 228, 816 + 512) = (1774, 1328). Its rows are 512 px apart although a frame is 420 high,
        // while the bonus rows touch.
        const float xs[] = {c.leftXPx, c.leftXPx + 228, c.leftXPx, c.leftXPx + 228};
        const float ys[] = {c.topYPx, c.topYPx, c.topYPx + c.rowStepPx, c.topYPx + c.rowStepPx};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(a->getFrames()[i]->getTexture()->getPath(), c.sheetPath);
            expectRectPx(framePx(a->getFrames()[i]), xs[i], ys[i], 228, 420, "frame " + std::to_string(i));
        }
    }
}

TEST_F(SpawnableTest, ABurstObjectIsRemovedOnceItsBurstHasPlayed) {
    const struct {
        const char* what;
        bool withBody;
    } cases[] = {{"object with its body", true}, {"object without a body", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RefPtr<SpawnableObjectEntity> e(SpawnableObjectEntity::createFromModel(0, sheet));
        // Held apart from the entity, so that its enabled state can still be read after the case
        // without a body detaches it.
        eng::RefPtr<eng::PhysicsBody> body(e->getPhysicsBody());
        if (!c.withBody) e->setPhysicsBody(nullptr);
        scene->addChild(e.get());
        step(3);
        ASSERT_TRUE(e->isBlowUpPossible());
        e->blowUp();
        EXPECT_FALSE(e->isBlowUpPossible());
        EXPECT_EQ(body->isEnabled(), !c.withBody) << "only an attached body is disabled";
        // No frame has been stepped since blowUp(), so the first burst picture must be shown by
        // the call itself.
        EXPECT_TRUE(e->isFrameDisplayed(e->getBlowUpAction()->getAnimation()->getFrames()[0]));
        // Two frames short of the 24 the object must still be there; the next step brings the
        // count to 25, past the end.
        step(kBurstFrames - 2);
        EXPECT_EQ(e->getParent(), scene) << "removed before the burst ended";
        step(3);
        EXPECT_EQ(e->getParent(), nullptr);
        EXPECT_FALSE(e->isUpdateScheduled());
    }
}

TEST_F(SpawnableTest, ASecondBlowUpNeitherRestartsNorProlongsTheBurst) {
    eng::RefPtr<BonusEntity> b(BonusEntity::createFromModel(0));
    scene->addChild(b.get());
    b->blowUp();
    step(15);
    eng::Animate* burst = b->getBlowUpAction();
    // After 15 frames, or 0.25 s, the burst is in its third picture, so a restart would show as a
    // jump back to the first.
    const int frameBefore = burst->getCurrentFrameIndex();
    b->blowUp();
    EXPECT_EQ(burst->getCurrentFrameIndex(), frameBefore);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    // This makes 26 frames since the first call, enough for one burst of 24; a restart at frame 15
    // would last until frame 39.
    step(kBurstFrames - 15 + 2);
    EXPECT_EQ(b->getParent(), nullptr) << "the burst is timed from the first blowUp";
}

TEST_F(SpawnableTest, AnObjectThatNeverBurstsStays) {
    SpawnableObjectEntity* e = SpawnableObjectEntity::createFromModel(1, sheet);
    BonusEntity* b = BonusEntity::createFromModel(1);
    scene->addChild(e);
    scene->addChild(b);
    // Two seconds is five times the length of a burst, so a burst started by mistake would have
    // removed the node by now.
    step(120);
    EXPECT_EQ(e->getParent(), scene);
    EXPECT_EQ(b->getParent(), scene);
}

TEST_F(SpawnableTest, MissingArtLeavesTheNodeOrItsBurstOut) {
    // The sheet is needed again below, and this reference keeps it alive when the cache is
    // emptied.
    eng::RefPtr<eng::Texture> keepSheet(sheet);
    useEmptyAssets();
    // Changing the folder alone is not enough, since an image loaded earlier could still be served
    // from the cache.
    director()->getTextureCache().removeAllTextures();
    EXPECT_EQ(BonusEntity::createFromModel(0), nullptr);
    EXPECT_EQ(logs("bonus.png").size(), 1u);
    EXPECT_EQ(SpawnableObjectEntity::createFromModel(0, nullptr), nullptr);

    // A bonus whose burst art is missing still bursts: it leaves at once.
    eng::RefPtr<BonusEntity> b(BonusEntity::create(BonusEntity::mModels[1], BonusTypeBoost, sheet));
    ASSERT_NE(b.get(), nullptr);
    // The icon's texture was handed in directly, so the bonus exists, and only its burst, which
    // needs bonusburst.png, is left out.
    EXPECT_EQ(b->getBlowUpAction(), nullptr);
    EXPECT_EQ(logs("bonusburst.png").size(), 1u);
    scene->addChild(b.get());
    step(2);
    EXPECT_EQ(b->getParent(), scene);
    b->blowUp();
    // With no animation to wait for, a single frame is enough for the bonus to be gone.
    step(1);
    EXPECT_EQ(b->getParent(), nullptr);
}

}  // namespace
