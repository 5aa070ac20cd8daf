#pragma once
// Runs the frame's callbacks in a fixed order: functions queued for the main thread, then
// per-frame node updates (by priority, then scheduling order), then keyed timers (in
// scheduling order). Targets are paused while their node is outside the running scene.

#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr float kTimeEpsilonSec = eng::kTimeEpsilonSec;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls target->update(dt) every frame; scheduling twice keeps the first entry.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    /// Keyed timer on target: first fires after delaySec, then every intervalSec, 1 + repeats
    /// times in all (repeats = kForever for no end). Rescheduling a key replaces its timer.
    void schedule(Callback callback, const void* target, float intervalSec, unsigned repeats, float delaySec,
                  bool paused, const std::string& key);
    static constexpr unsigned kForever = ~0u;
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    /// Removes the target's update and every timer of it.
    void unscheduleAllForTarget(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Queues fn to run on the main thread at the start of the next tick; safe from any thread.
    void performInMainThread(std::function<void()> fn);

    /// Runs the functions queued for the main thread (update() does this first too).
    void runQueuedFunctions();
    /// Runs one tick of dt seconds (times the time scale): queued functions, updates, timers.
    void update(float dt);

    /// Multiplies every dt handed to update().
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    size_t updateCount() const;
    size_t timerCount() const;

private:
    struct UpdateEntry {
        Node* target;
        int priority;
        uint64_t order;
        bool paused;
        bool dead;
    };
    struct Timer {
        Callback callback;
        const void* target;
        std::string key;
        float interval;
        float delay;
        unsigned remaining;  // fires left, kForever = endless
        float elapsed;
        bool firstDone;
        bool paused;
        bool dead;
    };

    void sweep();

    std::vector<UpdateEntry> updates_;
    std::list<Timer> timers_;
    std::unordered_set<const void*> pausedTargets_;
    uint64_t orderCounter_ = 0;
    bool updatesDirty_ = false;
    bool inUpdate_ = false;
    float timeScale_ = 1.0f;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace eng
