/*
 * Keeps per-frame updates and keyed timers and walks both once per tick. Removal first marks an
 * entry dead; sweep() erases it, at once outside the update loops or at the end of the tick inside
 * them, so callbacks can unschedule without pulling entries from under a loop. A pause lives both
 * as a flag on each entry and in a set of targets, so that entries scheduled later start paused
 * too. The function queue alone is guarded by a mutex; the other state belongs to the thread that
 * runs update().
 */
#include "director/Scheduler.h"

#include "scene/Node.h"

#include <algorithm>

namespace eng {

namespace {
// A long stall (the debugger, a slow disk) must not fire a short timer hundreds of times.
constexpr int kMaxTimerCatchUpPerTick = 8;
}  // namespace

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    for (auto& e : updates_)
        if (e.target == target && !e.dead) return;
    updates_.push_back({target, priority, orderCounter_++, paused || isTargetPaused(target), false});
    updatesDirty_ = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : updates_)
        if (e.target == target) e.dead = true;
    if (!inUpdate_) sweep();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(), [&](auto& e) { return e.target == target && !e.dead; });
}

void Scheduler::schedule(Callback callback, const void* target, float intervalSec, unsigned repeats, float delaySec,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    // repeats counts the fires after the first, so 0 gives 1 fire and 2 gives 3. kForever passes
    // through unchanged, as adding 1 would wrap it to 0.
    const unsigned fires = repeats == kForever ? kForever : repeats + 1;
    timers_.push_back({std::move(callback), target, key, std::max(0.0f, intervalSec), std::max(0.0f, delaySec), fires,
                       0.0f, false, paused || isTargetPaused(target), false});
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.dead = true;
    if (!inUpdate_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](auto& t) { return t.target == target && t.key == key && !t.dead; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& e : updates_)
        if (e.target == target) e.dead = true;
    for (auto& t : timers_)
        if (t.target == target) t.dead = true;
    // Targets are known by address alone, so a pause left behind would also hold back a new object
    // at the same address.
    pausedTargets_.erase(target);
    if (!inUpdate_) sweep();
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    for (auto& e : updates_)
        if (e.target == target) e.paused = true;
    for (auto& t : timers_)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    for (auto& e : updates_)
        if (e.target == target) e.paused = false;
    for (auto& t : timers_)
        if (t.target == target) t.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::performInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole batch lets the functions run without the lock, so they may queue more
        // without deadlock; those wait for the next call.
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    runQueuedFunctions();

    inUpdate_ = true;
    if (updatesDirty_) {
        std::stable_sort(updates_.begin(), updates_.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        updatesDirty_ = false;
    }
    // Entries added during this loop land at the end and first run next tick.
    const size_t updateCountAtStart = updates_.size();
    for (size_t i = 0; i < updateCountAtStart; ++i) {
        // A copy, because the target's update may schedule another one and make the vector
        // reallocate.
        UpdateEntry e = updates_[i];
        if (!e.dead && !e.paused) e.target->update(dt);
    }

    // std::list keeps iterators valid while callbacks add timers; new ones wait for the next tick.
    if (!timers_.empty()) {
        // Timers added by callbacks go behind this one and stay out of the walk. It remains valid
        // since erasing waits for sweep().
        auto last = std::prev(timers_.end());
        for (auto it = timers_.begin();; ++it) {
            Timer& t = *it;
            if (!t.dead && !t.paused) {
                t.elapsed += dt;
                for (int n = 0; n < kMaxTimerCatchUpPerTick && !t.dead; ++n) {
                    // With delay 1, interval 0.5 and a tick of 1.7 s, the first fire leaves 0.7,
                    // the second leaves 0.2, and the loop stops. The callbacks receive 1 and 0.5,
                    // not 1.7.
                    const float due = t.firstDone ? t.interval : t.delay;
                    if (t.elapsed + kTimeEpsilonSec < due) break;
                    t.elapsed = std::max(0.0f, t.elapsed - due);
                    t.firstDone = true;
                    // Marked dead before the last callback runs, so isScheduled() is already false
                    // inside it and the key can be scheduled anew.
                    if (t.remaining != kForever && --t.remaining == 0) t.dead = true;
                    Callback cb = t.callback;  // the callback may unschedule, and so kill, its own timer
                    cb(due > 0 ? due : dt);
                    if (due <= 0) break;  // every-frame timers fire once per tick
                }
            }
            if (it == last) break;
        }
    }
    inUpdate_ = false;
    sweep();
}

void Scheduler::sweep() {
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.dead; });
    timers_.remove_if([](const Timer& t) { return t.dead; });
}

size_t Scheduler::updateCount() const {
    return size_t(std::count_if(updates_.begin(), updates_.end(), [](auto& e) { return !e.dead; }));
}

size_t Scheduler::timerCount() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t.dead; }));
}

}  // namespace eng
