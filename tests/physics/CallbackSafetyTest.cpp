// What a contact callback may do to the world it is called from: remove nodes with their
// bodies, disable bodies, change velocities, make bodies static, add bodies, drop listeners.
// None of it may crash or corrupt the step (the sanitizer build watches the memory).

#include "PhysicsTestSupport.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

namespace {

using namespace physics_test;
using eng::Node;
using eng::PhysicsBody;
using eng::PhysicsContact;
using eng::Vec2;

// Compares pointers only and never reads through body, so the answer does not depend on what state
// the body is in.
bool inWorld(const eng::PhysicsWorld* world, const PhysicsBody* body) {
    const auto& all = world->bodies();
    return std::find(all.begin(), all.end(), body) != all.end();
}

// These plain pointers own nothing; the RefPtrs in the test keep both nodes and the ball readable
// after a row has removed them. The callback captures the struct by reference, so what onBegin
// stores in added is still there for check.
struct Arena {
    eng::Scene* scene;
    eng::PhysicsWorld* world;
    eng::ContactListener* listener;
    PhysicsBody* wall;
    PhysicsBody* ball;
    Node* wallNode;
    Node* ballNode;
    PhysicsBody* added = nullptr;
};

struct SafetyRow {
    const char* name;
    // Its result becomes the return value of onContactBegin, so each row also picks the answer
    // given after its change.
    std::function<bool(Arena&, PhysicsContact&)> onBegin;  // runs inside the first begin
    std::function<void(Arena&)> check;                     // after a second of frames
    // Rows that take a body out of the world expect the one separation this causes; rows that
    // leave the pair touching or drop the listener expect 0.
    int separates;                                         // separations heard afterwards
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const SafetyRow& row, std::ostream* os) {
    *os << row.name;
}

// Expects self to be one of the two nodes; for a node outside the contact it would return node A.
Node* otherNode(PhysicsContact& c, Node* self) {
    return c.getNodeA() == self ? c.getNodeB() : c.getNodeA();
}

const SafetyRow kRows[] = {
    {"remove the ball's own node",
     [](Arena& a, PhysicsContact& c) {
         otherNode(c, a.wallNode)->removeFromParent();
         return true;
     },
     [](Arena& a) {
         // Either outcome passes: the body has left the world, or it has lost its node.
         EXPECT_FALSE(inWorld(a.world, a.ball) && a.ball->getNode());
         EXPECT_EQ(a.scene->getChildrenCount(), 1u);
     },
     1},
    {"remove the wall's node",
     [](Arena& a, PhysicsContact&) {
         a.wallNode->removeFromParent();
         return true;
     },
     [](Arena& a) {
         EXPECT_EQ(a.world->bodies().size(), 1u);
         // Unhindered, the ball covers 300 points in the second and ends near -60 + 300 = 240;
         // stopped by the wall it would stay below 0.
         EXPECT_GT(a.ballNode->getPositionX(), 100);  // nothing left to stop the ball
     },
     1},
    {"remove every node of the scene",
     [](Arena& a, PhysicsContact&) {
         a.scene->removeAllChildren();
         return true;
     },
     [](Arena& a) { EXPECT_TRUE(a.world->bodies().empty()); }, 1},
    {"disable both bodies",
     [](Arena&, PhysicsContact& c) {
         c.getBodyA()->setEnabled(false);
         c.getBodyB()->setEnabled(false);
         return true;
     },
     [](Arena& a) {
         // Out of the world the ball stands where it touched the wall.
         EXPECT_NEAR(a.ballNode->getPositionX(), -20, 5.5);
         // A disabled body stays in the world's list, so the count is still 2 and only isEnabled
         // tells the difference.
         EXPECT_TRUE(a.world->bodies().size() == 2u && !a.ball->isEnabled());
     },
     1},
    {"stop the ball and kick it upwards",
     [](Arena& a, PhysicsContact&) {
         a.ball->setVelocity({0, 0});
         // An impulse changes velocity by impulse / mass, so multiplying by the mass gives exactly
         // 300 points/s upwards whatever the ball weighs.
         a.ball->applyImpulse({0, a.ball->getMass() * 300});
         a.ball->setAngularVelocity(3);
         return false;
     },
     [](Arena& a) {
         EXPECT_NEAR(a.ball->getVelocity().y, 300, 1);
         EXPECT_NEAR(a.ball->getVelocity().x, 0, 1);
         // The ball needs about 0.13 s for the 40 points to the wall, then rises for the remaining
         // 0.87 s: about 260 points, past the wall's top at 100. Leaving the wall's side on the
         // way is what ends the contact.
         EXPECT_GT(a.ballNode->getPositionY(), 240);  // out over the top of the wall
     },
     1},
    {"make the ball static",
     [](Arena& a, PhysicsContact&) {
         // The ball must lose its velocity here and stay in touch with the wall, which is why this
         // row expects no separation.
         a.ball->setDynamic(false);
         return false;
     },
     [](Arena& a) {
         EXPECT_FALSE(a.ball->isDynamic());
         EXPECT_EQ(a.ball->getVelocity().x, 0);
         EXPECT_LT(a.ballNode->getPositionX(), 0);  // it stopped where it touched
     },
     0},
    {"add a new body to the scene",
     [](Arena& a, PhysicsContact&) {
         a.added = PhysicsBody::createCircle(4);
         Node* n = Node::create();
         n->setPosition({-200, -200});
         // The body is attached before the node joins the running scene, so addChild is the call
         // that brings it into the world in the middle of the step.
         n->setPhysicsBody(a.added);
         a.scene->addChild(n);
         return true;
     },
     [](Arena& a) {
         ASSERT_NE(a.added, nullptr);
         EXPECT_TRUE(inWorld(a.world, a.added));
         EXPECT_NE(a.added->getNode()->getPositionY(), -200);  // it falls like any other
     },
     1},
    {"remove the listener itself",
     [](Arena& a, PhysicsContact&) {
         // The listener is dropped while its own callback is still running. It hears nothing more,
         // so the separation count stays 0.
         eng::Director::getInstance()->getEventDispatcher().removeEventListener(a.listener);
         return true;
     },
     [](Arena&) {}, 0},
    {"move the body to another node",
     [](Arena& a, PhysicsContact&) {
         Node* n = Node::create();
         n->setPosition({0, 300});
         // Giving the body to a second node takes it from the first. The new node sits at y 300,
         // well above the wall's top at 100, so the old contact has to end.
         n->setPhysicsBody(a.ball);
         a.scene->addChild(n);
         return true;
     },
     [](Arena& a) {
         EXPECT_EQ(a.ballNode->getPhysicsBody(), nullptr);
         ASSERT_NE(a.ball->getNode(), nullptr);
         EXPECT_TRUE(inWorld(a.world, a.ball));
         EXPECT_GT(a.ball->getPosition().y, 200);
     },
     1},
};

class CallbackSafetyTest : public WorldTest, public ::testing::WithParamInterface<SafetyRow> {};

TEST_P(CallbackSafetyTest, ChangesInsideBeginAreSafe) {
    const SafetyRow& row = GetParam();
    world_->setGravity({0, 0});
    Arena a{scene_, world_, nullptr, nullptr, nullptr, nullptr, nullptr};
    a.wall = still(PhysicsBody::createBox({20, 200}));
    a.wallNode = place(a.wall, {0, 0});
    a.ball = PhysicsBody::createCircle(10);
    a.ballNode = place(a.ball, {-60, 0});
    a.ball->setVelocity({300, 0});
    // The tests look at the ball node after it may have left the scene.
    eng::RefPtr<Node> keepBall(a.ballNode), keepWall(a.wallNode);
    eng::RefPtr<PhysicsBody> keepBody(a.ball);

    int begins = 0, separates = 0;
    a.listener = eng::ContactListener::create();
    a.listener->onContactBegin = [&](PhysicsContact& c) {
        ++begins;
        // The row's action runs once; a further begin would still be counted and fail the check
        // for exactly one.
        if (begins > 1) return true;
        return row.onBegin(a, c);
    };
    a.listener->onContactSeparate = [&](PhysicsContact&) { ++separates; };
    director_->getEventDispatcher().addEventListenerWithSceneGraphPriority(a.listener, scene_);
    world_->setGravity({0, 0});
    // The row is picked by its name, so renaming it in the table means changing this string too;
    // without gravity the added body would stay at -200 and its check would fail.
    if (std::string(row.name) == "add a new body to the scene") world_->setGravity({0, -98});

    frames(60);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(separates, row.separates);
    row.check(a);
}

INSTANTIATE_TEST_SUITE_P(Actions, CallbackSafetyTest, ::testing::ValuesIn(kRows), [](const auto& p) {
    std::string n = p.param.name;
    // GoogleTest accepts no spaces or quotes in test names, so "remove the ball's own node"
    // becomes remove_the_ball_s_own_node. Two rows must not end up with the same name.
    std::replace_if(
        n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
    return n;
});

TEST_F(WorldTest, RemovedNodeLeavesItsSeparateWithoutANode) {
    world_->setGravity({0, 0});
    PhysicsBody* wall = still(PhysicsBody::createBox({20, 200}));
    place(wall, {0, 0});
    PhysicsBody* ball = PhysicsBody::createCircle(10);
    Node* ballNode = place(ball, {-40, 0});
    ball->setVelocity({300, 0});
    listen([&](PhysicsContact&) {
        ballNode->removeFromParent();  // the last reference: the node is destroyed here
        return true;
    });
    frames(10);
    ASSERT_EQ(begins(), 1);
    ASSERT_EQ(separates(), 1);
    // With one begin and one separate heard, the last record is the separate.
    const ContactRecord& sep = heard_.back();
    EXPECT_TRUE(sep.involves(wall) && sep.involves(ball));
    // Which body comes as A is not fixed, so the side is chosen by the ball's pointer, which is
    // only compared here.
    EXPECT_EQ(sep.bodyA == ball ? sep.nodeA : sep.nodeB, nullptr);
}

TEST_F(WorldTest, ManyBodiesRemovedInOneStepAreAllSafe) {
    // A shower of falling objects on a ground that removes each one it touches.
    PhysicsBody* ground = still(PhysicsBody::createBox({2000, 20}));
    ground->setTag(16);
    place(ground, {0, -10});
    for (int i = 0; i < 40; ++i) {
        const int column = i % 10, row = i / 10;
        // The circles are 10 wide and 12 apart, so none touch at the start. The lowest row's
        // centres are at y 10, which leaves 5 points to fall to the ground's top at 0.
        place(PhysicsBody::createCircle(5), {float(column) * 12, 10.0f + float(row) * 12});
    }
    int removed = 0;
    listen([&](PhysicsContact& c) {
        // Contacts between two falling circles are let through unchanged, but they still count in
        // begins() and separates().
        if (c.getBodyA() != ground && c.getBodyB() != ground) return true;
        Node* other = c.getBodyA() == ground ? c.getNodeB() : c.getNodeA();
        // A node that is already gone or detached is skipped, so each one is counted once even if
        // another begin arrives for it.
        if (other && other->getParent()) {
            other->removeFromParent();
            ++removed;
        }
        return true;
    });
    frames(120);
    EXPECT_EQ(removed, 40);
    EXPECT_EQ(world_->bodies().size(), 1u);
    // Removing a body must also end its contacts with other circles; one lost separate would make
    // the totals differ.
    EXPECT_EQ(begins(), separates());
}

}  // namespace
