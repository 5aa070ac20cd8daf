/*
 * Assembles a scene in stages: the layer joins the physics scene first, then buildLevel creates
 * the handler, so the layer already has its parent when the handler starts on it.
 */
#include "core/ScoreFinalScene.h"

#include "menus/ScoreFinalSceneHandler.h"

eng::Scene* ScoreFinalScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    ScoreFinalScene* layer = create();
    // A failed layer still yields the bare physics scene.
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

ScoreFinalScene* ScoreFinalScene::create() {
    return eng::createObject(new ScoreFinalScene(), [](ScoreFinalScene* l) { return l->init(); });
}

bool ScoreFinalScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    scheduleUpdate();
    return true;
}

void ScoreFinalScene::update(float dt) {
    eng::Layer::update(dt);
}

void ScoreFinalScene::buildLevel() {
    handler = ScoreFinalSceneHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
