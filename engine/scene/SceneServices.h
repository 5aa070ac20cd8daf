#pragma once
// What the scene graph and the nodes drawn in it ask of the engine's services: a node's
// updates, timers, actions and event listeners, the textures and assets it shows, and the
// view's settings. The scene graph sits below those services: it names them here and their
// owner (the director) implements this and makes itself current for as long as it lives, so
// a node reaches its services, never the director.

#include "base/Types.h"

#include <functional>
#include <string>

namespace eng {

class Action;
class AssetLocator;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class TextureCache;

class SceneServices {
public:
    /// The services of the running engine; null before the first is made and after teardown.
    static SceneServices* current();
    /// The current services, for a node that needs them: making one before the director is the
    /// caller's fault (asserted).
    static SceneServices& get();

    // --- A node's updates and timers (the scheduler) --------------------------------------
    static constexpr unsigned kRepeatForever = ~0u;
    virtual void scheduleUpdate(Node* node, int priority, bool paused) = 0;
    virtual void unscheduleUpdate(Node* node) = 0;
    virtual bool isUpdateScheduled(const Node* node) const = 0;
    /// A keyed timer of node: after delaySec, then every intervalSec, 1 + repeats times in all
    /// (kRepeatForever: no end).
    virtual void schedule(std::function<void(float)> callback, const Node* node, float intervalSec, unsigned repeats,
                          float delaySec, bool paused, const std::string& key) = 0;
    virtual void unschedule(const std::string& key, const Node* node) = 0;
    virtual bool isScheduled(const std::string& key, const Node* node) const = 0;
    virtual void unscheduleAllForTarget(const Node* node) = 0;
    virtual void pauseTimers(const Node* node) = 0;
    virtual void resumeTimers(const Node* node) = 0;

    // --- A node's actions (the action manager) -------------------------------------------
    virtual void addAction(Action* action, Node* node, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeAllActionsFromTarget(const Node* node) = 0;
    virtual void removeActionByTag(int tag, const Node* node) = 0;
    virtual void removeAllActionsByTag(int tag, const Node* node) = 0;
    virtual Action* getActionByTag(int tag, const Node* node) const = 0;
    virtual size_t numberOfRunningActions(const Node* node) const = 0;
    virtual void pauseActions(const Node* node) = 0;
    virtual void resumeActions(const Node* node) = 0;

    // --- Events, textures, assets --------------------------------------------------------
    /// Where nodes register their listeners.
    virtual EventDispatcher& events() = 0;
    /// Removes every listener registered with node's priority (its cleanup, its end).
    virtual void removeEventListenersForTarget(const Node* node) = 0;
    virtual TextureCache& textures() = 0;
    virtual AssetLocator& assets() = 0;
    /// Queues fn to run on the main thread at the start of the next frame; safe from any thread.
    virtual void performInMainThread(std::function<void()> fn) = 0;

    // --- The view --------------------------------------------------------------------------
    /// Where frames are drawn; null until the host sets one.
    virtual Renderer* renderer() const = 0;
    /// Pixels of the art per point.
    virtual float contentScaleFactor() const = 0;
    /// Frame pixels per point.
    virtual float viewScale() const = 0;
    virtual Size designResolutionSize() const = 0;
    /// Whether every physics shape's outline is drawn over the scene.
    virtual bool isPhysicsDebugDraw() const = 0;
    /// The part of the design area that is on screen, in world points.
    virtual Rect visibleRect() const = 0;
    /// The scene the player's touches and keys reach: the running one, null while a scene
    /// change is asked for or under way.
    virtual Scene* sceneTakingInput() const = 0;

    SceneServices(const SceneServices&) = delete;
    SceneServices& operator=(const SceneServices&) = delete;

protected:
    SceneServices() = default;
    virtual ~SceneServices() = default;
    /// Makes services the current ones (null: none); their owner does it for its lifetime.
    static void setCurrent(SceneServices* services);
};

}  // namespace eng
