#pragma once
// The concrete actions the game uses: moves, scales, fades, tints, delays, calls,
// sequences, spawns, repeats and frame animations. Each is made by its static create()
// and autoreleased; running it on a node keeps it alive until it ends.

#include "actions/Action.h"
#include "base/Types.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace eng {

class Animation;
class SpriteFrame;

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float durationSec, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float durationSec, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    MoveTo(float d, Vec2 to) : MoveBy(d, {}), to_(to) {}
    Vec2 to_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float durationSec, float scale);
    static ScaleTo* create(float durationSec, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float durationSec, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t to) : ActionInterval(d), to_(to) {}
    uint8_t to_;
    uint8_t from_ = 255;
};

/// Fades from the current opacity to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float durationSec);

private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

/// Fades from the current opacity to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float durationSec);

private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float durationSec, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    Color3B to_, from_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float durationSec);
    void update(float) override {}

private:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void execute() override;

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

/// Shows or hides the target at once.
class Show : public ActionInstant {
public:
    static Show* create(bool visible = true);
    void execute() override;

private:
    explicit Show(bool v) : visible_(v) {}
    bool visible_;
};

/// Runs its actions one after the other; time left over by one goes to the next.
class Sequence : public Action {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return index_ >= actions_.size(); }
    void step(float dt) override;
    float overflow() const override { return overflow_; }

private:
    Sequence() = default;
    std::vector<Action*> actions_;
    size_t index_ = 0;
    bool currentStarted_ = false;
    float overflow_ = 0;
};

/// Runs its actions together; done when all are.
class Spawn : public Action {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;
    float overflow() const override;

private:
    Spawn() = default;
    std::vector<Action*> actions_;
};

/// Runs its action a given number of times (times = 0 behaves as 1).
class Repeat : public Action {
public:
    static Repeat* create(Action* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return count_ >= times_; }
    void step(float dt) override;
    float overflow() const override { return overflow_; }
    Action* getInnerAction() const { return inner_; }

private:
    Repeat(Action* a, unsigned times);
    Action* inner_;
    unsigned times_;
    unsigned count_ = 0;
    float overflow_ = 0;
};

/// Restarts its action every time it ends, forever.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    Action* getInnerAction() const { return inner_; }

private:
    explicit RepeatForever(Action* a);
    Action* inner_;
};

/// Plays a frame animation on a sprite: each frame shows for the animation's delay,
/// the whole repeated by the animation's loop count.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }
    /// Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return lastFrame_; }

private:
    explicit Animate(Animation* animation);
    Animation* animation_;
    int lastFrame_ = -1;
};

/// Quadratic ease-in-out over an inner interval action.
class EaseInOut : public ActionInterval {
public:
    static EaseInOut* create(ActionInterval* inner);
    ~EaseInOut() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit EaseInOut(ActionInterval* inner);
    ActionInterval* inner_;
};

}  // namespace eng
