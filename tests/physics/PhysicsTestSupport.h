#pragma once
// A running scene with a physics world, advanced one 60 Hz frame at a time through the
// director, plus helpers to place bodies and to record the contacts the world reports.

#include "director/Director.h"
#include "physics/Physics.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace physics_test {

constexpr float kFrameSec = 1.0f / 60.0f;

// What a listener heard: the two bodies and nodes of each begin and separate.
struct ContactRecord {
    eng::PhysicsContact::EventCode code;
    eng::PhysicsBody* bodyA;
    eng::PhysicsBody* bodyB;
    eng::Node* nodeA;
    eng::Node* nodeB;

    bool involves(const eng::PhysicsBody* b) const { return bodyA == b || bodyB == b; }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = eng::Director::getInstance();
        scene_ = eng::Scene::createWithPhysics();
        director_->runWithScene(scene_);
        director_->mainLoop(kFrameSec);  // the scene starts running
        world_ = scene_->getPhysicsWorld();
        ASSERT_NE(world_, nullptr);
    }
    void TearDown() override { eng::Director::destroyInstance(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director_->mainLoop(kFrameSec);
    }

    /// A node at position carrying body, added to parent (the scene when null).
    eng::Node* place(eng::PhysicsBody* body, eng::Vec2 position, eng::Node* parent = nullptr) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        node->setPhysicsBody(body);
        (parent ? parent : scene_)->addChild(node);
        return node;
    }

    /// A body that stays where its node is.
    static eng::PhysicsBody* still(eng::PhysicsBody* body) {
        body->setDynamic(false);
        return body;
    }

    /// Registers a contact listener on the scene; begins answer with answer() and are recorded.
    eng::ContactListener* listen(const std::function<bool(eng::PhysicsContact&)>& answer = nullptr) {
        auto* l = eng::ContactListener::create();
        l->onContactBegin = [this, answer](eng::PhysicsContact& c) {
            heard_.push_back(record(c));
            return answer ? answer(c) : true;
        };
        l->onContactSeparate = [this](eng::PhysicsContact& c) { heard_.push_back(record(c)); };
        director_->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, scene_);
        return l;
    }

    int count(eng::PhysicsContact::EventCode code) const {
        int n = 0;
        for (const auto& r : heard_) n += r.code == code;
        return n;
    }
    int begins() const { return count(eng::PhysicsContact::EventCode::Begin); }
    int separates() const { return count(eng::PhysicsContact::EventCode::Separate); }

    static ContactRecord record(const eng::PhysicsContact& c) {
        return {c.getEventCode(), c.getBodyA(), c.getBodyB(), c.getNodeA(), c.getNodeB()};
    }

    eng::Director* director_ = nullptr;
    eng::Scene* scene_ = nullptr;
    eng::PhysicsWorld* world_ = nullptr;
    std::vector<ContactRecord> heard_;
};

}  // namespace physics_test
