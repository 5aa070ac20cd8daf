// Placing and cutting in pixels of the art: the three position setters, frames and bodies
// at content scales 1, 2 and 4, with the visible origin moved off zero.

#include "support/EngineFixture.h"

#include "actions/Actions.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/SpriteEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion from art pixels to points by setting a known content scale, giving an
// entity, frame or body a size or place in pixels, and comparing the points that come out. Placing
// involves two steps, dividing by the content scale and adding the visible origin, and the tests
// tell them apart by using an origin that is not zero. Sizes and rectangles are only divided. Set
// the frame size and content scale before creating entities or frames, because rectangles are
// converted with the scale in force at that moment.
class GameEntityTest : public testsupport::EngineTest {
protected:
    // A 480 x 288 frame shows the middle 288 points of the 320-high design: origin (0, 16).
    void useOffsetOrigin(float k) {
        director()->setFrameSize({480, 288});
        director()->setContentScaleFactor(k);
        // A failed ASSERT returns from this helper only; the calling test carries on with the
        // wrong origin and reports further failures.
        ASSERT_EQ(director()->getVisibleOrigin(), eng::Vec2(0, 16));
    }
    SpriteEntity* entity() {
        writePng("sheet.png", 512, 512, {51, 102, 204, 255});
        eng::Texture* t = director()->getTextureCache().addImage("sheet.png");
        return SpriteEntity::create(t, {0, 0, 64, 64});
    }
};

TEST_F(GameEntityTest, ThePositionSettersConvertAsTheirUnitsSay) {
    const struct {
        float k;
        bool offsetOrigin;
        // Expected points after giving (10, 20) to each setter. In the second row the pixel form
        // is (10, 20) / 2 + (0, 16) = (5, 26), the scaled form skips the division and gives (10,
        // 36), and the raw form does neither. In the first row all three agree, which is why it
        // alone would prove little.
        eng::Vec2 px, scaled, raw;
    } cases[] = {
        {1, false, {10, 20}, {10, 20}, {10, 20}},
        {2, true, {5, 26}, {10, 36}, {10, 20}},
    };
    for (auto& c : cases) {
        if (c.offsetOrigin) {
            useOffsetOrigin(c.k);
        } else {
            director()->setFrameSize({480, 320});  // the design exactly: origin (0, 0)
            director()->setContentScaleFactor(c.k);
        }
        SpriteEntity* e = entity();
        ASSERT_NE(e, nullptr);
        e->setPosition(10, 20);
        EXPECT_EQ(e->getPosition(), c.px) << "px from the origin, k = " << c.k;
        e->setPosition(eng::Vec2(10, 20));  // the point form goes through the same conversion
        EXPECT_EQ(e->getPosition(), c.px);
        e->setPositionScaled(10, 20);
        EXPECT_EQ(e->getPosition(), c.scaled) << "points from the origin, k = " << c.k;
        e->setPositionFromOrigin(10, 20);
        EXPECT_EQ(e->getPosition(), c.raw) << "raw points, k = " << c.k;
        // A zero move shows that move() adds to the raw position: passing (10, 20) back through
        // the pixel setter would put the entity at (5, 26) in the second case.
        e->move(0, 0);
        EXPECT_EQ(e->getPosition(), c.raw);
        e->move(3, -4);
        EXPECT_EQ(e->getPosition(), c.raw + eng::Vec2(3, -4));
    }
}

TEST_F(GameEntityTest, MovesAndBodiesPlaceTheEntityInPointsNotInArtPixels) {
    // At k = 2 with the origin at (0, 16), a move that went through the pixel setter would
    // land at (0, 16) + p / 2: a zero move from (200, 100) would end at (100, 66).
    useOffsetOrigin(2);
    eng::Scene* scene = runScene(eng::Scene::createWithPhysics());
    // Without gravity the dynamic body keeps its height, so its end depends on its velocity alone.
    scene->getPhysicsWorld()->setGravity({0, 0});
    const struct {
        const char* name;
        eng::Action* (*move)();  // null: a dynamic body moving 10 points/s to the right instead
        eng::Vec2 end;
    } cases[] = {
        {"zero move",
         []() -> eng::Action* {
             return eng::MoveBy::create(0.5f, {0, 0});
         },
         {200, 100}},
        {"move by",
         []() -> eng::Action* {
             return eng::MoveBy::create(0.5f, {10, -4});
         },
         {210, 96}},
        {"move to",
         []() -> eng::Action* {
             return eng::MoveTo::create(0.5f, {120, 40});
         },
         {120, 40}},
        {"dynamic body", nullptr, {210, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteEntity* e = entity();
        ASSERT_NE(e, nullptr);
        // Placed in raw points, so the starting place is free of the conversion under test.
        e->setPositionFromOrigin(200, 100);
        scene->addChild(e);
        if (c.move) {
            e->runAction(c.move());
        } else {
            eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(20, {1, 0, 0}, {});
            ASSERT_NE(body, nullptr);
            e->setPhysicsBody(body);
            body->setVelocity({10, 0});
        }
        // Sixty frames are one second: the body covers 10 points, from x 200 to 210, while the
        // half-second actions finish midway and must then leave the entity where it stopped.
        step(60);
        EXPECT_NEAR(e->getPositionX(), c.end.x, 1e-3f);
        EXPECT_NEAR(e->getPositionY(), c.end.y, 1e-3f);
        // Clears the scene for the next case, whose entity starts at the same spot.
        e->removeFromParent();
    }
}

TEST_F(GameEntityTest, TheRightEdgeOfTheViewIsItsWidthInPixels) {
    useOffsetOrigin(2);
    SpriteEntity* e = entity();
    const eng::Size v = director()->getVisibleSize();
    // The view's width in points times the scale of 2 is its width in pixels; the setter halves it
    // again and adds the origin, so y = 0 ends at 16.
    e->setPosition(v.width * 2, 0);
    EXPECT_EQ(e->getPosition(), eng::Vec2(director()->getVisibleOrigin().x + v.width, 16));
}

TEST_F(GameEntityTest, FramesAndBodiesAreCutInPixelsOfTheArt) {
    director()->setContentScaleFactor(4);
    writePng("cells.png", 912, 840, {0, 170, 0, 255});
    // The cell ends at 456 x 840 px, exactly on the bottom edge of the image, so it is the largest
    // row that fits. Divided by 4 it becomes (57, 105, 57, 105) points.
    eng::SpriteFrame* f = SpriteFrameUtils::createAutoScaling("cells.png", {228, 420, 228, 420});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), eng::Rect(57, 105, 57, 105));
    EXPECT_FALSE(f->isRotated());
    EXPECT_EQ(SpriteFrameUtils::createAutoScaling("missing.png", {0, 0, 1, 1}), nullptr);

    director()->setContentScaleFactor(2);
    const eng::PhysicsMaterial m{1, 0.2f, 0.3f};
    // The radius is in pixels and is halved to 30 points, whereas the offset is already in points
    // and stays (7, 9).
    eng::PhysicsBody* circle = PhysicsBodyUtils::createCircle(60, m, {7, 9});
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->getFirstShape()->getLocalRadius(), 30);
    EXPECT_EQ(circle->getFirstShape()->getOffset(), eng::Vec2(7, 9)) << "offsets are not converted";
    EXPECT_NE(PhysicsBodyUtils::createBox({200, 100}, m, {}), nullptr);
    EXPECT_TRUE(logs("reaches outside").empty());
}

TEST_F(GameEntityTest, AnEntityRectIsDividedByTheContentScale) {
    director()->setContentScaleFactor(4);
    writePng("sheet.png", 512, 512, {51, 102, 204, 255});
    // All four numbers are divided by 4, and the content size follows the converted rectangle, not
    // the pixel one.
    SpriteEntity* e = SpriteEntity::create(director()->getTextureCache().addImage("sheet.png"), {40, 80, 120, 160});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTextureRect(), eng::Rect(10, 20, 30, 40));
    EXPECT_EQ(e->getContentSize(), eng::Size(30, 40));
    EXPECT_EQ(SpriteEntity::create(nullptr, {0, 0, 4, 4}), nullptr);
}

}  // namespace
