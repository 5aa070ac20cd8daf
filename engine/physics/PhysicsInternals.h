#pragma once
// Private to the physics service: the Chipmunk objects behind bodies and worlds, and the
// operations the world, the bodies and the scene-graph hooks share. Never include this
// from a header the game sees; Chipmunk stays inside engine/physics.

#include "base/Ref.h"
#include "base/Types.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace eng {

// The node-space → body-space linear map the shapes were last built with (row-major 2×2).
struct ShapeMap {
    double a = 1, b = 0, c = 0, d = 1;  // body = (a x + c y, b x + d y)
    cpVect apply(Vec2 p) const { return cpv(a * p.x + c * p.y, b * p.x + d * p.y); }
    double det() const { return a * d - b * c; }
};

struct PhysicsBody::Native {
    cpBody* body = nullptr;
    std::vector<cpShape*> shapes;  // parallel to PhysicsBody::shapes_
    bool inSpace = false;          // the Chipmunk body and shapes are in the world's space
    bool queued = false;           // waiting in the world's pending list
    bool synced = false;           // lastWorld holds the node's transform at the last sync
    Affine lastWorld;
    double angle = 0;  // body angle that the node's rotation shows
    ShapeMap map;
    // The rotation part (a, b) of the transform last synced and the angle, cosine and sine it
    // gave: most nodes keep their rotation from frame to frame, and the portable functions
    // are slow.
    bool rotationSynced = false;
    float syncedA = 1, syncedB = 0;
    double syncedTheta = 0, syncedCos = 1, syncedSin = 0;
    // exp(rate · dt) of the last step for the linear and the angular damping, keyed by
    // rate · dt: the step length and the dampings rarely change.
    struct Decay {
        double exponent = std::numeric_limits<double>::quiet_NaN();
        double factor = 1;
    };
    Decay linearDecay, angularDecay;
    // The node and its ancestors with their transform versions when lastWorld was taken, and
    // the scene graph's version then: while none of them changed, lastWorld and parentWorld
    // still hold, and the step need not work out the node's world transform again.
    struct Link {
        const Node* node = nullptr;
        uint32_t version = 0;
    };
    static constexpr int kChainMax = 8;  // deeper nodes are worked out every step
    std::array<Link, kChainMax> chain;
    int chainLength = -1;  // -1: nothing recorded
    uint64_t chainGraphVersion = 0;
    Affine parentWorld;  // the parent's world transform at the same time
    // The body's place and angle when the last write-back left its node: a body that has not
    // moved since has nothing new to tell the node.
    bool written = false;
    cpVect writtenPos = cpvzero;
    double writtenAngle = 0;
};

struct PhysicsWorld::Native {
    cpSpace* space = nullptr;
    // Bodies whose membership or kind must change once Chipmunk allows it (after the step).
    std::vector<RefPtr<PhysicsBody>> pending;
    bool flushing = false;
    bool destroying = false;            // no contacts are delivered while the world is torn down
    mutable std::vector<Vec2> outline;  // reused by the debug view
};

struct PhysicsInternals {
    static PhysicsWorld* createWorld(Scene* scene) { return new PhysicsWorld(scene); }
    static void destroyWorld(PhysicsWorld* world) { delete world; }

    /// The body's node joined world's scene / the body leaves its world.
    static void addBody(PhysicsWorld* world, PhysicsBody* body);
    static void removeBody(PhysicsBody* body);
    /// The body was attached to node / is being detached from it.
    static void attach(PhysicsBody* body, Node* node);
    static void detach(PhysicsBody* body, Node* node);

    /// Brings the body's Chipmunk state (in the space or not, dynamic or kinematic) in line
    /// with what was asked, now or after the step when Chipmunk is busy.
    static void requestUpdate(PhysicsBody* body, PhysicsWorld* world);
    /// The world whose space holds the body: its own, or the one it is still leaving.
    static PhysicsWorld* holder(const PhysicsBody* body);
    static bool isDestroying(const PhysicsWorld* world);
    static void flushPending(PhysicsWorld* world);
    static void applyMembership(PhysicsBody* body, PhysicsWorld* world);
    static void applyKind(PhysicsBody* body);

    /// The last parent whose world transform a sync worked out, and that transform: bodies
    /// synced one after another, with no game code between them, share their parents' results.
    struct ParentWorlds {
        const Node* parent = nullptr;
        Affine world;
    };
    /// Moves the body to its node's world transform when that changed (always when force).
    static void syncFromNode(PhysicsBody* body, bool force, ParentWorlds* shared = nullptr);
    /// Writes a dynamic body's position and rotation to its node.
    static void writeToNode(PhysicsBody* body);
    /// Remembers the body's node and its ancestors as they are now, with the parent's world transform.
    static void recordChain(PhysicsBody::Native& bn, const Node* node, const Affine& parentWorld);
    /// Whether the ancestors of node (and node itself) kept the transforms recordChain saw.
    struct ChainState {
        bool ancestors = false;
        bool node = false;
    };
    static ChainState chainState(const PhysicsBody::Native& bn, const Node* node);
    /// Rebuilds the Chipmunk shapes for a new node-space → body-space map.
    static void reshape(PhysicsBody* body, const ShapeMap& map);
    /// Recomputes mass and moment from the shapes (mass only when not set by the game).
    static void updateMass(PhysicsBody* body);
    /// Picks Chipmunk's velocity integration or ours (gravity switch, damping).
    static void updateVelocityFunc(PhysicsBody* body);
    static void updateFilter(PhysicsBody* body);

    /// True while the body takes part in world's contacts (belongs to it and is enabled).
    static bool isActiveIn(const PhysicsBody* body, const PhysicsWorld* world) {
        return body->world_ == world && body->enabled_;
    }
    static cpSpace* space(const PhysicsWorld* world) { return world->native_->space; }
    static PhysicsBody::Native* native(const PhysicsBody* body) { return body->native_; }
};

}  // namespace eng
