#include "scene/Scene.h"

#include "render/Renderer.h"
#include "scene/PhysicsHooks.h"
#include "scene/SceneServices.h"
#include "scene/Transition.h"

#include <algorithm>
#include <cmath>

namespace eng {

Scene* Scene::create() {
    return createObject(new Scene(), [](Scene* s) { return s->init(); });
}

Scene* Scene::createWithPhysics() {
    return createObject(new Scene(), [](Scene* s) { return s->initWithPhysics(); });
}

Scene::~Scene() {
    // Bodies leave the world with their nodes; drop the children first so the world outlives them.
    dropChildren();
    if (world_) physics_hooks::destroyWorld(world_);
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(SceneServices::get().designResolutionSize());
    setAnchorPoint({0, 0});
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    world_ = physics_hooks::createWorld(this);
    return true;
}

std::string Scene::displayName() const {
    std::string own = className();
    if (own == "Scene" && !getChildren().empty()) return getChildren().front()->className();
    return own;
}

void Scene::stepPhysics(float dt) {
    if (world_) physics_hooks::stepWorld(world_, dt);
}

void Scene::render(Renderer& renderer) {
    visit(renderer, Affine::identity(), 255, true);
    if (world_ && SceneServices::get().isPhysicsDebugDraw()) physics_hooks::drawDebug(world_, renderer);
}

Layer* Layer::create() {
    return createObject(new Layer(), [](Layer* l) { return l->init(); });
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(SceneServices::get().designResolutionSize());
    return true;
}

// --- TransitionFade -------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float durationSec, Scene* in, Scene* out, Color3B color) {
    if (!in) return nullptr;
    auto* t = new TransitionFade();
    if (!t->Scene::init()) {
        delete t;
        return nullptr;
    }
    t->in_ = in;
    in->retain();
    t->out_ = out;
    if (out) out->retain();
    t->duration_ = std::max(0.0f, durationSec);
    t->color_ = color;
    t->autorelease();
    return t;
}

TransitionFade::~TransitionFade() {
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        out_->release();
    }
    if (in_) in_->release();
}

uint8_t TransitionFade::overlayOpacity() const {
    if (duration_ <= 0 || finished_) return 0;
    const float half = duration_ / 2;
    float t =
        swapped_ ? 1.0f - std::clamp((elapsed_ - half) / half, 0.0f, 1.0f) : std::clamp(elapsed_ / half, 0.0f, 1.0f);
    return uint8_t(std::lround(t * 255.0f));
}

void TransitionFade::onEnter() {
    // The outgoing scene is already running; nothing of the incoming one runs before half time.
    Node::onEnter();
}

void TransitionFade::onExit() {
    Node::onExit();
}

void TransitionFade::swap() {
    if (swapped_) return;
    swapped_ = true;
    if (out_) {
        out_->onExit();
        out_->cleanup();
        // Not drawn again: let it go now (at the end of the frame, as its own code may be on
        // the stack), so its images are freed before the incoming scene's copies are made.
        out_->autorelease();
        out_ = nullptr;
    }
    in_->onEnter();
}

void TransitionFade::advance(float dt) {
    if (finished_) return;
    noteLookChanged();  // its colour's strength changes every step
    elapsed_ += dt;
    if (!swapped_ && elapsed_ + kTimeEpsilonSec >= duration_ / 2) swap();
    if (elapsed_ + kTimeEpsilonSec >= duration_) finished_ = true;
}

void TransitionFade::finishNow() {
    swap();
    elapsed_ = duration_;
    finished_ = true;
}

std::string TransitionFade::displayName() const {
    return "TransitionFade";
}

void TransitionFade::stepPhysics(float dt) {
    Scene* active = swapped_ ? in_ : out_;
    if (active) active->stepPhysics(dt);
}

void TransitionFade::render(Renderer& renderer) {
    Scene* shown = swapped_ ? in_ : out_;
    const uint8_t opacity = overlayOpacity();
    if (!swapped_ && in_ && renderer.wantsCopiesAhead()) {
        // The incoming scene is not on show yet: its walk only notes the copies its first
        // frames will need, for the ahead pass to make while the fade runs.
        const Renderer::CopiesOnly ahead(renderer);
        in_->render(renderer);
    }
    // Under the fade colour at full strength nothing of the scene shows; not drawing it there
    // also keeps the incoming scene's copies from being made in the frame at half time, while
    // the outgoing scene's images are still held.
    if (shown && opacity < 255) shown->render(renderer);
    renderer.fillFrame({color_.r, color_.g, color_.b, opacity});
}

}  // namespace eng
