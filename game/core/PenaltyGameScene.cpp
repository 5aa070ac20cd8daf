/*
 * Sets up the penalty game's scene in a fixed order: gravity off, layer attached, handler started.
 * The handler therefore never starts in a world that still pulls the ball down.
 */
#include "core/PenaltyGameScene.h"

#include "games/penalty/PenaltyGameHandler.h"
#include "physics/PhysicsWorld.h"

eng::Scene* PenaltyGameScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    PenaltyGameScene* layer = create();
    if (!scene || !layer) return scene;
    if (eng::PhysicsWorld* world = scene->getPhysicsWorld()) world->setGravity({0, 0});
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

PenaltyGameScene* PenaltyGameScene::create() {
    return eng::createObject(new PenaltyGameScene(), [](PenaltyGameScene* l) { return l->init(); });
}

bool PenaltyGameScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    return true;
}

void PenaltyGameScene::buildLevel() {
    handler = PenaltyGameHandler::create();
    // Leaves the layer without a child and getHandler() returning null; createScene() still hands
    // back the scene.
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
