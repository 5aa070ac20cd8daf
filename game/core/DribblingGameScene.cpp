/*
 * Assembles the dribbling screen from the outside in: the scene, then this layer, then the handler
 * that runs the game. The layer joins the scene before buildLevel(), so the handler starts on a
 * layer that already has its scene and its gravity set.
 */
#include "core/DribblingGameScene.h"

#include "games/dribbling/DribblingGameHandler.h"
#include "physics/PhysicsWorld.h"

eng::Scene* DribblingGameScene::createScene() {
    eng::Scene* scene = eng::Scene::createWithPhysics();
    DribblingGameScene* layer = create();
    // With no layer the bare scene is returned; with no scene the result is null, which
    // GameManager::changeScene() ignores.
    if (!scene || !layer) return scene;
    if (eng::PhysicsWorld* world = scene->getPhysicsWorld()) world->setGravity({0, 0});
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

DribblingGameScene* DribblingGameScene::create() {
    return eng::createObject(new DribblingGameScene(), [](DribblingGameScene* l) { return l->init(); });
}

bool DribblingGameScene::init() {
    if (!eng::Layer::init()) return false;
    handler = nullptr;
    return true;
}

void DribblingGameScene::buildLevel() {
    handler = DribblingGameHandler::create();
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
