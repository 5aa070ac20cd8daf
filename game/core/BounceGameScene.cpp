/*
 * Sets up the scene in two steps: the layer joins the physics scene first, then buildLevel() makes
 * the handler, starts it and attaches it.
 */
#include "core/BounceGameScene.h"

#include "games/bounce/BounceGameHandler.h"

eng::Scene* BounceGameScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    BounceGameScene* layer = create();
    // Without a layer the bare scene is returned; without a scene, null.
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

BounceGameScene* BounceGameScene::create() {
    return eng::createObject(new BounceGameScene(), [](BounceGameScene* l) { return l->init(); });
}

bool BounceGameScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    return true;
}

void BounceGameScene::buildLevel() {
    handler = BounceGameHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
