/*
 * Builds the match screen by nesting scene, layer and handler, and leaves the physics world's
 * gravity as created. Layer and handler each schedule their own per-frame update.
 */
#include "core/MatchScene.h"

#include "story/MatchSceneHandler.h"

eng::Scene* MatchScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    MatchScene* layer = create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

MatchScene* MatchScene::create() {
    return eng::createObject(new MatchScene(), [](MatchScene* l) { return l->init(); });
}

bool MatchScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    scheduleUpdate();
    return true;
}

void MatchScene::update(float dt) {
    eng::Layer::update(dt);
}

void MatchScene::buildLevel() {
    // On failure the field stays null, so callers of getHandler() must allow for that.
    handler = MatchSceneHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
