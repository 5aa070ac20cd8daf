/*
 * Holds the list of running actions and steps them by index. A live entry owns one reference to
 * its action, which kill gives back after stopping it. Removal during update only marks entries
 * dead; sweep erases them once the loop is over, so indexes stay valid while actions add or remove
 * others.
 */
#include "actions/ActionManager.h"

#include "actions/Action.h"

#include <algorithm>
#include <cassert>

namespace eng {

ActionManager::~ActionManager() {
    // Dead entries gave their reference back in kill, so only live ones are released. They get no
    // stop() here.
    for (auto& e : entries_)
        if (!e.dead) e.action->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "runAction needs an action and a target node");
    assert(
        std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.action == action && !e.dead; }) &&
        "action is already running; create another one to run it twice");
    action->retain();
    entries_.push_back({action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    // Marked before stop() runs, so a removal made from inside stop() returns at the check above
    // instead of releasing twice.
    e.dead = true;
    e.action->stop();
    e.action->release();
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.action == action && !e.dead) kill(e);
    sweep();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (auto& e : entries_)
        if (e.target == target) kill(e);
    sweep();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (auto& e : entries_)
        if (e.target == target && !e.dead && e.action->getTag() == tag) {
            kill(e);
            break;
        }
    sweep();
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    for (auto& e : entries_)
        if (e.target == target && !e.dead && e.action->getTag() == tag) kill(e);
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto& e : entries_)
        if (e.target == target && !e.dead && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    return size_t(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.target == target && !e.dead; }));
}

size_t ActionManager::totalActions() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void ActionManager::pauseTarget(const Node* target) {
    // Flags only the entries present now; an action added later takes its state from addAction's
    // paused argument.
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::update(float dt) {
    inUpdate_ = true;
    // Actions added while stepping first run next frame; entries_ may grow, so index it.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || entries_[i].paused) continue;
        Action* a = entries_[i].action;
        // Holds the action through its step: a removal from inside drops the manager's reference,
        // yet isDone may still be asked afterwards.
        a->retain();
        a->step(dt);
        // The step may have removed this action (or everything of its target).
        if (!entries_[i].dead && a->isDone()) kill(entries_[i]);
        a->release();
    }
    inUpdate_ = false;
    sweep();
}

void ActionManager::sweep() {
    // update is walking entries_ by index, and erasing now would shift the entries it has not
    // reached. It sweeps once itself after clearing the flag.
    if (inUpdate_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

}  // namespace eng
