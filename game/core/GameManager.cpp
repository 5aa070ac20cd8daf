/*
 * Owns the career's shared state and turns requests for a screen into scene changes. A request
 * first looks for a pending change and for the routes, then builds the scene through a route and
 * passes it to changeScene, which starts the fade. Routes have to be set before a screen is asked
 * for. While a scene is being built, startLevel tells it where to begin.
 */
#include "core/GameManager.h"

#include "base/EventLog.h"
#include "director/Director.h"

#include <string>

namespace {
// A change already asked for this frame wins: building a second scene would report its
// screen and start its music for nothing.
bool changeAlreadyAsked() {
    return eng::Director::getInstance()->isSceneChangePending();
}

// Checks just the three routes used here; CareerSave::decode checks fromSceneName and isAvailable
// itself.
bool routesGiven(const CareerRoutes& routes) {
    if (routes.next && routes.createScene && routes.sceneName) return true;
    eng::log("career: no career table was given; the screen stays");
    return false;
}
}  // namespace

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

eng::Scene* GameManager::createNextScreenScene(CareerScreen from) const {
    if (!routesGiven(careerRoutes)) return nullptr;
    return careerRoutes.createScene(careerRoutes.next(from));
}

void GameManager::returnToMainMenu() {
    if (changeAlreadyAsked() || !routesGiven(careerRoutes)) return;
    changeScene(careerRoutes.createScene(CareerScreen::MainMenu));
}

void GameManager::changeToScreen(CareerScreen screen, int level) {
    if (changeAlreadyAsked() || !routesGiven(careerRoutes)) return;
    // Read by the screen's handler while the scene is built, and by nobody after.
    startLevel = level;
    eng::Scene* scene = careerRoutes.createScene(screen);
    // Back to 0 at once, so a scene built without a level, such as the main menu below, doesn't
    // inherit this one.
    startLevel = 0;
    if (!scene) {
        const std::string name(careerRoutes.sceneName(screen));
        eng::log("career: %s is not part of the game yet; back to the main menu", name.c_str());
        returnToMainMenu();
        return;
    }
    changeScene(scene);
}

void GameManager::changeToNextScreen(CareerScreen from) {
    if (!routesGiven(careerRoutes)) return;
    changeToScreen(careerRoutes.next(from));
}

void GameManager::newGame() {
    if (player) player->reset();
    careerSave.clear();
}

void GameManager::saveCareerAt(CareerScreen screen, int level) {
    CareerPlace p;
    p.screen = screen;
    p.level = level;
    p.score = player->getScore();
    p.lives = player->getLives();
    p.avatar = int(settings->getAvatar());
    p.shirt = int(settings->getTShirtColor());
    careerSave.save(p);
}

bool GameManager::resumeCareer() {
    const std::optional<CareerPlace> p = careerSave.saved();
    // Checked before anything is applied: changeToScreen ignores a request during a pending
    // change, but by then the score and choices would already be overwritten.
    if (!p || changeAlreadyAsked()) return false;
    settings->setAvatar(GameSettingsPlayerAvatar(p->avatar));
    settings->setTShirtColor(GameSettingsPlayerTShirt(p->shirt));
    player->set(p->score, p->lives);
    // Comes last, so the scene is built with the resumed avatar, shirt, score and lives in place.
    changeToScreen(p->screen, p->level);
    return true;
}

// Settings and player are assigned in place, so pointers handed out earlier stay valid. The new
// CareerSave starts without routes and is given them again, ready for the next store.
void GameManager::resetState() {
    *settings = GameSettings();
    *player = GamePlayer();
    shareSettings = ShareSettings();
    careerSave = CareerSave();
    careerSave.setRoutes(careerRoutes);
    startLevel = 0;
}
