#pragma once
// The scene-graph node: a transform (position, anchor, size, scale, rotation), looks that
// cascade to children (visibility, opacity), a z-ordered child list that keeps its children
// alive, and the hooks by which the scheduler, the actions, the event dispatcher and the
// physics world find it. Everything drawn or updated by the engine is a node.

#include "base/Json.h"
#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

class Node : public Ref {
public:
    /// The tag of a node that was never tagged: every bit set.
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    /// Initialisation run by create(); subclasses chain to it.
    virtual bool init();

    // --- Geometry -------------------------------------------------------------------------
    /// Position of the anchor point in the parent's space, in points.
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    /// Sets the position in the parent's points, bypassing any subclass's own setter; what the engine itself uses.
    void setRawPosition(const Vec2& position);
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// Anchor as a fraction of the content size: (0, 0) bottom-left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// The uniform scale; only meaningful when x and y scales are equal.
    float getScale() const { return scaleX_; }
    /// Rotation in degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    /// Node space → parent space.
    Affine getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    /// Node space → world (scene) space.
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As above, measured from the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// The node's rectangle (0, 0, content size) in its parent's space, axis-aligned.
    Rect getBoundingBox() const;
    /// Grows by one whenever the node's own transform changes (the physics world syncs on it).
    uint32_t getTransformVersion() const { return transformVersion_; }

    // --- Looks ----------------------------------------------------------------------------
    virtual void setVisible(bool visible) {
        if (visible_ != visible) ++sLookVersion;
        visible_ = visible;
    }
    bool isVisible() const { return visible_; }
    /// Own opacity 0-255; drawn opacity is multiplied by the parents' when cascading is on.
    virtual void setOpacity(uint8_t opacity) {
        if (opacity_ != opacity) ++sLookVersion;
        opacity_ = opacity;
    }
    uint8_t getOpacity() const { return opacity_; }
    /// Opacity as drawn: own × parents' (where they cascade).
    uint8_t getDisplayedOpacity() const;
    /// Whether this node's opacity multiplies into its children's (on by default).
    void setCascadeOpacityEnabled(bool on) {
        if (cascadeOpacity_ != on) ++sLookVersion;
        cascadeOpacity_ = on;
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    /// Colour tint multiplied into the node's own drawing.
    virtual void setColor(const Color3B& color) {
        if (color_ != color) ++sLookVersion;
        color_ = color;
    }
    const Color3B& getColor() const { return color_; }

    // --- Hierarchy ------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    /// Removes a child; with cleanup its actions, timers and listeners stop too.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// Draw order among siblings: lower first; equal values keep insertion order. Children are
    /// always held in this order.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    /// The scene this node belongs to (itself for a scene), or null when detached.
    virtual Scene* getScene() const;

    // --- Life in the running scene --------------------------------------------------------
    /// Called when the node (or an ancestor) joins the running scene; actions and timers start.
    virtual void onEnter();
    /// Called when the node leaves the running scene; actions and timers pause.
    virtual void onExit();
    /// Stops every action, timer and event listener of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Scheduling -----------------------------------------------------------------------
    /// The per-frame update; does nothing unless a subclass overrides it.
    virtual void update(float dt);
    /// Calls update(dt) every frame while the node is running; lower priority runs first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    /// Repeating timer: fires every interval seconds (0 = every frame), forever.
    void schedule(std::function<void(float)> callback, float intervalSec, const std::string& key);
    /// Timer firing after delaySec, then repeats more times every intervalSec.
    void schedule(std::function<void(float)> callback, float intervalSec, unsigned repeats, float delaySec,
                  const std::string& key);
    /// One-shot timer firing once after delaySec.
    void scheduleOnce(std::function<void(float)> callback, float delaySec, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    /// Pauses this node's actions and timers (not its children's).
    virtual void pause();
    virtual void resume();

    // --- Actions --------------------------------------------------------------------------
    /// Runs an action on this node (kept alive until it ends or is stopped); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Physics --------------------------------------------------------------------------
    /// Attaches a body (retained) that follows this node; null detaches the current one.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // --- Drawing and introspection --------------------------------------------------------
    /// Draws this node and its children in z order; parentWorld maps to world points.
    virtual void visit(Renderer& renderer, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades);
    /// Draws the node's own content; world maps node space to world points.
    virtual void draw(Renderer& renderer, const Affine& world, uint8_t opacity);
    /// The most derived class name without namespace, as the automation protocol reports it.
    std::string className() const;
    /// Adds class-specific keys to the protocol's description of this node.
    virtual void describe(Json& out) const;

    /// Changes whenever a node is added, removed or reordered anywhere (listener order cache).
    static uint64_t sceneGraphVersion() { return sGraphVersion; }
    /// Changes whenever anything a frame shows may have changed: a node's transform, looks or
    /// children, or what a node draws (hosts skip drawing a frame when it has not).
    static uint64_t lookVersion() { return sLookVersion + sGraphVersion; }
    /// For what a node draws changing where no setter of Node sees it (a texture, particles).
    static void noteLookChanged() { ++sLookVersion; }

protected:
    Node();
    void markTransformDirty();
    /// Called on a node whose child list changed; subclasses may react (menus).
    virtual void childrenChanged() {}
    /// Releases every child without exit callbacks; for destructors, which cannot keep themselves alive.
    void dropChildren();

private:
    void insertChild(Node* child, int z, int tag);
    // Where child (its z and arrival set) belongs among the children, after its equals.
    std::vector<Node*>::iterator childPlace(const Node* child);
    void detachChild(Node* child, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    mutable Affine toParent_;
    mutable bool transformDirty_ = true;
    uint32_t transformVersion_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    Color3B color_;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    bool running_ = false;

    PhysicsBody* physicsBody_ = nullptr;

    static uint64_t sGraphVersion;
    static uint64_t sLookVersion;
    static uint64_t sArrivalCounter;
};

}  // namespace eng
