/*
 * Builds the press conference screen: a physics scene with its gravity untouched, this layer, and
 * the handler that runs the conversation's screen. The handler is started, then attached, then
 * scheduled.
 */
#include "core/PressConferenceScene.h"

#include "story/PressConferenceHandler.h"

eng::Scene* PressConferenceScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    PressConferenceScene* layer = create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

PressConferenceScene* PressConferenceScene::create() {
    return eng::createObject(new PressConferenceScene(), [](PressConferenceScene* l) { return l->init(); });
}

bool PressConferenceScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    // Schedules the layer's own update, which only passes the time to the base class; the handler
    // is scheduled separately in buildLevel().
    scheduleUpdate();
    return true;
}

void PressConferenceScene::update(float dt) {
    eng::Layer::update(dt);
}

void PressConferenceScene::buildLevel() {
    handler = PressConferenceHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
