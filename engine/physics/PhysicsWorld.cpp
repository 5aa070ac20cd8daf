#include "physics/PhysicsWorld.h"

#include "base/BitCast.h"
#include "base/EventLog.h"
#include "base/PortableMath.h"
#include "input/EventDispatcher.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsInternals.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace eng {

namespace {
constexpr double kPi = 3.14159265358979323846;
// A node scaled below this (as an area factor) keeps the shapes it had.
constexpr double kMinShapeScale = 1e-8;
// Relative change of the node's scale or skew that rebuilds the shapes.
constexpr double kReshapeTolerance = 1e-6;
// Segments of a circle outline in the debug view.
constexpr int kDebugCircleSegments = 24;

constexpr Color4B kDynamicColor{60, 230, 90, 255};
constexpr Color4B kStillColor{80, 160, 255, 255};
constexpr Color4B kDisabledColor{150, 150, 150, 160};

// The marker kept on a Chipmunk arbiter whose begin was reported to the listeners.
char reportedMark;
void* const kReported = &reportedMark;

// Bit for bit, so a node left at a non-finite place is not synced (and warned about) again.
bool sameBits(float x, float y) {
    return bitCast<uint32_t>(x) == bitCast<uint32_t>(y);
}
bool sameAffine(const Affine& x, const Affine& y) {
    return sameBits(x.a, y.a) && sameBits(x.b, y.b) && sameBits(x.c, y.c) && sameBits(x.d, y.d) &&
           sameBits(x.tx, y.tx) && sameBits(x.ty, y.ty);
}

bool nearlyEqual(double x, double y) {
    return std::fabs(x - y) <= kReshapeTolerance * (1 + std::fabs(y));
}

// Computed the same way at sync and write-back, so an untouched node compares equal.
Affine worldOf(const Node* node, Affine& parentWorld, PhysicsInternals::ParentWorlds* shared) {
    const Node* parent = node->getParent();
    if (!parent) return node->getNodeToParentTransform();
    if (shared && shared->parent == parent) {
        parentWorld = shared->world;
    } else {
        parentWorld = parent->getNodeToWorldTransform();
        if (shared) *shared = {parent, parentWorld};
    }
    return parentWorld * node->getNodeToParentTransform();
}

}  // namespace

// Remembers node and its ancestors as they are now, with the parent's world transform.
void PhysicsInternals::recordChain(PhysicsBody::Native& bn, const Node* node, const Affine& parentWorld) {
    using Native = PhysicsBody::Native;
    int n = 0;
    for (const Node* p = node; p; p = p->getParent()) {
        if (n == Native::kChainMax) {
            bn.chainLength = -1;
            return;
        }
        bn.chain[size_t(n++)] = {p, p->getTransformVersion()};
    }
    bn.chainLength = n;
    bn.chainGraphVersion = Node::sceneGraphVersion();
    bn.parentWorld = parentWorld;
}

PhysicsInternals::ChainState PhysicsInternals::chainState(const PhysicsBody::Native& bn, const Node* node) {
    using Native = PhysicsBody::Native;
    ChainState out;
    if (bn.chainLength < 0 || bn.chainGraphVersion != Node::sceneGraphVersion()) return out;
    int n = 0;
    for (const Node* p = node; p; p = p->getParent(), ++n) {
        if (n == bn.chainLength) return out;
        const Native::Link& link = bn.chain[size_t(n)];
        if (link.node != p) return out;
        if (n > 0 && link.version != p->getTransformVersion()) return out;
    }
    if (n != bn.chainLength) return out;
    out.ancestors = true;
    out.node = bn.chain[0].version == node->getTransformVersion();
    return out;
}

namespace {

// This Chipmunk build prints a banner on stdout when the first space is made; the headless
// host speaks its protocol on stdout, so the banner goes to /dev/null instead.
cpSpace* newSpaceQuietly() {
    static bool bannerDone = false;
    if (bannerDone) return cpSpaceNew();
    bannerDone = true;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (saved >= 0 && sink >= 0) dup2(sink, STDOUT_FILENO);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    if (sink >= 0) ::close(sink);
    return space;
}

PhysicsShape* shapeOf(const cpShape* s) {
    return static_cast<PhysicsShape*>(cpShapeGetUserData(s));
}
PhysicsBody* bodyOf(const cpBody* b) {
    return static_cast<PhysicsBody*>(cpBodyGetUserData(b));
}

// Calls every contact listener; for a begin, true unless one of them said false.
bool deliver(PhysicsContact::EventCode code, PhysicsShape* a, PhysicsShape* b, bool destroying) {
    SceneServices* services = SceneServices::current();
    if (destroying || !services) return true;
    bool agreed = true;
    services->events().forEachListener(EventListener::Kind::Contact, [&](EventListener* l) {
        auto* listener = static_cast<ContactListener*>(l);
        // Built per listener: an earlier listener may have destroyed one of the nodes.
        PhysicsContact contact(code, a, b);
        if (code == PhysicsContact::EventCode::Begin) {
            if (listener->onContactBegin && !listener->onContactBegin(contact)) agreed = false;
        } else if (listener->onContactSeparate) {
            listener->onContactSeparate(contact);
        }
        return true;
    });
    return agreed;
}

PhysicsWorld* worldOfSpace(cpSpace* space) {
    return static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
}

// --- Contact handlers -----------------------------------------------------------------------

// Chipmunk's callbacks for every pair of shapes: they apply our contact rules (categories
// against the other body's contact-test and collision bitmasks, both ways), ask the
// listeners, and remember on the arbiter which pairs were reported so that exactly those
// hear their separation.
struct ContactHandlers {
    static cpBool begin(cpArbiter* arb, cpSpace* space, cpDataPointer /*data*/) {
        PhysicsWorld* world = worldOfSpace(space);
        CP_ARBITER_GET_SHAPES(arb, sa, sb);
        PhysicsShape* a = shapeOf(sa);
        PhysicsShape* b = shapeOf(sb);
        PhysicsBody* A = a->getBody();
        PhysicsBody* B = b->getBody();
        cpArbiterSetUserData(arb, nullptr);
        if (!PhysicsInternals::isActiveIn(A, world) || !PhysicsInternals::isActiveIn(B, world)) return cpFalse;

        const bool reports = (A->getCategoryBitmask() & B->getContactTestBitmask()) &&
                             (B->getCategoryBitmask() & A->getContactTestBitmask());
        const bool collides = (A->getCategoryBitmask() & B->getCollisionBitmask()) &&
                              (B->getCategoryBitmask() & A->getCollisionBitmask());
        if (!reports) return collides;

        cpArbiterSetUserData(arb, kReported);
        const bool agreed = deliver(PhysicsContact::EventCode::Begin, a, b, false);
        // A listener may have taken either body out of the world; the pair then just passes.
        if (!PhysicsInternals::isActiveIn(A, world) || !PhysicsInternals::isActiveIn(B, world)) return cpFalse;
        return collides && agreed;
    }

    static cpBool preSolve(cpArbiter* arb, cpSpace* space, cpDataPointer /*data*/) {
        // A body disabled or removed earlier in this step stops colliding at once.
        PhysicsWorld* world = worldOfSpace(space);
        CP_ARBITER_GET_BODIES(arb, ba, bb);
        return PhysicsInternals::isActiveIn(bodyOf(ba), world) && PhysicsInternals::isActiveIn(bodyOf(bb), world);
    }

    static void postSolve(cpArbiter* /*arb*/, cpSpace* /*space*/, cpDataPointer /*data*/) {}

    static void separate(cpArbiter* arb, cpSpace* space, cpDataPointer /*data*/) {
        if (cpArbiterGetUserData(arb) != kReported) return;
        cpArbiterSetUserData(arb, nullptr);
        PhysicsWorld* world = worldOfSpace(space);
        CP_ARBITER_GET_SHAPES(arb, sa, sb);
        deliver(PhysicsContact::EventCode::Separate, shapeOf(sa), shapeOf(sb), PhysicsInternals::isDestroying(world));
    }
};
}  // namespace

// --- World ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene), native_(std::make_unique<Native>()) {
    cpSpace* space = newSpaceQuietly();
    native_->space = space;
    cpSpaceSetUserData(space, this);
    cpSpaceSetGravity(space, cpv(gravity_.x, gravity_.y));
    cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(space);
    h->beginFunc = ContactHandlers::begin;
    h->preSolveFunc = ContactHandlers::preSolve;
    h->postSolveFunc = ContactHandlers::postSolve;
    h->separateFunc = ContactHandlers::separate;
}

PhysicsWorld::~PhysicsWorld() {
    Native& n = *native_;
    n.destroying = true;
    cpSpace* space = n.space;
    auto takeOut = [&](PhysicsBody* body) {
        PhysicsBody::Native& bn = *PhysicsInternals::native(body);
        if (cpBodyGetSpace(bn.body) == space) {
            for (cpShape* s : bn.shapes) cpSpaceRemoveShape(space, s);
            cpSpaceRemoveBody(space, bn.body);
        }
        bn.inSpace = false;
        bn.queued = false;
    };
    // Nodes may already be gone: only the bodies are touched here.
    for (PhysicsBody* body : bodies_) {
        takeOut(body);
        body->world_ = nullptr;
    }
    for (auto& body : n.pending) takeOut(body.get());
    auto owned = std::move(bodies_);
    bodies_.clear();
    for (PhysicsBody* body : owned) body->release();
    n.pending.clear();
    cpSpaceFree(space);
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        logWarning("physics: gravity ignored; it is not a finite vector");
        return;
    }
    gravity_ = gravity;
    cpSpaceSetGravity(native_->space, cpv(gravity.x, gravity.y));
}

void PhysicsWorld::setSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        logWarning("physics: world speed %g ignored; the speed must be 0 or more", double(speed));
        return;
    }
    speed_ = speed;
}

void PhysicsWorld::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    // Disabled bodies too: the debug view shows them where their nodes are.
    PhysicsInternals::ParentWorlds parents;
    for (PhysicsBody* body : bodies_) PhysicsInternals::syncFromNode(body, false, &parents);

    const double simDt = double(dt) * speed_;
    if (simDt <= 0) return;
    const int steps = std::clamp(int(std::ceil(simDt / kMaxStepSec - 1e-9)), 1, kMaxStepsPerFrame);
    const double h = std::min(simDt / steps, double(kMaxStepSec));
    for (int i = 0; i < steps; ++i) {
        cpSpaceStep(native_->space, h);
        PhysicsInternals::flushPending(this);
    }
    // Index loop: a node's position setter is game code and may change the list.
    for (size_t i = 0; i < bodies_.size(); ++i) {  // NOLINT(modernize-loop-convert)
        PhysicsBody* body = bodies_[i];
        if (body->dynamic_ && body->enabled_ && PhysicsInternals::native(body)->inSpace)
            PhysicsInternals::writeToNode(body);
    }
}

void PhysicsWorld::drawDebug(Renderer& renderer) const {
    std::vector<Vec2>& pts = native_->outline;
    for (PhysicsBody* body : bodies_) {
        const PhysicsBody::Native& bn = *PhysicsInternals::native(body);
        const Color4B color = !body->enabled_ ? kDisabledColor : body->dynamic_ ? kDynamicColor : kStillColor;
        for (cpShape* s : bn.shapes) {
            pts.clear();
            if (shapeOf(s)->getType() == PhysicsShape::Type::Circle) {
                const cpVect c = cpBodyLocalToWorld(bn.body, cpCircleShapeGetOffset(s));
                const double r = cpCircleShapeGetRadius(s);
                const double a0 = cpBodyGetAngle(bn.body);
                for (int k = 0; k < kDebugCircleSegments; ++k) {
                    const double a = a0 + 2 * kPi * k / kDebugCircleSegments;
                    pts.emplace_back(float(c.x + r * std::cos(a)), float(c.y + r * std::sin(a)));
                }
                renderer.drawLines(pts, true, color);
                // A spoke shows how the body has turned.
                renderer.drawLines({{float(c.x), float(c.y)}, pts.front()}, false, color);
            } else {
                for (int k = 0, n = cpPolyShapeGetCount(s); k < n; ++k) {
                    const cpVect w = cpBodyLocalToWorld(bn.body, cpPolyShapeGetVert(s, k));
                    pts.emplace_back(float(w.x), float(w.y));
                }
                renderer.drawLines(pts, true, color);
            }
        }
    }
}

// --- Membership -----------------------------------------------------------------------------

void PhysicsInternals::attach(PhysicsBody* body, Node* node) {
    if (body->node_ == node) return;
    if (Node* old = body->node_) {
        logWarning("physics: a body attached to a second node leaves its first one");
        old->setPhysicsBody(nullptr);  // the new node already holds its own reference
    }
    body->node_ = node;
    body->native_->synced = false;
}

void PhysicsInternals::detach(PhysicsBody* body, Node* node) {
    if (body->node_ != node) return;
    // Cleared first: contacts reported while the body leaves must not see a dying node.
    body->node_ = nullptr;
    removeBody(body);
}

void PhysicsInternals::addBody(PhysicsWorld* world, PhysicsBody* body) {
    if (body->world_ == world) return;
    if (body->world_) removeBody(body);
    body->retain();
    body->world_ = world;
    world->bodies_.push_back(body);
    syncFromNode(body, true);
    requestUpdate(body, world);
}

void PhysicsInternals::removeBody(PhysicsBody* body) {
    PhysicsWorld* world = body->world_;
    if (!world) return;
    RefPtr<PhysicsBody> keep(body);
    body->world_ = nullptr;
    auto& list = world->bodies_;
    if (auto it = std::find(list.begin(), list.end(), body); it != list.end()) {
        list.erase(it);
        body->release();
    }
    requestUpdate(body, world);
}

PhysicsWorld* PhysicsInternals::holder(const PhysicsBody* body) {
    if (body->world_) return body->world_;
    cpSpace* space = cpBodyGetSpace(body->native_->body);
    return space ? worldOfSpace(space) : nullptr;
}

bool PhysicsInternals::isDestroying(const PhysicsWorld* world) {
    return world->native_->destroying;
}

void PhysicsInternals::requestUpdate(PhysicsBody* body, PhysicsWorld* world) {
    PhysicsWorld::Native& n = *world->native_;
    if (n.destroying) return;
    PhysicsBody::Native& bn = *body->native_;
    if (!bn.queued) {
        bn.queued = true;
        n.pending.emplace_back(body);
    }
    // While Chipmunk is stepping (or calling back from a removal) the change waits for it.
    if (!cpSpaceIsLocked(n.space)) flushPending(world);
}

void PhysicsInternals::flushPending(PhysicsWorld* world) {
    PhysicsWorld::Native& n = *world->native_;
    if (n.flushing || n.destroying) return;
    n.flushing = true;
    // The list grows while it is worked through: removals report separations to game code.
    for (size_t i = 0; i < n.pending.size(); ++i) {  // NOLINT(modernize-loop-convert)
        RefPtr<PhysicsBody> body = n.pending[i];
        body->native_->queued = false;
        applyMembership(body.get(), world);
    }
    n.pending.clear();
    n.flushing = false;
}

void PhysicsInternals::applyMembership(PhysicsBody* body, PhysicsWorld* world) {
    PhysicsBody::Native& bn = *body->native_;
    cpSpace* space = world->native_->space;
    cpSpace* current = cpBodyGetSpace(bn.body);
    const bool wanted = isActiveIn(body, world);
    if (current && current != space) return;  // still leaving another world, which hands it over
    if (current == space && !wanted) {
        bn.inSpace = false;
        for (cpShape* s : bn.shapes) cpSpaceRemoveShape(space, s);
        cpSpaceRemoveBody(space, bn.body);
        if (body->world_ && body->world_ != world) requestUpdate(body, body->world_);
        return;
    }
    applyKind(body);
    if (!current && wanted) {
        cpSpaceAddBody(space, bn.body);
        for (cpShape* s : bn.shapes) cpSpaceAddShape(space, s);
        bn.inSpace = true;
    }
}

// --- Node ↔ body ----------------------------------------------------------------------------

void PhysicsInternals::syncFromNode(PhysicsBody* body, bool force, ParentWorlds* shared) {
    const Node* node = body->node_;
    if (!node) return;
    PhysicsBody::Native& bn = *body->native_;
    // Nothing on the way to the root changed since lastWorld was taken: the node's transform
    // would come out the same.
    if (!force && bn.synced) {
        const ChainState same = chainState(bn, node);
        if (same.ancestors && same.node) return;
    }
    Affine parentWorld;
    const Affine w = worldOf(node, parentWorld, shared);
    if (!force && bn.synced && sameAffine(w, bn.lastWorld)) {
        // The same place by another way (a setter that changed nothing of it): what the last
        // write-back left is only known to stand while the node itself is untouched.
        if (bn.chainLength < 1 || bn.chain[0].node != node || bn.chain[0].version != node->getTransformVersion())
            bn.written = false;
        recordChain(bn, node, parentWorld);
        return;
    }
    bn.lastWorld = w;
    bn.synced = true;
    bn.written = false;
    recordChain(bn, node, parentWorld);

    const Size size = node->getContentSize();
    const Vec2 anchor = node->getAnchorPoint();
    const Vec2 pos = w.apply({anchor.x * size.width, anchor.y * size.height});
    if (!bn.rotationSynced || !sameBits(w.a, bn.syncedA) || !sameBits(w.b, bn.syncedB)) {
        const double t = (w.a == 0 && w.b == 0) ? 0.0 : pmath::atan2(double(w.b), double(w.a));
        bn.rotationSynced = true;
        bn.syncedA = w.a;
        bn.syncedB = w.b;
        bn.syncedTheta = t;
        bn.syncedCos = pmath::cos(t);
        bn.syncedSin = pmath::sin(t);
    }
    const double theta = bn.syncedTheta;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(theta)) {
        logWarning("physics: a node's transform is not finite; its body stays where it was");
        return;
    }
    // Shapes live in body space: the node's world transform with the body's rotation taken out.
    const double c = bn.syncedCos, s = bn.syncedSin;
    ShapeMap m;
    m.a = c * w.a + s * w.b;
    m.b = -s * w.a + c * w.b;
    m.c = c * w.c + s * w.d;
    m.d = -s * w.c + c * w.d;
    const ShapeMap& old = bn.map;
    if (std::fabs(m.det()) > kMinShapeScale &&
        !(nearlyEqual(m.a, old.a) && nearlyEqual(m.b, old.b) && nearlyEqual(m.c, old.c) && nearlyEqual(m.d, old.d)))
        reshape(body, m);
    cpBodySetPosition(bn.body, cpv(pos.x, pos.y));
    // Setting the angle it already has would only work out the same sine and cosine again.
    if (bitCast<uint64_t>(cpBodyGetAngle(bn.body)) != bitCast<uint64_t>(theta)) cpBodySetAngle(bn.body, theta);
    bn.angle = theta;
}

void PhysicsInternals::writeToNode(PhysicsBody* body) {
    Node* node = body->node_;
    Node* parent = node ? node->getParent() : nullptr;
    if (!parent) return;  // a scene's own body does not move the scene
    PhysicsBody::Native& bn = *body->native_;
    // A body that has not been placed since it was enabled has nothing to tell its node yet.
    if (!bn.synced) return;
    const cpVect p = cpBodyGetPosition(bn.body);
    const double theta = cpBodyGetAngle(bn.body);
    const ChainState same = chainState(bn, node);
    // Where the last write-back left the node, unmoved since, and the body too: the same again.
    if (same.ancestors && same.node && bn.written && bitCast<uint64_t>(p.x) == bitCast<uint64_t>(bn.writtenPos.x) &&
        bitCast<uint64_t>(p.y) == bitCast<uint64_t>(bn.writtenPos.y) &&
        bitCast<uint64_t>(theta) == bitCast<uint64_t>(bn.writtenAngle))
        return;
    const Affine pw = same.ancestors ? bn.parentWorld : parent->getNodeToWorldTransform();
    if (pw.a * pw.d - pw.b * pw.c == 0) return;
    // A node the game moved during the step keeps its new place; the next sync moves the body.
    if (!(same.ancestors && same.node) && !sameAffine(pw * node->getNodeToParentTransform(), bn.lastWorld)) return;
    const Affine inv = pw.inverse();
    const Vec2 local = inv.apply({float(p.x), float(p.y)});
    double degrees = node->getRotation();
    if (theta != bn.angle) {
        if (nearlyEqual(pw.a, pw.d) && nearlyEqual(pw.b, -pw.c)) {
            // Parent turned and scaled alike on both axes: the node turns by what the body turned.
            degrees -= (theta - bn.angle) * 180.0 / kPi;
        } else if (nearlyEqual(pw.a, -pw.d) && nearlyEqual(pw.b, pw.c)) {
            degrees += (theta - bn.angle) * 180.0 / kPi;  // a mirrored parent turns it the other way
        } else {
            // Any other parent: the node's own rotation that gives its x axis the body's direction.
            Vec2 dir = inv.applyVector({float(pmath::cos(theta)), float(pmath::sin(theta))});
            if (node->getScaleX() < 0) dir = -dir;
            const double target = -pmath::atan2(double(dir.y), double(dir.x)) * 180.0 / kPi;
            degrees = target + 360.0 * std::round((degrees - target) / 360.0);  // no jump at ±180°
        }
        bn.angle = theta;
    }

    // Taken before the node's setters, which are game code: should they move an ancestor,
    // the next sync sees it.
    recordChain(bn, node, pw);
    node->setRawPosition(local);  // local is in the parent's points, whatever units the node's own setter takes
    node->setRotation(float(degrees));
    bn.lastWorld = pw * node->getNodeToParentTransform();
    bn.synced = true;
    if (bn.chainLength > 0) bn.chain[0].version = node->getTransformVersion();
    bn.written = true;
    bn.writtenPos = p;
    bn.writtenAngle = theta;
}

}  // namespace eng
