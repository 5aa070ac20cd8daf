/*
 * Puts the pass game on show: a physics scene with gravity switched off, this layer inside it, and
 * the game's handler inside the layer. GameAutomation::handlerOf() relies on that nesting.
 */
#include "core/PassGameScene.h"

#include "games/pass/PassGameHandler.h"
#include "physics/PhysicsWorld.h"

eng::Scene* PassGameScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    PassGameScene* layer = create();
    if (!scene || !layer) return scene;
    if (eng::PhysicsWorld* world = scene->getPhysicsWorld()) world->setGravity({0, 0});
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

PassGameScene* PassGameScene::create() {
    return eng::createObject(new PassGameScene(), [](PassGameScene* l) { return l->init(); });
}

bool PassGameScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    return true;
}

void PassGameScene::buildLevel() {
    handler = PassGameHandler::create();
    if (!handler) return;
    // Started before it is added, so during this call the handler is not yet a child of the layer.
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
