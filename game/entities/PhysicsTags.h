#pragma once
// The tags of every node whose body takes part in a game's contact rules, one bit each, and
// the small helpers the contact handlers share. A handler ORs the two tags of a contact and
// compares the result with sums of these names (ball | opponent); a node never tagged keeps
// the engine's tag -1, every bit set, which matches no sum but passes every test of one bit.

#include "physics/PhysicsContact.h"
#include "scene/Node.h"

#include <cstdint>

enum PhysicsTag : int {
    PhysicsTagPlayer = 1,           // the user's character
    PhysicsTagBonus = 2,            // a bonus lying or falling on the pitch
    PhysicsTagOpponent = 4,         // an opponent
    PhysicsTagGoalkeeper = 4,       // the goalkeeper counts as an opponent
    PhysicsTagGround = 16,          // the ground of the bounce game
    PhysicsTagBall = 32,            // the ball
    PhysicsTagWall = 64,            // a side wall
    PhysicsTagPost = 64,            // a goal post: a wall to the ball
    PhysicsTagHead = 128,           // the head circle of the user's character
    PhysicsTagFoot = 256,           // the foot of the user's character
    PhysicsTagFallingObject = 512,  // an object dropped by a spawner
    PhysicsTagNet = 1024,           // the goal's net
};

/// A bitmask of tags, for the category and contact-test masks of bodies: maskOf(PhysicsTagBall, PhysicsTagWall).
template <class... Tags>
constexpr uint32_t maskOf(Tags... tags) {
    return (uint32_t(tags) | ... | 0u);
}

/// The two tags of a contact ORed together; -1 when either body has no node or no tag.
inline int contactTags(eng::PhysicsContact& contact) {
    eng::Node* a = contact.getNodeA();
    eng::Node* b = contact.getNodeB();
    return a && b ? (a->getTag() | b->getTag()) : eng::Node::kInvalidTag;
}

/// Whichever node of the contact is a T, or null.
template <class T>
T* contactNodeOf(eng::PhysicsContact& contact) {
    if (auto* t = dynamic_cast<T*>(contact.getNodeA())) return t;
    return dynamic_cast<T*>(contact.getNodeB());
}
