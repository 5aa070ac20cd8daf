/*
 * Builds the menu screen as a scene holding one layer, which in turn holds the menu's handler. The
 * layer is in the scene before the handler starts on it.
 */
#include "core/MainMenuScene.h"

#include "menus/MainMenuHandler.h"

eng::Scene* MainMenuScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    MainMenuScene* layer = create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    layer->buildLevel();
    return scene;
}

MainMenuScene* MainMenuScene::create() {
    return eng::createObject(new MainMenuScene(), [](MainMenuScene* l) { return l->init(); });
}

bool MainMenuScene::init() { return eng::Layer::init(); }

void MainMenuScene::buildLevel() {
    // The menu keeps no handler field: the layer's child list owns it.
    auto* handler = MainMenuHandler::create();
    // The scene is still returned when this fails, with an empty layer in it.
    if (!handler) return;
    handler->startGameWithSceneLayer(this);
    addChild(handler);
    handler->scheduleUpdate();
}
