/*
 * Changes a node's position, scale, opacity, colour, visibility or picture, and combines such
 * changes in sequence, in parallel, repeated or eased. The simple timed actions read the node's
 * current value in startWithTarget and write a blend from it in update. The containers retain
 * their children until destruction and drive them directly, without the action manager: they start
 * a child, step it, ask isDone, take its overflow and stop it. Leftover time is handed on within
 * the same step, so chained actions do not lose a part of a frame at each join.
 */
#include "actions/Actions.h"

#include "scene/Animation.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
template <class T>
T* autoreleased(T* a) {
    // Gives up the creator's reference to the pool, so whoever keeps the action must retain it, as
    // the containers below do.
    a->autorelease();
    return a;
}
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    // The difference is taken in float because it can be negative: 255 to 0 at t = 0.25 gives
    // 191.25, rounded to 191.
    return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}
}  // namespace

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return autoreleased(new MoveBy(d, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Writes the position outright from start_ and not as a step from the last one, so rounding does
// not build up, and a move made by other code meanwhile is overwritten.
void MoveBy::update(float t) {
    // Raw: a subclass's own setter may take other units (the game's art pixels), and start_ is raw.
    if (target_) target_->setRawPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float d, const Vec2& to) {
    return autoreleased(new MoveTo(d, to));
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance is known only once the base has read the starting position; from here MoveBy's
    // update does the work. It is worked out again at each start, so a repeat begun at the goal
    // moves nothing.
    delta_ = to_ - start_;
}

ScaleTo* ScaleTo::create(float d, float s) {
    return autoreleased(new ScaleTo(d, s, s));
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return autoreleased(new ScaleTo(d, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float d, uint8_t to) {
    return autoreleased(new FadeTo(d, to));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}
FadeIn* FadeIn::create(float d) {
    return autoreleased(new FadeIn(d));
}
FadeOut* FadeOut::create(float d) {
    return autoreleased(new FadeOut(d));
}

TintTo* TintTo::create(float d, const Color3B& c) {
    return autoreleased(new TintTo(d, c));
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

DelayTime* DelayTime::create(float d) {
    return autoreleased(new DelayTime(d));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::execute() {
    if (fn_) {
        auto fn = fn_;  // the call may stop and free this action
        fn();
    }
}

Show* Show::create(bool v) {
    return autoreleased(new Show(v));
}
void Show::execute() {
    if (target_) target_->setVisible(visible_);
}

// --- Sequence ---------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

// Null entries are skipped, so a caller may pass optional actions. An empty list gives a sequence
// that finishes its step at once with all the time left over.
Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence();
    for (Action* a : actions)
        if (a) {
            a->retain();
            s->actions_.push_back(a);
        }
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}

// No child is started here. Each is started in step when its turn comes, so it reads the node's
// values as the previous child left them.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    index_ = 0;
    currentStarted_ = false;
    overflow_ = 0;
}

void Sequence::stop() {
    // Only the current child can need stopping: earlier ones were stopped in step as they ended,
    // and later ones have not started.
    if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
    Action::stop();
}

void Sequence::step(float dt) {
    RefPtr<Sequence> keep(this);  // a call inside may stop the sequence and drop the manager's reference
    float remaining = dt;
    while (index_ < actions_.size()) {
        Action* a = actions_[index_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        // The time one child leaves goes to the next in the same step. With a delay of 0.1 s
        // before a move and a step of 0.25 s, the move gets 0.15 s at once.
        a->step(remaining);
        if (!a->isDone()) return;
        remaining = a->overflow();
        a->stop();
        ++index_;
        currentStarted_ = false;
    }
    overflow_ = remaining;
}

// --- Spawn ------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    auto* s = new Spawn();
    for (Action* a : actions)
        if (a) {
            a->retain();
            s->actions_.push_back(a);
        }
    return autoreleased(s);
}
Spawn::~Spawn() {
    for (Action* a : actions_) a->release();
}
void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (Action* a : actions_) a->startWithTarget(target);
}
void Spawn::stop() {
    for (Action* a : actions_) a->stop();
}
bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](Action* a) { return a->isDone(); });
}
void Spawn::step(float dt) {
    RefPtr<Spawn> keep(this);
    // Children that are done are not stepped again, so they keep the overflow of the step that
    // ended them.
    for (Action* a : actions_)
        if (!a->isDone()) a->step(dt);
}
float Spawn::overflow() const {
    // Starts above any real leftover so that the smallest wins: children of 0.1 s and 0.3 s both
    // ended by one 0.5 s step leave 0.4 and 0.2, giving 0.2. Without children the start value must
    // not escape, hence the 0.
    float o = 1e9f;
    for (Action* a : actions_) o = std::min(o, a->overflow());
    return actions_.empty() ? 0 : o;
}

// --- Repeat -----------------------------------------------------------------------------

Repeat::Repeat(Action* a, unsigned times) : inner_(a), times_(std::max(1u, times)) {
    inner_->retain();
}
Repeat* Repeat::create(Action* a, unsigned times) {
    return a ? autoreleased(new Repeat(a, times)) : nullptr;
}
Repeat::~Repeat() {
    inner_->release();
}
void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    overflow_ = 0;
    inner_->startWithTarget(target);
}
void Repeat::stop() {
    // After the last round the inner action has already been stopped in step.
    if (count_ < times_) inner_->stop();
}
void Repeat::step(float dt) {
    RefPtr<Repeat> keep(this);
    float remaining = dt;
    // The bound stops a zero-length inner action from spinning forever within one frame.
    for (unsigned guard = 0; count_ < times_ && guard <= times_; ++guard) {
        // One step can cover several rounds: with a 0.2 s inner action and at least three rounds,
        // a first step of 0.5 s ends two and gives the third 0.1 s.
        inner_->step(remaining);
        if (!inner_->isDone()) return;
        remaining = inner_->overflow();
        inner_->stop();
        ++count_;
        // Started again only when a round is left, so after the last one the node keeps its end
        // state.
        if (count_ < times_) inner_->startWithTarget(target_);
    }
    overflow_ = remaining;
}

RepeatForever::RepeatForever(Action* a) : inner_(a) {
    inner_->retain();
}
RepeatForever* RepeatForever::create(Action* a) {
    return a ? autoreleased(new RepeatForever(a)) : nullptr;
}
RepeatForever::~RepeatForever() {
    inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
}
void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    inner_->step(dt);
    // At most one restart per step, unlike Repeat, so an inner action of no length cannot hold the
    // frame in a loop.
    if (inner_->isDone()) {
        float remaining = inner_->overflow();
        inner_->stop();
        inner_->startWithTarget(target_);
        if (remaining > 0) inner_->step(remaining);
    }
}

// --- Animate ----------------------------------------------------------------------------

Animate::Animate(Animation* animation) : ActionInterval(animation->getDuration()), animation_(animation) {
    animation_->retain();
}
Animate* Animate::create(Animation* animation) {
    return animation ? autoreleased(new Animate(animation)) : nullptr;
}
Animate::~Animate() {
    animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the update(0) below always counts as a change and a sprite shows
    // the first frame at the start, before any step.
    lastFrame_ = -1;
    update(0);
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const unsigned loops = std::max(1u, animation_->getLoops());
    const size_t n = frames.size();
    // Position within the whole run, in frames; the last instant shows the last frame.
    float f = t * float(n * loops);
    // With 4 frames and 2 loops, t = 0.6 gives f = 4.8, so shown is 4 and i is 0, the second
    // loop's first frame. At t = 1, f would be 8 and wrap to frame 0, so shown is held at 7, which
    // is frame 3.
    const size_t shown = t >= 1.0f ? n * loops - 1 : size_t(std::floor(f));
    const size_t i = shown % n;
    // Several steps usually fall on one frame; the sprite is touched only when the index changes.
    if (int(i) == lastFrame_) return;
    lastFrame_ = int(i);
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
        sprite->setSpriteFrame(frames[i]);
        // None after the run's last frame: a repeat starts on the first, copied long before.
        sprite->setUpcomingSpriteFrame(shown + 1 < n * loops ? frames[(i + 1) % n] : nullptr);
    }
}

void Animate::stop() {
    // Called from the node's own destructor too, where it is no longer a sprite.
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setUpcomingSpriteFrame(nullptr);
    ActionInterval::stop();
}

// --- EaseInOut --------------------------------------------------------------------------

EaseInOut::EaseInOut(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}
EaseInOut* EaseInOut::create(ActionInterval* inner) {
    return inner ? autoreleased(new EaseInOut(inner)) : nullptr;
}
EaseInOut::~EaseInOut() {
    inner_->release();
}
void EaseInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void EaseInOut::stop() {
    // Passed on because the inner action may have its own ending to do, as Animate does.
    inner_->stop();
}
void EaseInOut::update(float t) {
    // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875, slow at both
    // ends and fastest in the middle.
    float e = t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    // The inner action is never stepped, so its own elapsed time stays at 0; this action's clock
    // alone decides when both are done.
    inner_->update(e);
}

}  // namespace eng
