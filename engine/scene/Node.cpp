/*
 * Keeps a tree of reference-counted nodes in which a parent holds one reference to each child in
 * its list, sorted in draw order. Setters only mark the cached parent transform stale; the next
 * read rebuilds it, and visit multiplies these transforms down the tree as it draws. Entering and
 * leaving a running scene also passes down the tree, resuming or pausing timers and actions and
 * telling the physics hooks. Those callbacks may change the tree, so the code around them walks
 * copies, holds references and looks positions up again.
 */
#include "scene/Node.h"

#include "base/PortableMath.h"
#include "render/Renderer.h"
#include "scene/PhysicsHooks.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"

#include <cxxabi.h>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace eng {

uint64_t Node::sGraphVersion = 0;
uint64_t Node::sLookVersion = 0;
// Shared by all nodes and raised before use, so a later arrival always has the higher number. That
// breaks ties between siblings of equal z order.
uint64_t Node::sArrivalCounter = 0;

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// Rotations up to this many quarter turns (either way) are recognised as whole quarter turns.
constexpr float kExactQuarterLimit = 1e6f;

SceneServices& services() {
    return SceneServices::get();
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    return createObject(new Node(), [](Node* n) { return n->init(); });
}

// Runs no onExit or cleanup on the children. Clearing parent_ before the release matters for a
// child that someone else still holds: it would otherwise point at a destroyed parent.
void Node::dropChildren() {
    // Children never outlive the parent's reference unless someone else keeps them.
    std::vector<Node*> kids;
    // Emptied first, so code run by a child's destruction finds no half-released list here.
    kids.swap(children_);
    for (Node* child : kids) {
        child->parent_ = nullptr;
        child->release();
    }
    ++sGraphVersion;
}

Node::~Node() {
    dropChildren();
    if (physicsBody_) {
        physics_hooks::bodyDetached(physicsBody_, this);
        physics_hooks::releaseBody(physicsBody_);
        physicsBody_ = nullptr;
    }
    // Tests current() for null, where the rest of the code relies on services(): a node may be
    // destroyed when no services exist.
    if (SceneServices* s = SceneServices::current()) {
        s->unscheduleAllForTarget(this);
        s->removeAllActionsFromTarget(this);
        s->removeEventListenersForTarget(this);
    }
    ++sGraphVersion;
}

bool Node::init() {
    return true;
}

// --- Geometry -------------------------------------------------------------------------------

void Node::markTransformDirty() {
    // Only this node's matrix goes stale. The children's matrices are relative to it and stay
    // valid.
    transformDirty_ = true;
    ++sLookVersion;
    ++transformVersion_;
}

void Node::setPosition(const Vec2& position) {
    setRawPosition(position);
}

void Node::setPosition(float x, float y) {
    setRawPosition({x, y});
}

void Node::setRawPosition(const Vec2& position) {
    // An unchanged value returns early, so the version counters do not move. The scale setters
    // have no such test and mark the node every time.
    if (position_ == position) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor_ == anchor) return;
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    // The size is part of the transform because the anchor is a fraction of it.
    markTransformDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    markTransformDirty();
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    markTransformDirty();
}

Affine Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // Clockwise rotation in a y-up space is a negative mathematical angle.
        float c, s;
        const float quarters = rotation_ / 90.0f;
        // The limit keeps the conversion to int below within range.
        if (quarters == std::floor(quarters) && std::fabs(quarters) < kExactQuarterLimit) {
            // Whole quarter turns get exact sines, so upright and upside-down nodes stay
            // axis-aligned and keep the renderer's fast path.
            static constexpr float kCos[4] = {1, 0, -1, 0};
            static constexpr float kSin[4] = {0, -1, 0, 1};
            // The remainder of a negative number is negative in C++, hence the added 4. For -90
            // degrees, quarters is -1 and q is 3, giving cosine 0 and sine 1, the same as for 270.
            const int q = ((int(quarters) % 4) + 4) % 4;
            c = kCos[q];
            s = kSin[q];
        } else {
            const float r = -rotation_ * kDegToRad;
            c = pmath::cos(r);
            s = pmath::sin(r);
        }
        const Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
        Affine t;
        t.a = c * scaleX_;
        t.b = s * scaleX_;
        t.c = -s * scaleY_;
        t.d = c * scaleY_;
        // The translation puts the anchor point, not the corner, at position_. With size 100 × 50,
        // anchor (0.5, 0.5), position (200, 100) and no rotation or scale, ap is (50, 25) and the
        // translation (150, 75).
        t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
        t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
        toParent_ = t;
        transformDirty_ = false;
    }
    return toParent_;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, so it applies after the transforms below it. The
    // product is not cached: every call walks to the root.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor point instead of the node's origin: with the anchor at (50, 25),
    // that point itself gives (0, 0).
    return convertToNodeSpace(worldPoint) - Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

// Multiplies in floating point and rounds once at the end, while visit rounds at each level, so
// the two may differ slightly in a deep tree. The node's own opacity counts whatever its parent
// cascades.
uint8_t Node::getDisplayedOpacity() const {
    float o = float(opacity_) / 255.0f;
    // A parent that does not cascade also keeps its own parents' opacity from reaching down.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o *= float(p->opacity_) / 255.0f;
    return uint8_t(std::lround(o * 255.0f));
}

// --- Hierarchy ------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The null tests let a null child reach the checks of the three-argument form instead of being
    // read here.
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild(nullptr): the child failed to create; test it before adding");
    assert(child != this && "a node cannot be its own child");
    assert(!child->parent_ && "node already has a parent; remove it first");
    // Repeats the asserts for builds that compile them out: a bad child is then ignored.
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZOrder, tag);
    // Entered only once it is in the list with its parent set, so its onEnter can reach the parent
    // and the scene.
    if (running_) child->onEnter();
    childrenChanged();
}

void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->tag_ = tag;
    // Z order and arrival must be set before childPlace compares them. The newest arrival goes
    // after its equals: z 0 added to siblings 0, 0, 5 lands at index 2.
    child->orderOfArrival_ = ++sArrivalCounter;
    child->markTransformDirty();
    // Kept in draw order from the start: whatever walks the children (updates, the physics
    // world's bodies entering, hit tests, checkpoints) sees one order, drawn or not.
    children_.insert(childPlace(child), child);
    ++sGraphVersion;
}

// A binary search, so children_ must already be sorted and must not contain child.
std::vector<Node*>::iterator Node::childPlace(const Node* child) {
    return std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    });
}

void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keepChild(child);
    // Exit and cleanup run while the child is still listed and its parent still set, so their
    // callbacks can reach the parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The exit reaches code of any kind: a body leaving its world ends its contacts, whose
    // listeners put the scene in draw order and so re-sort this list, and a callback may have
    // removed the child already. Its place is looked up again, never remembered.
    auto it = std::find(children_.begin(), children_.end(), child);
    // Whoever took it out of the list has also released the list's reference; going on would
    // release it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    ++sGraphVersion;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) return;
    RefPtr<Node> keepSelf(this);  // an exit callback may drop the last reference to this parent
    detachChild(child, cleanup);
    childrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RefPtr<Node> keepSelf(this);
    // Callbacks run by onExit may add or remove children; take the list as it stands.
    std::vector<Node*> kids;
    // During the callbacks this node looks childless, though kids not yet handled still name it as
    // parent. Removing one of them finds nothing and does nothing, and children added meanwhile
    // stay in the new list.
    kids.swap(children_);
    for (Node* child : kids) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    ++sGraphVersion;
    // Released only after every callback has run, so no exit or cleanup meets a sibling destroyed
    // by this loop.
    for (Node* child : kids) child->release();
    childrenChanged();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so the node may be gone when this returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (localZOrder_ == z) return;
    if (!parent_) {
        localZOrder_ = z;
        return;
    }
    std::vector<Node*>& siblings = parent_->children_;
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    localZOrder_ = z;
    ++sGraphVersion;
    // Not among them while its parent takes all its children away (an exit callback of theirs).
    if (at == siblings.end()) return;
    // Taken out before the search, which needs the rest sorted. The arrival number is kept: a node
    // moved to another z order and back returns to its old place among equals.
    siblings.erase(at);
    siblings.insert(parent_->childPlace(this), this);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Asks the root, whose own answer counts. A plain node at the root has no parent and answers
    // null, which ends the recursion.
    return n == this ? nullptr : n->getScene();
}

// --- Running scene --------------------------------------------------------------------------

void Node::onEnter() {
    if (running_) return;
    // Set before anything else runs, so a child added by a later callback is entered by addChild.
    // If the snapshot also holds it, its second onEnter returns at once.
    running_ = true;
    resume();
    if (physicsBody_) physics_hooks::nodeEntered(physicsBody_, this, getScene());
    // A child's onEnter may change the list; walk a snapshot.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnter();
}

void Node::onExit() {
    if (!running_) return;
    // Cleared first, so a child added during the exit is not entered.
    running_ = false;
    pause();
    if (physicsBody_) physics_hooks::nodeExited(physicsBody_, this);
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onExit();
}

// Covers the whole subtree, running or not. It drops actions, timers and listeners but leaves the
// tree and physics bodies alone.
void Node::cleanup() {
    SceneServices& s = services();
    s.removeAllActionsFromTarget(this);
    s.unscheduleAllForTarget(this);
    s.removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanup();
}

// --- Scheduling -----------------------------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdate(int priority) {
    services().scheduleUpdate(this, priority, !running_);
}
void Node::unscheduleUpdate() {
    services().unscheduleUpdate(this);
}
bool Node::isUpdateScheduled() const {
    return services().isUpdateScheduled(this);
}

void Node::schedule(std::function<void(float)> callback, float intervalSec, const std::string& key) {
    // The interval is passed as the delay too, so the first call comes after one interval and not
    // at once.
    services().schedule(std::move(callback), this, intervalSec, SceneServices::kRepeatForever, intervalSec, !running_,
                        key);
}

void Node::schedule(std::function<void(float)> callback, float intervalSec, unsigned repeats, float delaySec,
                    const std::string& key) {
    services().schedule(std::move(callback), this, intervalSec, repeats, delaySec, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delaySec, const std::string& key) {
    services().schedule(std::move(callback), this, 0, 0, delaySec, !running_, key);
}

void Node::unschedule(const std::string& key) {
    services().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return services().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    SceneServices& s = services();
    // Asked beforehand because dropping all timers takes the per-frame update with them; it is
    // then scheduled again, at priority 0.
    bool hadUpdate = s.isUpdateScheduled(this);
    s.unscheduleAllForTarget(this);
    if (hadUpdate) s.scheduleUpdate(this, 0, !running_);
}

// Affects this node alone; onExit is what carries the pause down to the children.
void Node::pause() {
    SceneServices& s = services();
    s.pauseTimers(this);
    s.pauseActions(this);
}

void Node::resume() {
    SceneServices& s = services();
    s.resumeTimers(this);
    s.resumeActions(this);
}

// --- Actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction(nullptr): the action failed to create");
    if (!action) return nullptr;
    services().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    services().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    // Passes no target, unlike the calls by tag, so the action need not belong to this node.
    services().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    services().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    services().removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return services().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return services().numberOfRunningActions(this);
}

// --- Physics --------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    // Also keeps the same body from being released below before it is retained again.
    if (body == physicsBody_) return;
    if (physicsBody_) {
        // The old body leaves in the reverse of the order a new one arrives: out of the scene, off
        // the node, then released. The scene steps apply only while running; otherwise onEnter
        // reports the body later.
        if (running_) physics_hooks::nodeExited(physicsBody_, this);
        physics_hooks::bodyDetached(physicsBody_, this);
        physics_hooks::releaseBody(physicsBody_);
        physicsBody_ = nullptr;
    }
    if (body) {
        physics_hooks::retainBody(body);
        physicsBody_ = body;
        physics_hooks::bodyAttached(body, this);
        if (running_) physics_hooks::nodeEntered(body, this, getScene());
    }
}

// --- Drawing --------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades) {
    // Hides the whole subtree, since the children are reached only from here.
    if (!visible_) return;
    const Affine world = parentWorld * getNodeToParentTransform();
    // Adding 127 rounds to nearest: 130 under 100 gives 13127 / 255 = 51, where plain division
    // would give 50. Full opacity under full opacity stays 255.
    const uint8_t own = parentCascades ? uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255) : opacity_;
    size_t i = 0;
    // Relies on the sorted list: the first child at zero or above ends this loop, and the later
    // one goes on from the same index.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, world, own, cascadeOpacity_);
    draw(renderer, world, own);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, own, cascadeOpacity_);
}

void Node::draw(Renderer&, const Affine&, uint8_t) {}

std::string Node::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is freed here once copied; freeing
    // null does nothing.
    std::free(demangled);
    // Templates keep their arguments; only the leading namespaces go.
    size_t cut = std::string::npos;
    size_t angle = name.find('<');
    size_t search_end = angle == std::string::npos ? name.size() : angle;
    // Searching back from the angle bracket skips colons inside template arguments:
    // eng::Foo<eng::Bar> becomes Foo<eng::Bar>, not Bar>.
    size_t colons = name.rfind("::", search_end);
    if (colons != std::string::npos) cut = colons + 2;
    return cut == std::string::npos ? name : name.substr(cut);
}

void Node::describe(Json&) const {}

}  // namespace eng
