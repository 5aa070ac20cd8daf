#pragma once
// Timed changes run on a node: the base action, actions with a duration (interval) and
// actions that act at once (instant). An action is started on its target, stepped once per
// frame by the action manager while the target runs, and stops itself when done.

#include "base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /// Binds the action to its target and resets it to its start (also used to restart it).
    virtual void startWithTarget(Node* target);
    /// Called once when the action ends or is stopped.
    virtual void stop();
    virtual bool isDone() const = 0;
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Time left over after the action finished in its last step (for sequences), seconds.
    virtual float overflow() const { return 0; }

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the action manager drops actions with their target

private:
    int tag_ = kInvalidTag;
};

// An action with a duration; a zero duration completes on its first step.
class ActionInterval : public Action {
public:
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float overflow() const override;
    /// Applies progress t in [0, 1].
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float durationSec);
    float duration_;
    float elapsed_ = 0;
};

// An action that does its work once, on its first step.
class ActionInstant : public Action {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    float overflow() const override { return overflow_; }
    virtual void execute() = 0;

private:
    bool done_ = false;
    float overflow_ = 0;
};

}  // namespace eng
