// Bodies follow their nodes' world transforms (position, rotation, scale, parents), and
// dynamic bodies move their nodes after each step, in the node's parent space.

#include "PhysicsTestSupport.h"
#include "support/UnitsNode.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using namespace physics_test;
using eng::Node;
using eng::PhysicsBody;
using eng::PhysicsShape;
using eng::Size;
using eng::Vec2;

// The tolerance applies to each axis on its own, not to the distance between the points.
void expectNear(Vec2 actual, Vec2 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct ScaleRow {
    float scaleX, scaleY;
    // A circle stays a circle under uneven scale: its radius grows by the square root of |scaleX *
    // scaleY|. For 1 x 2 that is 10 * 1.414 = 14.14, and for the mirrored -1 x 1 it stays 10.
    float radius;  // of a circle of radius 10
    // A box follows each axis separately, and a negative scale still gives a positive size.
    Size boxSize;  // of a 10 × 100 box
};
void PrintTo(const ScaleRow& row, std::ostream* os) {
    *os << "scale " << row.scaleX << " x " << row.scaleY;
}

class ScaledNodeTest : public WorldTest, public ::testing::WithParamInterface<ScaleRow> {};

TEST_P(ScaledNodeTest, ShapesTakeTheNodeScale) {
    const ScaleRow row = GetParam();
    PhysicsBody* circle = still(PhysicsBody::createCircle(10));
    PhysicsBody* box = still(PhysicsBody::createBox({10, 100}));
    Node* a = place(circle, {0, 0});
    Node* b = place(box, {100, 0});
    for (Node* n : {a, b}) {
        // The scale is set after the bodies were attached, so it has to reach existing shapes by
        // the next frame.
        n->setScaleX(row.scaleX);
        n->setScaleY(row.scaleY);
    }
    frames(1);
    EXPECT_NEAR(circle->getFirstShape()->getRadius(), row.radius, 1e-4);
    // The local radius keeps the size the shape was created with; only the world radius takes the
    // scale.
    EXPECT_FLOAT_EQ(circle->getFirstShape()->getLocalRadius(), 10);
    // The seeds lie far outside the scene, so the first point replaces all four. Measuring extents
    // instead of single corners keeps the check independent of point order, which mirroring may
    // change.
    float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (Vec2 p : box->getFirstShape()->getWorldPoints()) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    EXPECT_NEAR(x1 - x0, row.boxSize.width, 1e-3);
    EXPECT_NEAR(y1 - y0, row.boxSize.height, 1e-3);
    // Scaling must leave the box centred on its node at x 100.
    EXPECT_NEAR((x0 + x1) / 2, 100, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledNodeTest,
                         ::testing::Values(ScaleRow{1, 1, 10, {10, 100}}, ScaleRow{0.5f, 0.5f, 5, {5, 50}},
                                           ScaleRow{2, 2, 20, {20, 200}},
                                           ScaleRow{1, 2, 10 * std::sqrt(2.0f), {10, 200}},
                                           ScaleRow{-1, 1, 10, {10, 100}}));

TEST_F(WorldTest, HalfScaledBallRestsAtHalfItsRadius) {
    place(still(PhysicsBody::createBox({400, 20}, {1, 0, 1})), {0, -10});
    PhysicsBody* ball = PhysicsBody::createCircle(20, {1, 0, 1});
    Node* n = place(ball, {0, 40});
    n->setScale(0.5f);
    frames(240);
    // The ground's top is at -10 + 10 = 0 and the ball's scaled radius is 20 * 0.5 = 10, so its
    // centre comes to rest at 10.
    EXPECT_NEAR(n->getPositionY(), 10, 0.3);
    EXPECT_NEAR(ball->getVelocity().length(), 0, 0.5);
}

TEST_F(WorldTest, RescalingKeepsAnOngoingContact) {
    world_->setGravity({0, 0});
    listen();
    place(still(PhysicsBody::createBox({20, 20})), {0, 0});
    Node* grows = place(still(PhysicsBody::createCircle(5)), {12, 0});
    frames(2);
    ASSERT_EQ(begins(), 1);
    // The circle's left edge moves from 12 - 5 = 7 to 12 - 7.5 = 4.5, both inside the box that
    // ends at x 10. The overlap never stops, so the resize must not show up as a separate followed
    // by a new begin.
    grows->setScale(1.5f);
    frames(2);
    EXPECT_EQ(begins(), 1);
    EXPECT_EQ(separates(), 0);
}

TEST_F(WorldTest, BodyOnAChildFollowsItsParentsTransform) {
    Node* parent = Node::create();
    parent->setPosition({100, 100});
    parent->setScale(2);
    parent->setRotation(90);  // clockwise: the child's +x points down the screen
    scene_->addChild(parent);
    PhysicsBody* body = still(PhysicsBody::createCircle(5, {}, {3, 0}));
    Node* child = place(body, {10, 0}, parent);
    frames(1);
    // The child's 10 points are doubled to 20 and turned to point down, so the body lands at 100 -
    // 20 = 80.
    expectNear(body->getPosition(), {100, 80}, 1e-3);
    EXPECT_NEAR(body->getRotation(), 90, 1e-3);
    EXPECT_NEAR(body->getFirstShape()->getRadius(), 10, 1e-4);
    // The offset turns and scales with the node: 3 points along the child's x, doubled.
    expectNear(body->getFirstShape()->getWorldPoints()[0], {100, 74}, 1e-3);

    // Only the parent changes here; the child's own position stays as it was, yet its body has to
    // follow.
    parent->setPosition({0, 0});
    frames(1);
    expectNear(body->getPosition(), child->convertToWorldSpaceAR({0, 0}), 1e-3);
    expectNear(body->getPosition(), {0, -20}, 1e-3);
}

// A body is synced again only when something on the way from its node to the root changed:
// whatever changed, and whether the body is still or at rest after a write-back, it follows.
TEST_F(WorldTest, ABodyFollowsWhateverMovedOnTheWayToTheRoot) {
    world_->setGravity({0, 0});
    // Two branches hang from the scene: grandparent, parent and node in one, and other as the
    // place the node can move to.
    struct Tree {
        Node *grandparent, *parent, *other, *node;
    };
    // Each case changes a different link of the chain. The node starts at 100 + 10 + 2 * 4 = 118
    // and 50 + 20 + 2 * 5 = 80 in the world; scaling the grandparent by 3, for example, takes it
    // to (154, 140).
    const struct {
        const char* name;
        void (*change)(const Tree&);
    } cases[] = {
        {"the grandparent moved",
         [](const Tree& t) {
             t.grandparent->setPosition({-30, 40});
         }},
        {"the grandparent scaled", [](const Tree& t) { t.grandparent->setScale(3); }},
        {"the parent turned", [](const Tree& t) { t.parent->setRotation(90); }},
        {"the node moved",
         [](const Tree& t) {
             t.node->setPosition({7, -3});
         }},
        {"the node went to another parent",
         [](const Tree& t) {
             // Without this reference, removal could drop the last one and destroy the node before
             // it is added to the other parent.
             eng::RefPtr<Node> keep(t.node);
             t.node->removeFromParent();
             t.other->addChild(t.node);
         }},
    };
    // A dynamic body is also written back to its node after each step, so it checks that this does
    // not hide a later change to the tree.
    for (const bool dynamic : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dynamic ? ", a body at rest" : ", a still body"));
            Tree t{};
            t.grandparent = Node::create();
            t.grandparent->setPosition({100, 50});
            scene_->addChild(t.grandparent);
            t.parent = Node::create();
            t.parent->setPosition({10, 20});
            t.parent->setScale(2);
            t.grandparent->addChild(t.parent);
            t.other = Node::create();
            t.other->setPosition({-200, -100});
            scene_->addChild(t.other);
            PhysicsBody* body = PhysicsBody::createCircle(5);
            body->setDynamic(dynamic);
            t.node = place(body, {4, 5}, t.parent);
            frames(3);  // synced, stepped and (a dynamic body) written back, then left alone
            // Confirms that body and node agree beforehand, so a failure further down comes from
            // the change itself.
            expectNear(body->getPosition(), t.node->convertToWorldSpaceAR({0, 0}), 1e-3);
            c.change(t);
            frames(1);
            expectNear(body->getPosition(), t.node->convertToWorldSpaceAR({0, 0}), 1e-3);
            // Later frames must not bring back the old place, for instance by writing a stale
            // position to the node.
            frames(2);
            expectNear(body->getPosition(), t.node->convertToWorldSpaceAR({0, 0}), 1e-3);
            // Both branches go before the next case; otherwise its body would start on top of this
            // one and collide with it.
            t.grandparent->removeFromParent();
            t.other->removeFromParent();
        }
    }
}

TEST_F(WorldTest, BodySitsOnTheNodesAnchorPoint) {
    Node* n = Node::create();
    n->setContentSize({40, 20});
    n->setAnchorPoint({0, 0});
    n->setPosition({50, 60});
    PhysicsBody* body = still(PhysicsBody::createBox({40, 20}));
    n->setPhysicsBody(body);
    scene_->addChild(n);
    frames(1);
    // The body's centre is at the node's position, where the anchor is, and not at the middle of
    // the content, which would be (70, 70) with this anchor.
    expectNear(body->getPosition(), {50, 60}, 1e-4);
    // Moving the anchor shifts the content around the position, so the body stays where it is.
    n->setAnchorPoint({0.5f, 0.5f});
    frames(1);
    expectNear(body->getPosition(), {50, 60}, 1e-4);
}

TEST_F(WorldTest, DynamicBodyMovesItsNodeInParentSpace) {
    world_->setGravity({0, 0});
    Node* parent = Node::create();
    parent->setPosition({100, 50});
    parent->setScale(2);
    scene_->addChild(parent);
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    Node* n = place(ball, {0, 0}, parent);
    ball->setVelocity({60, 0});
    ball->setAngularVelocity(float(M_PI / 2));  // a quarter turn a second, counter-clockwise
    frames(60);
    expectNear(ball->getPosition(), {160, 50}, 1e-3);
    expectNear(n->getPosition(), {30, 0}, 1e-3);  // half as far in the doubled parent
    EXPECT_NEAR(n->getRotation(), -90, 1e-2);     // node rotations run clockwise
    frames(120);
    // Three seconds at a quarter turn each add up to -270; an angle folded into ±180 would read 90
    // instead.
    EXPECT_NEAR(n->getRotation(), -270, 1e-2);  // no jump back at ±180
}

using testsupport::UnitsNode;

TEST_F(WorldTest, ABodyMovesItsNodeInParentPointsWhateverTheNodesOwnSetterTakes) {
    const struct {
        const char* name;
        float parentScale;
        // The ball moves 10 points in the world in both cases; dividing by the parent's scale
        // gives 10 / 1 = 10 and 10 / 2 = 5.
        Vec2 moved;  // in the parent's points, after 1 s at 10 points/s to the right
    } cases[] = {{"on the scene", 1, {10, 0}}, {"in a doubled parent", 2, {5, 0}}};
    world_->setGravity({0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setScale(c.parentScale);
        scene_->addChild(parent);
        UnitsNode* n = UnitsNode::create();
        n->setRawPosition({40, 30});
        PhysicsBody* ball = PhysicsBody::createCircle(5);
        n->setPhysicsBody(ball);
        parent->addChild(n);
        ball->setVelocity({10, 0});
        frames(60);
        // The expected value is in the parent's points, as getPosition reports it, so the
        // write-back must not pass points to a setter that takes other units.
        expectNear(n->getPosition(), Vec2(40, 30) + c.moved, 1e-3);
        // Converting the node's place back to the world must give the body's position again, so
        // the two agree in both directions.
        expectNear(ball->getPosition(), n->convertToWorldSpaceAR({0, 0}), 1e-3);
        parent->removeFromParent();
    }
}

TEST_F(WorldTest, WriteBackUnderARotatedParent) {
    world_->setGravity({0, 0});
    Node* parent = Node::create();
    parent->setRotation(90);
    scene_->addChild(parent);
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    Node* n = place(ball, {0, 0}, parent);
    ball->setVelocity({0, -30});  // the parent's +x, once turned clockwise by 90°, points down
    frames(60);
    expectNear(n->getPosition(), {30, 0}, 1e-3);
    // The body itself is turned 90 in the world, as its parent is. The write-back has to take the
    // parent's turn off again, or the node would read 90.
    EXPECT_NEAR(n->getRotation(), 0, 1e-3);
}

TEST_F(WorldTest, RepositionedDynamicBodyKeepsItsVelocity) {
    world_->setGravity({0, 0});
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    Node* n = place(ball, {0, 0});
    ball->setVelocity({60, 0});
    frames(30);
    n->setPosition({-200, 10});
    n->setRotation(45);
    frames(1);
    // The new position is taken over before the step, which then moves the ball one frame further:
    // -200 + 60 / 60 = -199. The jump itself must not count as motion.
    expectNear(ball->getPosition(), {-199, 10}, 1e-3);
    EXPECT_NEAR(ball->getRotation(), 45, 1e-3);
    EXPECT_FLOAT_EQ(ball->getVelocity().x, 60);
}

TEST_F(WorldTest, ConcaveOutlineBecomesItsHull) {
    // An L whose corner at (1, 1) points inwards; the offset passed below shifts every point by 10
    // along x, so that corner would appear as (11, 1).
    const Vec2 ell[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    PhysicsBody* body = PhysicsBody::createPolygon(ell, 6, {}, {10, 0});
    const auto& pts = body->getFirstShape()->getLocalPoints();
    EXPECT_EQ(pts.size(), 5u);
    for (Vec2 p : pts) EXPECT_FALSE(p == Vec2(11, 1)) << "the inner corner is gone";
    // The hull is the 4 x 4 square without the triangle between (4, 1), (4, 4) and (1, 4): 16 - 3
    // * 3 / 2 = 11.5.
    EXPECT_NEAR(body->getFirstShape()->getArea(), 16 - 4.5, 1e-4);
    EXPECT_EQ(body->getFirstShape()->getType(), PhysicsShape::Type::Polygon);
}

TEST_F(WorldTest, NodeWithoutRunningSceneKeepsItsBodyOutOfTheWorld) {
    Node* loose = Node::create();
    PhysicsBody* body = PhysicsBody::createCircle(5);
    loose->setPhysicsBody(body);
    EXPECT_EQ(body->getWorld(), nullptr);
    // Joining the running scene registers the body at once, with no frame in between, and removal
    // takes it out just as directly.
    scene_->addChild(loose);
    EXPECT_EQ(body->getWorld(), world_);
    // Even without cleanup, leaving the scene has to take the body out of the world.
    loose->removeFromParentAndCleanup(false);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_TRUE(world_->bodies().empty());
    loose->setPhysicsBody(nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
}

}  // namespace

namespace {

struct ParentRow {
    const char* name;
    float rotation, scaleX, scaleY;
    // Given in the parent's space, so a mirrored parent flips the sign: the same turn of the body
    // reads as 90 there and as -90 under the other parents.
    float expectedRotation;  // of the node after the body turned a quarter counter-clockwise
};
void PrintTo(const ParentRow& row, std::ostream* os) {
    *os << row.name;
}

class SpinUnderParentTest : public WorldTest, public ::testing::WithParamInterface<ParentRow> {};

TEST_P(SpinUnderParentTest, NodeShowsTheBodysTurn) {
    const ParentRow row = GetParam();
    world_->setGravity({0, 0});
    Node* parent = Node::create();
    parent->setPosition({30, 40});
    parent->setRotation(row.rotation);
    parent->setScaleX(row.scaleX);
    parent->setScaleY(row.scaleY);
    scene_->addChild(parent);
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    Node* n = place(ball, {0, 0}, parent);
    // Lets the body take on its parent's rotation before start is read; under the parent turned by
    // 90 it does not begin at 0.
    frames(1);
    const double start = ball->getRotation();
    ball->setAngularVelocity(float(M_PI / 2));
    frames(60);
    // Under the stretched parent the angles agree because a full quarter turn leads from one
    // stretch axis to the other; halfway through, the node's local angle and the world angle would
    // differ.
    EXPECT_NEAR(n->getRotation(), row.expectedRotation, 0.05);
    EXPECT_NEAR(ball->getRotation() - start, -90, 0.05);
    // Whatever the parent, the node's world x axis points where the body does.
    const eng::Affine w = n->getNodeToWorldTransform();
    // a and b are the image of the node's x axis, and atan2 gives its angle counter-clockwise; the
    // minus sign turns it into the clockwise degrees of getRotation.
    const double axis = -std::atan2(w.b, w.a) * 180 / M_PI;
    // The two angles may differ by whole turns, as -270 and 90 do, so the difference is folded to
    // the nearest multiple of 360 before comparing.
    EXPECT_NEAR(std::remainder(axis - ball->getRotation(), 360.0), 0, 0.05);
}

// The tests are named by index because some row names contain spaces; PrintTo still shows the
// row's name.
INSTANTIATE_TEST_SUITE_P(Parents, SpinUnderParentTest,
                         ::testing::Values(ParentRow{"plain", 0, 1, 1, -90},
                                           ParentRow{"turned and doubled", 90, 2, 2, -90},
                                           ParentRow{"mirrored", 0, -1, 1, 90}, ParentRow{"stretched", 30, 2, 1, -90}),
                         [](const auto& param) { return std::to_string(param.index); });

}  // namespace
