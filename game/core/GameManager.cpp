#include "core/GameManager.h"

#include "core/MainMenuScene.h"
#include "director/Director.h"

GameManager* GameManager::getInstance() {
    // Lives until the process ends, like the settings and the player it owns.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() : settings(new GameSettings()), player(new GamePlayer()) {}

void GameManager::changeScene(eng::Scene* scene) {
    if (!scene) return;
    eng::Director::getInstance()->replaceSceneWithFade(scene, kSceneFadeSec, eng::Color3B::black());
}

void GameManager::returnToMainMenu() { changeScene(MainMenuScene::createScene()); }

void GameManager::newGame() {
    if (player) player->reset();
}

void GameManager::resetForTests() {
    *settings = GameSettings();
    *player = GamePlayer();
}
