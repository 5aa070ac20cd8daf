/*
 * Captures a contact's bodies and nodes once, at construction, and makes autoreleased contact
 * listeners.
 */
#include "physics/PhysicsContact.h"

#include "physics/PhysicsBody.h"

namespace eng {

// The nodes are read through bodyA_ and bodyB_, so the class must declare the bodies before them.
PhysicsContact::PhysicsContact(EventCode code, PhysicsShape* a, PhysicsShape* b)
    : code_(code),
      shapeA_(a),
      shapeB_(b),
      bodyA_(a ? a->getBody() : nullptr),
      bodyB_(b ? b->getBody() : nullptr),
      nodeA_(bodyA_ ? bodyA_->getNode() : nullptr),
      nodeB_(bodyB_ ? bodyB_->getNode() : nullptr) {}

ContactListener* ContactListener::create() {
    auto* l = new ContactListener();
    l->autorelease();
    return l;
}

}  // namespace eng
