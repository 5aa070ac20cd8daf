// Node geometry (anchor, scale, clockwise rotation, nesting, node/world conversion, bounding
// boxes) and the view: the no-border policy and the visible part of the design area.

#include "support/EngineFixture.h"

#include "scene/Node.h"

#include <cmath>

namespace {

using eng::Node;
using eng::Rect;
using eng::Size;
using eng::Vec2;

// Builds small node trees with known position, anchor, scale and rotation and compares the
// engine's conversions with points worked out by hand. In node space y points up and rotation is
// clockwise, so 90 degrees turns (10, 0) into (0, -10). The later tests go through the director
// instead: they set the frame, design size or aspect limits, then check the picture or the visible
// area and how points map to frame pixels, whose y runs down.
constexpr float kTolerance = 1e-3f;

// The do-while makes the macro one statement, and the two copies evaluate each argument once. The
// preprocessor splits arguments at commas outside parentheses, so an expected value has to be
// written Vec2(0, 5) and not {0, 5}.
#define EXPECT_VEC_NEAR(actual, expected)                       \
    do {                                                        \
        const Vec2 a_ = (actual), e_ = (expected);              \
        EXPECT_NEAR(a_.x, e_.x, kTolerance) << "x of " #actual; \
        EXPECT_NEAR(a_.y, e_.y, kTolerance) << "y of " #actual; \
    } while (0)

class TransformTest : public testsupport::EngineTest {};

struct SingleCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY;
    float rotation;
    Vec2 local;
    Vec2 parent;
};

TEST_F(TransformTest, OneNodeMapsItsPointsIntoTheParent) {
    // A local point has the anchor subtracted, is scaled and turned, and then has the position
    // added. For the rotation about the anchor, (20, 10) minus the anchor (10, 10) is (10, 0),
    // turned clockwise (0, -10), moved (100, 90).
    const SingleCase cases[] = {
        {"identity", {0, 0}, {0, 0}, {100, 50}, 1, 1, 0, {10, 5}, {10, 5}},
        {"translate", {30, 40}, {0, 0}, {100, 50}, 1, 1, 0, {10, 5}, {40, 45}},
        {"anchor centre puts the middle on the position", {0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {50, 25}, {0, 0}},
        {"anchor corner", {0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {0, 0}, {-50, -25}},
        {"scale grows around the anchor", {0, 0}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, {0, 0}, {-100, -50}},
        {"scale x and y apart", {10, 10}, {0, 0}, {100, 50}, 2, 3, 0, {1, 1}, {12, 13}},
        {"rotation 90 is clockwise: right turns to down", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {0, -10}},
        {"rotation 90 is clockwise: up turns to right", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {0, 10}, {10, 0}},
        {"rotation -90 is counter-clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, {10, 0}, {0, 10}},
        {"rotation about the anchor", {100, 100}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, {20, 10}, {100, 90}},
        {"scale then rotate", {0, 0}, {0, 0}, {10, 10}, 2, 1, 180, {3, 4}, {-6, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        EXPECT_VEC_NEAR(n->getNodeToParentTransform().apply(c.local), c.parent);
        // A detached node's parent space is the world.
        EXPECT_VEC_NEAR(n->convertToWorldSpace(c.local), c.parent);
        // The way back needs an invertible transform, so a scale of 0 cannot join the table: it
        // would fold many local points onto one.
        EXPECT_VEC_NEAR(n->convertToNodeSpace(c.parent), c.local);
    }
}

// Builds parent (100, 100), scale 2, rotated 90; child at (10, 0) in it, scale 0.5, rotated -90.
struct Nested {
    Node* scene;
    Node* parent;
    Node* child;
};

// The scene node keeps its initial transform, so the parent's space is the world until a test
// changes the scene. The scales 2 and 0.5 and the turns 90 and -90 cancel, which leaves the child
// a pure shift: its origin lands at (100, 80).
Nested makeNested() {
    Nested n{Node::create(), Node::create(), Node::create()};
    n.parent->setPosition(100, 100);
    n.parent->setScale(2);
    n.parent->setRotation(90);
    n.child->setPosition(10, 0);
    n.child->setScale(0.5f);
    n.child->setRotation(-90);
    n.child->setContentSize({8, 6});
    n.scene->addChild(n.parent);
    n.parent->addChild(n.child);
    return n;
}

TEST_F(TransformTest, NestedParentsComposeChildFirst) {
    Nested n = makeNested();
    // child: scale 0.5 (4, 0) -> (2, 0); turn 90 counter-clockwise -> (0, 2); move -> (10, 2).
    // parent: scale 2 -> (20, 4); turn 90 clockwise -> (4, -20); move -> (104, 80).
    EXPECT_VEC_NEAR(n.child->convertToWorldSpace({4, 0}), Vec2(104, 80));
    EXPECT_VEC_NEAR(n.child->convertToNodeSpace({104, 80}), Vec2(4, 0));
    // The parent's own origin.
    EXPECT_VEC_NEAR(n.parent->convertToWorldSpace({0, 0}), Vec2(100, 100));
    // Moving the grandparent moves everything below it.
    n.scene->setPosition(5, 7);
    // The scene's shift of (5, 7) takes the same point from (104, 80) to (109, 87). Conversions
    // have already run on this tree, so a world transform kept from them would show here.
    EXPECT_VEC_NEAR(n.child->convertToWorldSpace({4, 0}), Vec2(109, 87));
}

TEST_F(TransformTest, NodeSpaceAfterWorldSpaceIsTheIdentity) {
    Nested n = makeNested();
    n.child->setAnchorPoint({0.25f, 0.75f});
    // Only the x scale changes; y keeps 0.5 from makeNested. With unequal scales and the parent
    // turned by 33 degrees nothing cancels any more, so a wrong order in the inverse shows.
    n.child->setScaleX(1.5f);
    n.parent->setRotation(33);
    n.scene->setScale(0.75f);
    const Vec2 points[] = {{0, 0}, {8, 6}, {-3.5f, 12}, {1000, -250}};
    for (Vec2 p : points) {
        SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y);
        EXPECT_VEC_NEAR(n.child->convertToNodeSpace(n.child->convertToWorldSpace(p)), p);
        EXPECT_VEC_NEAR(n.child->convertToWorldSpace(n.child->convertToNodeSpace(p)), p);
        EXPECT_VEC_NEAR(n.child->convertToNodeSpaceAR(n.child->convertToWorldSpaceAR(p)), p);
    }
    // The AR forms measure from the anchor: the anchor point is the AR origin.
    EXPECT_VEC_NEAR(n.child->convertToWorldSpaceAR({0, 0}), n.child->convertToWorldSpace({2, 4.5f}));
}

struct BoxCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float scale;
    float rotation;
    Rect box;
};

TEST_F(TransformTest, BoundingBoxIsInTheParentsSpace) {
    // The box is the upright rectangle around the turned content. For the quarter turn, 100 x 50
    // centred on (200, 100) becomes 50 x 100, so its minimum is (200 - 25, 100 - 50) = (175, 50).
    const BoxCase cases[] = {
        {"plain", {10, 20}, {0, 0}, 1, 0, {10, 20, 100, 50}},
        {"anchored centre", {200, 100}, {0.5f, 0.5f}, 1, 0, {150, 75, 100, 50}},
        {"scaled", {200, 100}, {0.5f, 0.5f}, 2, 0, {100, 50, 200, 100}},
        {"quarter turn swaps the sides", {200, 100}, {0.5f, 0.5f}, 1, 90, {175, 50, 50, 100}},
        {"half turn", {0, 0}, {0, 0}, 1, 180, {-100, -50, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(1000, 1000);  // must not show in a box given in the parent's space
        parent->setRotation(45);
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        parent->addChild(n);
        const Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.minX(), c.box.minX(), kTolerance);
        EXPECT_NEAR(b.minY(), c.box.minY(), kTolerance);
        EXPECT_NEAR(b.size.width, c.box.size.width, kTolerance);
        EXPECT_NEAR(b.size.height, c.box.size.height, kTolerance);
    }
}

TEST_F(TransformTest, ChangingTheTransformIsSeenAtOnce) {
    Node* n = Node::create();
    n->setPosition(10, 10);
    EXPECT_VEC_NEAR(n->convertToWorldSpace({0, 0}), Vec2(10, 10));
    // Read after a conversion, so that a matrix computed on demand would already exist when the
    // setters run.
    const uint32_t version = n->getTransformVersion();
    n->setRotation(90);
    n->setScale(3);
    EXPECT_GT(n->getTransformVersion(), version);
    // (1, 0) scaled by 3 is (3, 0), turned clockwise (0, -3), moved (10, 7).
    EXPECT_VEC_NEAR(n->convertToWorldSpace({1, 0}), Vec2(10, 7));
}

struct ViewCase {
    Size frame;
    float scale;
    Size visible;
    Vec2 origin;
};

TEST_F(TransformTest, NoBorderPolicyFillsTheFrameAndCropsTheRest) {
    // The scale is the larger of frame width / 480 and frame height / 320. The visible size is the
    // frame divided by it, and the origin is half of what is cropped. For 1080 x 1920: max(2.25,
    // 6) = 6, visible 180 x 320, origin ((480 - 180) / 2, 0) = (150, 0).
    const ViewCase cases[] = {
        {{1080, 1920}, 6, {180, 320}, {150, 0}},
        {{1920, 1080}, 4, {480, 270}, {0, 25}},
        {{2048, 1536}, 4.8f, {2048 / 4.8f, 320}, {(480 - 2048 / 4.8f) / 2, 0}},
        {{320, 480}, 1.5f, {320 / 1.5f, 320}, {(480 - 320 / 1.5f) / 2, 0}},
        {{480, 320}, 1, {480, 320}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame.width << "x" << c.frame.height);
        director()->setFrameSize(c.frame);
        director()->setDesignResolutionSize({480, 320});
        EXPECT_NEAR(director()->getViewScale(), c.scale, kTolerance);
        EXPECT_NEAR(director()->getVisibleSize().width, c.visible.width, kTolerance);
        EXPECT_NEAR(director()->getVisibleSize().height, c.visible.height, kTolerance);
        EXPECT_VEC_NEAR(director()->getVisibleOrigin(), c.origin);
        // The visible area exactly covers the frame: bottom-left to the last row, top-right to the first.
        const eng::Affine view = director()->getViewTransform();
        // Frame y runs down while design y runs up, so the lower visible edge maps to the frame
        // height: (150, 0) gives (0, 1920) in the first case.
        EXPECT_VEC_NEAR(view.apply(c.origin), Vec2(0, c.frame.height));
        EXPECT_VEC_NEAR(view.apply(c.origin + Vec2(c.visible.width, c.visible.height)), Vec2(c.frame.width, 0));
        EXPECT_VEC_NEAR(director()->convertFramePixelToPoint({0, 0}), c.origin + Vec2(0, c.visible.height));
    }
}

}  // namespace

struct PictureCase {
    Size frame;
    eng::Rect picture;  // frame pixels from the top-left
};

// Limited to 9:16, every frame shows the same 180 x 320 points as 1080 x 1920, with bars.
TEST_F(TransformTest, APictureLimitedToNineBySixteenShowsTheSameViewInEveryFrameShape) {
    // The picture is the largest 9:16 rectangle centred in the frame. 1080 x 2400 is too tall:
    // 1080 * 16 / 9 = 1920 leaves bars of 240 above and below. 1920 x 1080 is too wide: 1080 * 9 /
    // 16 = 607.5 leaves 656.25 on each side.
    const PictureCase cases[] = {
        {{1080, 1920}, {0, 0, 1080, 1920}},         {{1080, 2400}, {0, 240, 1080, 1920}},
        {{1440, 3200}, {0, 320, 1440, 2560}},       {{1440, 2560}, {0, 0, 1440, 2560}},
        {{1920, 1080}, {656.25f, 0, 607.5f, 1080}}, {{1536, 2048}, {192, 0, 1152, 2048}},
    };
    director()->setDesignResolutionSize({480, 320});
    // Equal limits leave one permitted shape. They and the design size are set once, before the
    // loop, so each new frame size has to bring the picture and the view up to date by itself.
    director()->setPictureAspectLimits(9.0f / 16, 9.0f / 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame.width << "x" << c.frame.height);
        director()->setFrameSize(c.frame);
        const eng::Rect p = director()->getPictureRect();
        EXPECT_NEAR(p.minX(), c.picture.minX(), kTolerance);
        EXPECT_NEAR(p.minY(), c.picture.minY(), kTolerance);
        EXPECT_NEAR(p.size.width, c.picture.size.width, kTolerance);
        EXPECT_NEAR(p.size.height, c.picture.size.height, kTolerance);
        EXPECT_NEAR(director()->getVisibleSize().width, 180, kTolerance);
        EXPECT_NEAR(director()->getVisibleSize().height, 320, kTolerance);
        EXPECT_VEC_NEAR(director()->getVisibleOrigin(), Vec2(150, 0));
        // The visible area maps onto the picture, corner to corner, and back.
        const eng::Affine view = director()->getViewTransform();
        EXPECT_VEC_NEAR(view.apply({150, 0}), Vec2(p.minX(), p.maxY()));
        EXPECT_VEC_NEAR(view.apply({330, 320}), Vec2(p.maxX(), p.minY()));
        EXPECT_VEC_NEAR(director()->convertFramePixelToPoint({p.midX(), p.midY()}), Vec2(240, 160));
    }
}

TEST_F(TransformTest, WithoutLimitsThePictureIsTheWholeFrame) {
    // Design size and limits are left as the fixture provides them. A design of 480 x 320 gives
    // the scale max(2.25, 7.5) = 7.5 and a visible width of 1080 / 7.5 = 144.
    director()->setFrameSize({1080, 2400});
    EXPECT_EQ(director()->getPictureRect(), eng::Rect(0, 0, 1080, 2400));
    EXPECT_NEAR(director()->getVisibleSize().width, 144, kTolerance);
}
