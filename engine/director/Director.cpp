#include "director/Director.h"

#include "base/EventLog.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

#include <algorithm>
#include <cassert>

namespace eng {

namespace {
Director* sInstance = nullptr;
// Frame colour behind the scene: only seen where nothing is drawn.
constexpr Color4B kClearColor{0, 0, 0, 255};
}  // namespace

Director* Director::getInstance() {
    if (!sInstance) sInstance = new Director();
    return sInstance;
}

bool Director::hasInstance() {
    return sInstance != nullptr;
}

void Director::destroyInstance() {
    if (!sInstance) return;
    sInstance->end();
    AutoreleasePool::instance().drain();
    sInstance->textures_->removeAllTextures();
    sInstance->events_.removeAllEventListeners();
    delete sInstance;
    sInstance = nullptr;
    setCurrent(nullptr);
    // Objects freed after this point must not find the old services.
    AutoreleasePool::instance().drain();
}

Director::Director() : textures_(std::make_unique<TextureCache>(assets_)) {
    textures_->setContentScaleFactor(contentScale_);
    setCurrent(this);
}

Director::~Director() = default;

// --- What the scene graph asks of the services ----------------------------------------------

static_assert(SceneServices::kRepeatForever == Scheduler::kForever);

void Director::scheduleUpdate(Node* node, int priority, bool paused) {
    scheduler_.scheduleUpdate(node, priority, paused);
}
void Director::unscheduleUpdate(Node* node) {
    scheduler_.unscheduleUpdate(node);
}
bool Director::isUpdateScheduled(const Node* node) const {
    return scheduler_.isUpdateScheduled(node);
}
void Director::schedule(std::function<void(float)> callback, const Node* node, float intervalSec, unsigned repeats,
                        float delaySec, bool paused, const std::string& key) {
    scheduler_.schedule(std::move(callback), node, intervalSec, repeats, delaySec, paused, key);
}
void Director::unschedule(const std::string& key, const Node* node) {
    scheduler_.unschedule(key, node);
}
bool Director::isScheduled(const std::string& key, const Node* node) const {
    return scheduler_.isScheduled(key, node);
}
void Director::unscheduleAllForTarget(const Node* node) {
    scheduler_.unscheduleAllForTarget(node);
}
void Director::pauseTimers(const Node* node) {
    scheduler_.pauseTarget(node);
}
void Director::resumeTimers(const Node* node) {
    scheduler_.resumeTarget(node);
}

void Director::addAction(Action* action, Node* node, bool paused) {
    actions_.addAction(action, node, paused);
}
void Director::removeAction(Action* action) {
    actions_.removeAction(action);
}
void Director::removeAllActionsFromTarget(const Node* node) {
    actions_.removeAllActionsFromTarget(node);
}
void Director::removeActionByTag(int tag, const Node* node) {
    actions_.removeActionByTag(tag, node);
}
void Director::removeAllActionsByTag(int tag, const Node* node) {
    actions_.removeAllActionsByTag(tag, node);
}
Action* Director::getActionByTag(int tag, const Node* node) const {
    return actions_.getActionByTag(tag, node);
}
size_t Director::numberOfRunningActions(const Node* node) const {
    return actions_.numberOfRunningActions(node);
}
void Director::pauseActions(const Node* node) {
    actions_.pauseTarget(node);
}
void Director::resumeActions(const Node* node) {
    actions_.resumeTarget(node);
}

void Director::removeEventListenersForTarget(const Node* node) {
    events_.removeEventListenersForTarget(node);
}
void Director::performInMainThread(std::function<void()> fn) {
    scheduler_.performInMainThread(std::move(fn));
}

Scene* Director::sceneTakingInput() const {
    // During a scene change touches reach nobody; neither do the mouse and the keys.
    Scene* scene = runningScene_;
    return !scene || isSceneChangePending() || scene != getCurrentScene() ? nullptr : scene;
}

// --- View -----------------------------------------------------------------------------------

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    textures_->setRenderer(renderer);
}

void Director::setContentScaleFactor(float k) {
    contentScale_ = k;
    textures_->setContentScaleFactor(k);
}

void Director::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    forceChanged_ = true;
}

void Director::setDesignResolutionSize(const Size& points) {
    designSize_ = points;
}

void Director::setPictureAspectLimits(float tallest, float widest) {
    assert(tallest >= 0 && widest >= 0 && (tallest == 0 || widest == 0 || tallest <= widest) &&
           "picture aspect limits are width / height ratios, the tallest no wider than the widest");
    tallestAspect_ = tallest;
    widestAspect_ = widest;
}

Rect Director::getPictureRect() const {
    const float w = frameSize_.width, h = frameSize_.height;
    if (w <= 0 || h <= 0) return {0, 0, w, h};
    const float aspect = w / h;
    if (tallestAspect_ > 0 && aspect < tallestAspect_) {
        const float ph = w / tallestAspect_;
        return {0, (h - ph) / 2, w, ph};
    }
    if (widestAspect_ > 0 && aspect > widestAspect_) {
        const float pw = h * widestAspect_;
        return {(w - pw) / 2, 0, pw, h};
    }
    return {0, 0, w, h};
}

float Director::getViewScale() const {
    if (designSize_.width <= 0 || designSize_.height <= 0) return 1.0f;
    const Size picture = getPictureRect().size;
    return std::max(picture.width / designSize_.width, picture.height / designSize_.height);
}

Size Director::getVisibleSize() const {
    const float s = getViewScale();
    const Size picture = getPictureRect().size;
    return {std::min(designSize_.width, picture.width / s), std::min(designSize_.height, picture.height / s)};
}

Vec2 Director::getVisibleOrigin() const {
    const Size v = getVisibleSize();
    return {(designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2};
}

Affine Director::getViewTransform() const {
    const float s = getViewScale();
    const Vec2 o = getVisibleOrigin();
    const Rect picture = getPictureRect();
    // x: left + (p.x - o.x) s; y: bottom - (p.y - o.y) s, so pixels run down from the top.
    return {s, 0, 0, -s, picture.minX() - o.x * s, picture.maxY() + o.y * s};
}

Vec2 Director::convertFramePixelToPoint(Vec2 pixel) const {
    return getViewTransform().inverse().apply(pixel);
}

// --- Frame loop -----------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    if (!animating_) return;
    ++totalFrames_;
    if (renderer_) renderer_->noteFrameStart();
    if (nextScene_) {
        Scene* next = nextScene_;
        nextScene_ = nullptr;
        setRunningScene(next);
        next->release();  // setRunningScene took its own reference
    }
    // Held for the frame: a scene change asked for by a timer or an action ends the fade and
    // lets go of it before the fade's own step below.
    RefPtr<TransitionFade> transition(dynamic_cast<TransitionFade*>(runningScene_));
    updateEventTargets();

    scheduler_.runQueuedFunctions();
    actions_.update(dt * scheduler_.getTimeScale());
    scheduler_.update(dt);
    if (transition) {
        const bool wasSecondHalf = transition->isSecondHalf();
        transition->advance(dt);
        // At half time the outgoing scene has left for good and the fade has let go of it.
        if (!wasSecondHalf && transition->isSecondHalf()) sceneLeft_ = true;
        updateEventTargets();
    }
    if (runningScene_) runningScene_->stepPhysics(dt);
    // What the screen that left held and the host's idle time has not given back (a host that
    // never idles) goes before this frame decodes and copies the next screen's art.
    textures_->freeHeldMemory();
    if (renderer_ && drawEveryFrame_) {
        drawScene();
        // The first frame drawn after a scene left shows what the new screen draws: the
        // stretched copies it did not use were the old screen's (of images both share).
        if (dropUndrawnCopies_) {
            dropUndrawnCopies_ = false;
            renderer_->dropCopiesNotDrawnThisFrame();
        }
    }

    if (transition && transition->isFinished() && runningScene_ == transition.get()) completeTransition();
    transition = nullptr;
    AutoreleasePool::instance().drain();
    // Once the scene that left is gone, its images are only held by the cache: the screen
    // on show keeps what its nodes use, the rest would be loaded again if ever needed.
    if (sceneLeft_) {
        sceneLeft_ = false;
        // When both screens' art fits together, the old screen's memory is given back in the
        // time between frames: unmapping a whole screen's pictures took 5-8 ms of the frame.
        // Otherwise here and now, before the new screen's images are decoded.
        textures_->removeUnusedTextures(fitsFadeDecodeBudget());
        dropUndrawnCopies_ = true;
    }
    if (textures_->hasPending() && mayDecodeIncoming()) textures_->startDecoding();
    textures_->advanceDecoding();
}

bool Director::useIdleTime(std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point decodeUntil = deadline;
    if (isFadingOut() && (textures_->isDecoding() || textures_->hasPending())) {
        // Never past the frame after next's start, less a margin, so no second frame is missed.
        const auto seconds = [](double s) {
            return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        const Clock::time_point latest = deadline + seconds(kFrameSec - kFadeDecodeMarginSec);
        decodeUntil = std::clamp(Clock::now() + seconds(kMinFadeDecodeSec), deadline, std::max(deadline, latest));
    }
    // Images first: a copy is made ahead only of an image already decoded.
    const bool decoded = textures_->useIdleTime(decodeUntil);
    return (!renderer_ || renderer_->useIdleTime(deadline)) && decoded;
}

bool Director::prepareFirstFrame(std::chrono::steady_clock::time_point deadline) {
    while (textures_->hasPending() || textures_->isDecoding()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (textures_->hasPending()) textures_->startDecoding();
        textures_->advanceDecoding();
        textures_->waitForDecoder(deadline);
    }
    return true;
}

bool Director::mayDecodeIncoming() const {
    // The next screen is built while the one on show is still drawn fading out: its images are
    // decoded beside that one's art and stretched copies, unless a budget for memory says both
    // do not fit together; then they wait until that one has gone.
    if (!isFadingOut()) return true;
    return !nextScene_ && fitsFadeDecodeBudget();
}

void Director::startDecodingIncoming() {
    // The new scene is built by now: the frames left before it shows are the decoder's.
    if (textures_->hasPending() && fitsFadeDecodeBudget()) textures_->startDecoding();
}

bool Director::fitsFadeDecodeBudget() const {
    return textures_->pixelBytes() + textures_->pendingPixelBytes() <= fadeDecodeBudgetBytes_;
}

bool Director::isFadingOut() const {
    if (dynamic_cast<TransitionFade*>(nextScene_)) return true;
    auto* t = dynamic_cast<TransitionFade*>(runningScene_);
    return t && !t->isSecondHalf();
}

bool Director::isFrameChanged() const {
    return forceChanged_ || Node::lookVersion() != drawnLookVersion_;
}

void Director::drawScene() {
    if (!renderer_) return;
    drawnLookVersion_ = Node::lookVersion();
    forceChanged_ = false;
    renderer_->setView(getViewTransform(), frameSize_);
    renderer_->beginFrame(kClearColor);
    // The bars around a limited picture stay the clear colour: nothing is drawn outside it.
    renderer_->setClipRect(getPictureRect());
    if (runningScene_) runningScene_->render(*renderer_);
    renderer_->endFrame();
    drawAhead();
}

void Director::drawAhead() {
    // The copies of what is about to show are made a slice a frame: the incoming scene while
    // the fade still shows the outgoing one, and what lies just off the frame (a page about to
    // slide in, the next objects of a run), as the frame's own walk noted them.
    renderer_->makeCopiesAhead();
}

// --- Scenes ---------------------------------------------------------------------------------

Scene* Director::getCurrentScene() const {
    // A fade waiting for the next frame counts as started: the game is on its incoming scene.
    Scene* scene = nextScene_ ? nextScene_ : runningScene_;
    if (auto* t = dynamic_cast<TransitionFade*>(scene)) return t->getInScene();
    return scene;
}

void Director::setRunningScene(Scene* scene) {
    if (scene == runningScene_) return;
    Scene* old = runningScene_;
    scene->retain();
    runningScene_ = scene;
    ++sceneChanges_;
    forceChanged_ = true;
    auto* transition = dynamic_cast<TransitionFade*>(scene);
    if (old) {
        // A fade keeps showing the old scene; it leaves at half time, when the transition swaps.
        if (!transition || transition->getOutScene() != old) {
            dismiss(old);
            sceneLeft_ = true;
        }
        old->release();
    }
    scene->onEnter();
}

void Director::dismiss(Scene* scene) {
    if (auto* t = dynamic_cast<TransitionFade*>(scene)) {
        // Before half time the outgoing scene is on show and the incoming one was never entered;
        // after it, the outgoing one has already left and the incoming one is on show.
        if (!t->isSecondHalf()) {
            if (Scene* out = t->getOutScene()) dismiss(out);
            if (Scene* in = t->getInScene()) in->cleanup();
        } else if (Scene* in = t->getInScene()) {
            dismiss(in);
        }
    }
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void Director::discardPending(Scene* scene) {
    // A pending fade's outgoing scene is the running one, which leaves as the running scene.
    if (auto* t = dynamic_cast<TransitionFade*>(scene))
        if (Scene* in = t->getInScene()) in->cleanup();
    scene->cleanup();
}

bool Director::refuseWhilePending(Scene* scene) {
    if (!nextScene_) return false;
    // A second fade would take the first one for its outgoing scene, and the scene really
    // leaving would never be cleaned up; so the first request stands.
    auto* pendingFade = dynamic_cast<TransitionFade*>(nextScene_);
    const bool inUse = scene == nextScene_ || scene->isRunning() || (pendingFade && pendingFade->getInScene() == scene);
    // Never entered, the refused scene still holds whatever its set-up started.
    if (!inUse) scene->cleanup();
    return true;
}

void Director::completeTransition() {
    auto* t = dynamic_cast<TransitionFade*>(runningScene_);
    if (!t) return;
    t->finishNow();
    Scene* in = t->getInScene();
    in->retain();
    runningScene_ = in;
    ++sceneChanges_;
    t->onExit();
    t->cleanup();
    t->release();
    sceneLeft_ = true;
}

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene(nullptr): the first scene failed to create");
    assert(!runningScene_ && "runWithScene is for the first scene; use replaceScene afterwards");
    if (!scene || refuseWhilePending(scene)) return;
    recordSceneEvent("run", scene, "none", 0, Color3B::black());
    scene->retain();
    nextScene_ = scene;
    updateEventTargets();
    startDecodingIncoming();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || refuseWhilePending(scene)) return;
    recordSceneEvent("replace", scene, "none", 0, Color3B::black());
    completeTransition();  // the fade's incoming scene must leave like any running scene
    scene->retain();
    nextScene_ = scene;
    updateEventTargets();
    startDecodingIncoming();
}

void Director::replaceSceneWithFade(Scene* scene, float durationSec, Color3B color) {
    if (!scene || refuseWhilePending(scene)) return;
    recordSceneEvent("replace", scene, "fade", durationSec, color);
    // A fade still running is completed first, so the new one starts from its incoming scene.
    completeTransition();
    auto* t = TransitionFade::create(durationSec, scene, runningScene_, color);
    t->retain();
    nextScene_ = t;
    updateEventTargets();
    startDecodingIncoming();
    // The screen fading out draws what its first faded frame draws: its other copies (a closed
    // panel's, an animation's passing sizes) would only sit beside the next screen's art.
    dropUndrawnCopies_ = true;
}

void Director::end() {
    Scene* pending = nextScene_;
    Scene* running = runningScene_;
    nextScene_ = nullptr;
    runningScene_ = nullptr;
    // The running scene first: a pending fade's outgoing scene is that one, and must not be
    // left to the fade's destructor.
    if (running) {
        dismiss(running);
        running->release();
    }
    if (pending) {
        discardPending(pending);
        pending->release();
    }
    events_.setActiveScene(nullptr);
}

void Director::recordSceneEvent(const char* action, Scene* to, const char* transition, float duration, Color3B color) {
    if (!EventLog::shared().isRecording()) return;
    Json e = Json::object();
    e.set("type", "scene");
    e.set("action", action);
    e.set("to", to->displayName());
    e.set("transition", transition);
    e.set("duration", duration);
    e.set("color", Json::array({int(color.r), int(color.g), int(color.b)}));
    EventLog::shared().record(std::move(e));
}

void Director::updateEventTargets() {
    // During a fade the scene on show keeps hearing its contacts, but nobody hears touches;
    // nor between a request and the frame that starts it (a second tap would ask again).
    if (auto* t = dynamic_cast<TransitionFade*>(runningScene_)) {
        events_.setActiveScene(t->isSecondHalf() ? t->getInScene() : t->getOutScene());
        events_.setTouchEnabled(false);
    } else {
        events_.setActiveScene(runningScene_);
        events_.setTouchEnabled(!nextScene_);
    }
}

void Director::stopAnimation() {
    if (animating_) {
        // Whoever holds a finger that goes down before and comes up after the background
        // hears it cancelled now, instead of a release it never sees or a tap nobody made.
        for (size_t i = 0; i < std::size(touches_); ++i)
            if (touchDown_[i])
                handleTouch(EventDispatcher::TouchPhase::Cancelled, touches_[i].getId(), touches_[i].getLocation());
    }
    animating_ = false;
}

void Director::handleTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    // A game in the background is not on screen: nothing can touch it.
    if (!animating_) return;
    updateEventTargets();
    const size_t slot = size_t(id) % std::size(touches_);
    Touch& touch = touches_[slot];
    touchDown_[slot] = phase == EventDispatcher::TouchPhase::Began || phase == EventDispatcher::TouchPhase::Moved;
    if (phase == EventDispatcher::TouchPhase::Began) touch = Touch();
    touch.setTouchInfo(id, location);
    events_.dispatchTouch(phase, touch);
}

bool Director::handleScreenTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    forceChanged_ = true;
    const Vec2 o = getVisibleOrigin();
    const Size v = getVisibleSize();
    const Rect visible{o, v};
    // Outside the visible rectangle lie nodes that are off screen (the menu's other pages):
    // a touch must not start there.
    if (phase == EventDispatcher::TouchPhase::Began && !visible.contains(location)) return false;
    location.x = std::clamp(location.x, visible.minX(), visible.maxX());
    location.y = std::clamp(location.y, visible.minY(), visible.maxY());
    handleTouch(phase, id, location);
    return true;
}

}  // namespace eng
