/*
 * Fills in the game's part of the automation state reply. registerState hands over describe as the
 * provider; each call looks up the running scene's handler afresh, then reads the player and the
 * settings from GameManager.
 */
#include "core/GameAutomation.h"

#include "automation/Automation.h"
#include "base/Json.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "framework/MiniGameHandler.h"
#include "scene/Scene.h"

void GameAutomation::registerState() { eng::automation::setStateProvider("game", describe); }

// Looks exactly two levels down, scene to layer to child, and returns the first MiniGameHandler in
// child order; one nested deeper isn't found.
MiniGameHandler* GameAutomation::handlerOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* layer : scene->getChildren())
        for (eng::Node* child : layer->getChildren())
            if (auto* h = dynamic_cast<MiniGameHandler*>(child)) return h;
    return nullptr;
}

void GameAutomation::describe(eng::Json& state) {
    // Without a handler these keys are left out, while the career's keys below are still set.
    if (MiniGameHandler* h = handlerOf(eng::Director::getInstance()->getCurrentScene())) {
        state.set("handler", h->className());
        state.set("screenName", h->getScreenName());
        state.set("status", int(h->getStatus()));
        state.set("level", h->getCurrentLevel());
        h->describeState(state);
    }
    GameManager* gm = GameManager::getInstance();
    state.set("score", gm->getGamePlayer()->getScore());
    state.set("lives", gm->getGamePlayer()->getLives());
    state.set("avatar", int(gm->getGameSettings()->getAvatar()));
    state.set("shirt", int(gm->getGameSettings()->getTShirtColor()));
    state.set("sound", gm->getGameSettings()->isSoundEnabled());
}
