#pragma once
// Steps every running action once per frame, in the order they were run. Actions of a
// paused target (a node outside the running scene, or paused) wait; a finished action is
// stopped and dropped. Removing or adding actions from inside an action is safe.

#include <cstddef>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    /// Starts action on target (retained until it ends or is removed).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    size_t totalActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    /// Steps every action by dt seconds.
    void update(float dt);

private:
    struct Entry {
        Action* action;
        const Node* target;
        bool paused;
        bool dead;
    };
    void kill(Entry& e);
    void sweep();

    std::vector<Entry> entries_;
    bool inUpdate_ = false;
};

}  // namespace eng
