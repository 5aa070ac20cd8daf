/*
 * Connects the running game to the automation protocol and to replay checkpoints. registerState
 * installs the callbacks, which look up the Director and GameManager singletons at each call, so
 * nothing is cached here between calls. goTo reads and checks a whole command in local variables,
 * then writes the settings and the player's values and asks GameManager for the screen. handlerOf
 * finds the controller inside a scene for describe and the checkpoints, and also for GameKeys and
 * AppDelegate.
 */
#include "wiring/GameAutomation.h"

#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "automation/Checkpoint.h"
#include "base/Json.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "framework/MiniGameHandler.h"
#include "scene/Scene.h"
#include "wiring/Career.h"
#include "wiring/GameKeys.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

eng::Json failure(const std::string& why) {
    eng::Json j = eng::Json::object();
    j.set("ok", false);
    j.set("error", why);
    return j;
}

// A whole number of the command within [lo, hi]; absent keys keep fallback.
bool wholeNumber(const eng::Json& command, const char* key, double lo, double hi, int& out) {
    const eng::Json& v = command[key];
    if (v.isNull()) return true;
    if (!v.isNumber()) return false;
    const double d = v.asNumber();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. With limits 0 and 3, the value 2.5 fails because its floor is 2, and a NaN fails
    // because it is unequal to itself.
    if (d < lo || d > hi || std::floor(d) != d) return false;
    out = int(d);
    return true;
}

}  // namespace

void GameAutomation::registerState() {
    eng::automation::setStateProvider("game", describe);
    eng::automation::setCommandHandler("goto", goTo);
    eng::automation::setCommandHandler("key", GameKeys::keyCommand);
    // A replay's checkpoints carry the career as the protocol reports it (-1: no handler on show).
    eng::Checkpoint::setValuesProvider([](eng::Checkpoint::Values& out) {
        // Looked up at every checkpoint rather than captured once, since the handler belongs to a
        // layer that goes away with its scene.
        const MiniGameHandler* h = handlerOf(eng::Director::getInstance()->getCurrentScene());
        const GamePlayer* player = GameManager::getInstance()->getGamePlayer();
        out.emplace_back("status", h ? int64_t(h->getStatus()) : -1);
        out.emplace_back("level", h ? int64_t(h->getCurrentLevel()) : -1);
        out.emplace_back("score", player->getScore());
        out.emplace_back("lives", player->getLives());
    });
}

eng::Json GameAutomation::goTo(const eng::Json& command) {
    const eng::Json& sceneName = command["scene"];
    if (!sceneName.isString()) return failure("goto needs a \"scene\", for example \"PassGameScene\"");
    const std::optional<CareerScreen> screen = Career::fromSceneName(sceneName.asString());
    if (!screen) return failure("unknown scene " + sceneName.asString());
    if (!Career::isAvailable(*screen)) return failure(sceneName.asString() + " is not part of the game yet");
    // A second change is refused, not queued: the caller has to send the command again once the
    // first is over.
    if (eng::Director::getInstance()->isSceneChangePending()) return failure("a scene change is already under way");

    GameManager* gm = GameManager::getInstance();
    GameSettings* settings = gm->getGameSettings();
    GamePlayer* player = gm->getGamePlayer();
    // The locals start from the current values, so a key left out is written back unchanged. A
    // command with only a scene and a score of 0 resets the score and keeps avatar, shirt and
    // lives.
    int avatar = int(settings->getAvatar()), shirt = int(settings->getTShirtColor());
    int score = player->getScore(), lives = player->getLives();
    if (!wholeNumber(command, "avatar", 0, 3, avatar)) return failure("\"avatar\" must be 0, 1, 2 or 3");
    if (!wholeNumber(command, "shirt", 0, 1, shirt)) return failure("\"shirt\" must be 0 (blue) or 1 (white)");
    if (!wholeNumber(command, "score", 0, GamePlayer::kMaxScore, score))
        return failure("\"score\" must be a whole number from 0 to " + std::to_string(GamePlayer::kMaxScore));
    if (!wholeNumber(command, "lives", 0, 2147483647.0, lives))
        return failure("\"lives\" must be a whole number, 0 or more");
    const eng::Json& sound = command["sound"];
    if (!sound.isNull() && !sound.isBool()) return failure("\"sound\" must be true or false");

    // All checks are behind this point, so a refused command has written nothing. The writes come
    // before changeToScreen so that the new screen is built from the requested values; a check
    // added later belongs above this line.
    settings->setAvatar(GameSettingsPlayerAvatar(avatar));
    settings->setTShirtColor(GameSettingsPlayerTShirt(shirt));
    if (sound.isBool()) {
        settings->enableSound(sound.asBool());
        // What the sound button does, so the screen opens as it would after a tap on it.
        auto& audio = eng::AudioEngine::shared();
        audio.setEffectsVolume(sound.asBool() ? 1.0f : 0.0f);
        audio.setBackgroundMusicVolume(sound.asBool() ? 1.0f : 0.0f);
    }
    player->set(score, lives);
    gm->changeToScreen(*screen);
    eng::Json reply = eng::Json::object();
    reply.set("ok", true);
    reply.set("scene", sceneName.asString());
    return reply;
}

// Looks exactly two levels down, scene to layer to child, which is where ScreenLayer::buildLevel
// puts the handler; one nested deeper would not be found. The first match wins. The pointer is
// borrowed from the node tree, so it should not be kept across a scene change.
MiniGameHandler* GameAutomation::handlerOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* layer : scene->getChildren())
        for (eng::Node* child : layer->getChildren())
            if (auto* h = dynamic_cast<MiniGameHandler*>(child)) return h;
    return nullptr;
}

// Without a handler on show, the keys from handler to level are absent, while the career's keys
// below are still written.
void GameAutomation::describe(eng::Json& state) {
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
    state.set("savedCareer", gm->getCareerSave().saved().has_value());
}
