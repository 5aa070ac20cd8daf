/*
 * Keeps the clock of timed actions and the run-once flag of instant ones, both reset by
 * startWithTarget so that an action can run again.
 */
#include "actions/Action.h"

#include "base/Types.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {}

ActionInterval::ActionInterval(float durationSec) : duration_(std::max(0.0f, durationSec)) {}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilonSec >= duration_;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
    // Within the epsilon of the end isDone is already true, so t is forced to 1 and update lands
    // on the exact end value.
    if (isDone()) t = 1.0f;
    update(t);
}

float ActionInterval::overflow() const {
    return std::max(0.0f, elapsed_ - duration_);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    if (done_) return;
    done_ = true;
    // Acting takes no time, so the whole step is left over.
    overflow_ = dt;
    execute();
}

}  // namespace eng
