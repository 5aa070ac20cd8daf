/*
 * Builds a physics scene whose layer adds no per-frame work of its own and leaves the behaviour to
 * a handler child with its own update schedule.
 */
#include "core/ScoreScene.h"

#include "menus/ScoreSceneHandler.h"

eng::Scene* ScoreScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    ScoreScene* layer = create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

ScoreScene* ScoreScene::create() {
    return eng::createObject(new ScoreScene(), [](ScoreScene* l) { return l->init(); });
}

bool ScoreScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    scheduleUpdate();
    return true;
}

void ScoreScene::update(float dt) {
    eng::Layer::update(dt);
}

void ScoreScene::buildLevel() {
    handler = ScoreSceneHandler::create();
    if (!handler) return;
    // Runs before addChild, so the handler starts from the layer passed here, not from its parent.
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
