/*
 * Hosts the credits in a physics scene: createScene() attaches the layer, then buildLevel() starts
 * the handler and adds it as a child with its own updates.
 */
#include "core/CreditsScene.h"

#include "menus/CreditsSceneHandler.h"

eng::Scene* CreditsScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    CreditsScene* layer = create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

CreditsScene* CreditsScene::create() {
    return eng::createObject(new CreditsScene(), [](CreditsScene* l) { return l->init(); });
}

bool CreditsScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    // Updates are scheduled before a handler exists, so update() must not assume one.
    scheduleUpdate();
    return true;
}

void CreditsScene::update(float dt) { eng::Layer::update(dt); }

void CreditsScene::buildLevel() {
    handler = CreditsSceneHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
