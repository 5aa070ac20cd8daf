/*
 * Holds one flat list of retained listeners and works out their priority order anew for each
 * delivery. Delivery runs over a retained snapshot of that list, so a callback may add or remove
 * listeners: a new one waits for the next delivery, and a removed one stays alive but is passed
 * over by canHear(). The draw order behind scene-graph priorities is cached and rebuilt when the
 * scene graph's version or the active scene changes. Touches add a second stage, in which a claim
 * made on began decides who hears the later phases.
 */
#include "input/EventDispatcher.h"

#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cassert>

namespace eng {

TouchListener* TouchListener::create() {
    auto* l = new TouchListener();
    l->autorelease();
    return l;
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "a scene-graph listener needs a listener and the node that gives its priority");
    assert(!listener->registered_ && "listener is already registered; remove it first");
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // Both ways of registering draw from the same counter, which settles ties: of two listeners on
    // one node, the one registered first hears first.
    listener->order_ = orderCounter_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && "addEventListenerWithFixedPriority needs a listener");
    assert(priority != 0 && "fixed priority 0 is reserved for scene-graph listeners");
    assert(!listener->registered_ && "listener is already registered; remove it first");
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = orderCounter_++;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // Taken off the list before release(), which may destroy the listener; its fields must not be
    // touched after that.
    listeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    std::vector<EventListener*> gone;
    std::erase_if(listeners_, [&](EventListener* l) {
        if (l->node_ != node) return false;
        gone.push_back(l);
        return true;
    });
    // Released only once the list is consistent again, since destroying a listener also destroys
    // its callbacks and whatever they captured, and that may call back into the dispatcher.
    for (EventListener* l : gone) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
}

void EventDispatcher::removeAllEventListeners() {
    auto all = std::move(listeners_);
    listeners_.clear();
    for (EventListener* l : all) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
}

size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

bool EventDispatcher::canHear(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    if (!l->node_) return true;
    // Checked at delivery time, so a listener can be registered before its node enters the scene
    // and simply stays silent until then.
    return activeScene_ && l->node_->isRunning() && l->node_->getScene() == activeScene_;
}

void EventDispatcher::refreshGraphOrder() {
    if (graphVersion_ == Node::sceneGraphVersion() && graphScene_ == activeScene_) return;
    graphVersion_ = Node::sceneGraphVersion();
    graphScene_ = activeScene_;
    graphOrder_.clear();
    if (!activeScene_) return;
    uint32_t index = 0;
    // Draw order: children below zero, the node itself, then the other children.
    std::function<void(Node*)> walk = [&](Node* n) {
        const auto& kids = n->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
        graphOrder_.emplace_back(n, index++);
        for (; i < kids.size(); ++i) walk(kids[i]);
    };
    walk(activeScene_);
    // Sorted by address for the binary search in sortedListeners(); the draw position survives as
    // the second member.
    std::sort(graphOrder_.begin(), graphOrder_.end());
}

std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Kind kind) {
    refreshGraphOrder();
    auto drawIndex = [&](const Node* n) -> int64_t {
        auto it = std::lower_bound(graphOrder_.begin(), graphOrder_.end(), std::make_pair(n, 0u));
        return it != graphOrder_.end() && it->first == n ? int64_t(it->second) : -1;
    };
    struct Keyed {
        EventListener* l;
        int band;      // 0 negative fixed, 1 scene graph, 2 positive fixed
        int64_t rank;  // smaller first
        uint64_t order;
    };
    std::vector<Keyed> keyed;
    for (EventListener* l : listeners_) {
        if (l->kind_ != kind) continue;
        // Negated so that the front-most node comes first: draw index 7 ranks -7, ahead of index 2
        // at -2. A node outside the active scene has index -1 and ranks 1, behind all the others
        // in the band.
        if (l->node_)
            keyed.push_back({l, 1, -drawIndex(l->node_), l->order_});
        else
            keyed.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, l->order_});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.order < b.order;
    });
    std::vector<EventListener*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.l);
    return out;
}

void EventDispatcher::forEachListener(EventListener::Kind kind, const std::function<bool(EventListener*)>& fn) {
    auto snapshot = sortedListeners(kind);
    for (EventListener* l : snapshot) l->retain();
    for (EventListener* l : snapshot) {
        // Asked again right before each call, because an earlier callback may have removed or
        // disabled this listener.
        if (!canHear(l)) continue;
        if (!fn(l)) break;
    }
    for (EventListener* l : snapshot) l->release();
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch& touch) {
    if (!touchEnabled_) return;
    auto snapshot = sortedListeners(EventListener::Kind::Touch);
    for (EventListener* l : snapshot) l->retain();
    const int id = touch.getId();
    for (EventListener* base : snapshot) {
        // The cast holds as long as Kind::Touch is used by TouchListener and classes derived from
        // it alone.
        auto* l = static_cast<TouchListener*>(base);
        Event event;
        event.setCurrentTarget(l->node_);
        if (phase == TouchPhase::Began) {
            if (!canHear(l) || !l->onTouchBegan) continue;
            if (l->onTouchBegan(&touch, &event)) {
                if (std::find(l->claimed_.begin(), l->claimed_.end(), id) == l->claimed_.end())
                    l->claimed_.push_back(id);
                // Swallowing takes effect only with a claim. Listeners further back then never
                // claim this touch, so the later phases need no swallow check.
                if (l->swallow_) break;
            }
            continue;
        }
        auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
        if (claim == l->claimed_.end()) continue;
        // Dropped before the canHear() test and the callback, so that a listener disabled in
        // mid-touch does not keep a claim on a finished touch.
        if (phase != TouchPhase::Moved) l->claimed_.erase(claim);
        if (!canHear(l)) continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (l->onTouchMoved) l->onTouchMoved(&touch, &event);
                break;
            case TouchPhase::Ended:
                if (l->onTouchEnded) l->onTouchEnded(&touch, &event);
                break;
            case TouchPhase::Cancelled:
                if (l->onTouchCancelled) l->onTouchCancelled(&touch, &event);
                break;
            case TouchPhase::Began:
                break;
        }
    }
    for (EventListener* l : snapshot) l->release();
}

}  // namespace eng
