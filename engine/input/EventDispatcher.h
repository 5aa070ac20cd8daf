#pragma once
// Delivers events to registered listeners in priority order: fixed priorities below zero
// first, then scene-graph listeners from the front-most node in draw order to the back,
// then positive fixed priorities. Listeners of nodes outside the running scene or paused
// hear nothing. Registering and removing listeners during delivery is safe.

#include "input/EventListener.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Scene;

class EventDispatcher {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    /// Registers listener (retained) with node's draw-order priority.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers listener (retained) with a fixed priority; 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    /// Removes every listener registered with node's priority.
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    /// Delivers one touch to the touch listeners of the running scene.
    void dispatchTouch(TouchPhase phase, Touch& touch);

    /// Calls fn for every live listener of kind, in priority order, until fn returns false.
    /// Used by services that deliver their own events (physics contacts).
    void forEachListener(EventListener::Kind kind, const std::function<bool(EventListener*)>& fn);

    /// The scene whose nodes may hear events (the director sets it to the scene on show).
    void setActiveScene(Scene* scene) { activeScene_ = scene; }
    /// Whether touches reach anyone (the director blocks them during scene changes).
    void setTouchEnabled(bool on) { touchEnabled_ = on; }

private:
    bool canHear(const EventListener* l) const;
    std::vector<EventListener*> sortedListeners(EventListener::Kind kind);
    void refreshGraphOrder();

    std::vector<EventListener*> listeners_;
    uint64_t orderCounter_ = 0;
    Scene* activeScene_ = nullptr;
    bool touchEnabled_ = true;
    uint64_t graphVersion_ = ~0ull;
    const Scene* graphScene_ = nullptr;
    std::vector<std::pair<const Node*, uint32_t>> graphOrder_;  // sorted by node address
};

}  // namespace eng
