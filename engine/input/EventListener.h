#pragma once
// Event listeners: a listener is registered on the event dispatcher either with a node's
// scene-graph priority (the front-most node in draw order hears first) or with a fixed
// priority. Touch listeners claim a touch on began; other services (physics contacts)
// derive their own listener kinds from EventListener.

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Node;

// One finger on the screen, in points of the world (the same space as node positions).
class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void setTouchInfo(int id, Vec2 location) {
        if (id != id_ || !started_) {
            start_ = previous_ = location;
            started_ = true;
        } else {
            previous_ = location_;
        }
        id_ = id;
        location_ = location;
    }

private:
    int id_ = -1;
    bool started_ = false;
    Vec2 location_, previous_, start_;
};

// What a listener is told besides the touch or contact: the node it is registered for.
class Event {
public:
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    /// Stops the event from reaching further listeners.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Node* currentTarget_ = nullptr;
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    enum class Kind { Touch, Contact, Custom };

    Kind getKind() const { return kind_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// The node whose draw order gives the priority; null for fixed-priority listeners.
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;  // not retained: the node's cleanup removes its listeners
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

// Touches one at a time: began decides whether the listener claims the touch; only a
// claiming listener hears moved, ended and cancelled of that touch.
class TouchListener : public EventListener {
public:
    static TouchListener* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// A claimed touch is not offered to listeners behind this one.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    TouchListener() : EventListener(Kind::Touch) {}
    bool swallow_ = false;
    std::vector<int> claimed_;
};

}  // namespace eng
