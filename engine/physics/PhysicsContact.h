#pragma once
// A contact between two bodies as the world reports it to contact listeners: when the pair
// starts touching (begin, whose answer decides whether the pair collides for the rest of
// that contact) and when it stops touching or one of them leaves the world (separate).

#include "input/EventListener.h"

#include <functional>

namespace eng {

class Node;
class PhysicsBody;
class PhysicsShape;

class PhysicsContact {
public:
    enum class EventCode { Begin, Separate };

    PhysicsContact(EventCode code, PhysicsShape* a, PhysicsShape* b);

    EventCode getEventCode() const { return code_; }
    PhysicsShape* getShapeA() const { return shapeA_; }
    PhysicsShape* getShapeB() const { return shapeB_; }
    PhysicsBody* getBodyA() const { return bodyA_; }
    PhysicsBody* getBodyB() const { return bodyB_; }
    /// The bodies' nodes; null for a body whose node has been destroyed.
    Node* getNodeA() const { return nodeA_; }
    Node* getNodeB() const { return nodeB_; }

private:
    EventCode code_;
    PhysicsShape* shapeA_;
    PhysicsShape* shapeB_;
    PhysicsBody* bodyA_;
    PhysicsBody* bodyB_;
    Node* nodeA_;
    Node* nodeB_;
};

// Hears the contacts of the running scene's world. Register it with the event dispatcher
// like any listener (scene-graph priority of a node, or a fixed priority); every listener
// is called, in dispatcher order, and a pair collides only if no begin callback said false.
class ContactListener : public EventListener {
public:
    static ContactListener* create();

    /// Called when a pair starts touching; true lets it collide, false lets it pass through.
    std::function<bool(PhysicsContact&)> onContactBegin;
    /// Called once for every pair whose begin was reported, when it stops touching.
    std::function<void(PhysicsContact&)> onContactSeparate;

private:
    ContactListener() : EventListener(Kind::Contact) {}
};

}  // namespace eng
