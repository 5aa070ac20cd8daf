// Who outlives whom: scenes torn down with bodies in contact, nodes and bodies kept by the
// game beyond their scene, bodies on scenes that never ran.

#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using eng::Node;
using eng::PhysicsBody;
using eng::RefPtr;
using eng::Scene;

// Two bodies resting on each other, so the world has live contacts when it goes away.
void fillWithContacts(Scene* scene) {
    for (int i = 0; i < 3; ++i) {
        Node* n = Node::create();
        n->setPosition({0, float(i) * 19});
        auto* b = PhysicsBody::createBox({20, 20});
        if (i == 0) b->setDynamic(false);
        n->setPhysicsBody(b);
        scene->addChild(n);
    }
}

TEST_F(WorldTest, ReplacingTheSceneReleasesItsBodies) {
    fillWithContacts(scene_);
    int separated = 0;
    auto* l = eng::ContactListener::create();
    l->onContactSeparate = [&](eng::PhysicsContact&) { ++separated; };
    director_->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, scene_);
    frames(30);
    RefPtr<PhysicsBody> kept(scene_->getChildren()[1]->getPhysicsBody());
    ASSERT_EQ(kept->getWorld(), world_);

    director_->replaceScene(Scene::createWithPhysics());
    frames(3);  // the old scene exits and is destroyed with its world
    EXPECT_EQ(kept->getWorld(), nullptr);
    EXPECT_EQ(kept->getNode(), nullptr);
    EXPECT_EQ(separated, 0);  // its listener left with it
}

TEST_F(WorldTest, NodeKeptBeyondItsSceneStillHasItsBody) {
    fillWithContacts(scene_);
    frames(10);
    RefPtr<Node> kept(scene_->getChildren()[2]);
    PhysicsBody* body = kept->getPhysicsBody();
    director_->replaceScene(Scene::create());
    frames(3);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(body->getNode(), kept.get());
    EXPECT_EQ(body->getWorld(), nullptr);
    // It can join another world later.
    Scene* next = Scene::createWithPhysics();
    director_->replaceScene(next);
    frames(1);
    next->addChild(kept.get());
    EXPECT_EQ(body->getWorld(), next->getPhysicsWorld());
}

TEST(PhysicsLifetime, SceneThatNeverRanAndDirectorTeardown) {
    eng::Director* d = eng::Director::getInstance();
    {
        RefPtr<Scene> idle(Scene::createWithPhysics());
        fillWithContacts(idle.get());
        EXPECT_TRUE(idle->getPhysicsWorld()->bodies().empty());  // not running: no bodies yet
    }
    Scene* running = Scene::createWithPhysics();
    d->runWithScene(running);
    d->mainLoop(kFrameSec);
    fillWithContacts(running);
    auto* l = eng::ContactListener::create();
    l->onContactBegin = [](eng::PhysicsContact& c) { return c.getNodeA() && c.getNodeB(); };
    d->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, running);
    for (int i = 0; i < 20; ++i) d->mainLoop(kFrameSec);
    EXPECT_EQ(running->getPhysicsWorld()->bodies().size(), 3u);
    eng::Director::destroyInstance();  // with contacts still touching
}

TEST_F(WorldTest, BodyOutlivesItsDestroyedNode) {
    RefPtr<PhysicsBody> body(PhysicsBody::createCircle(5));
    {
        Node* n = place(body.get(), {0, 0});
        frames(2);
        n->removeFromParent();
        frames(1);  // the node is gone now
    }
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(body->getWorld(), nullptr);
    body->setVelocity({1, 2});  // still a usable body
    EXPECT_EQ(body->getVelocity(), eng::Vec2(1, 2));
}

TEST_F(WorldTest, BodyMovedToASecondNodeLeavesTheFirst) {
    PhysicsBody* body = PhysicsBody::createCircle(5);
    Node* first = place(body, {0, 0});
    Node* second = place(nullptr, {50, 0});
    second->setPhysicsBody(body);
    EXPECT_EQ(first->getPhysicsBody(), nullptr);
    EXPECT_EQ(body->getNode(), second);
    EXPECT_EQ(world_->bodies().size(), 1u);
    frames(1);
    EXPECT_NEAR(body->getPosition().x, 50, 1e-4);
}

TEST_F(WorldTest, RemovingATouchingNodeFromAListWaitingForItsSortTakesThatNode) {
    // A layer of three: a wall, a box resting on it and a bystander; the box has just been
    // given a higher z, so the layer re-sorts at the next walk of the scene in draw order.
    Node* layer = place(nullptr, {0, 0});
    Node* wall = place(still(PhysicsBody::createBox({200, 20})), {0, 0}, layer);
    Node* box = place(PhysicsBody::createBox({20, 20}), {0, 19}, layer);
    Node* bystander = place(nullptr, {80, 80}, layer);
    RefPtr<Node> keepWall(wall), keepBox(box), keepBystander(bystander);
    listen();
    frames(20);
    ASSERT_GE(begins(), 1);
    box->setLocalZOrder(5);

    // Its body leaves the world ending the contact; the listener's dispatch sorts the layer.
    box->removeFromParent();
    EXPECT_EQ(separates(), 1);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(bystander->getParent(), layer);
    EXPECT_EQ(layer->getChildren(), (std::vector<Node*>{wall, bystander}));
    EXPECT_EQ(bystander->referenceCount(), 2);  // the layer's and ours

    layer->removeFromParent();  // every child goes with the layer, each released once
    frames(1);
    EXPECT_EQ(bystander->referenceCount(), 1);
    EXPECT_EQ(box->referenceCount(), 1);
}

}  // namespace
