#include "wiring/AppDelegate.h"

#include "core/CareerSave.h"
#include "core/FBShareListener.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "framework/MiniGameHandler.h"
#include "platform/SocialPlugin.h"
#include "wiring/Career.h"
#include "wiring/GameAutomation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {
// Display profiles, compared with the frame's height in pixels.
struct Profile {
    float width, height;
};
constexpr Profile kSmallProfile{480, 320};
constexpr Profile kMediumProfile{1024, 768};
constexpr Profile kLargeProfile{2048, 1536};

float factorFor(const Profile& p) {
    return std::min(p.height / AppDelegate::kDesignHeight, p.width / AppDelegate::kDesignWidth);
}

// The place of the career on show, kept before the system may end the game in the background.
void keepCareerPlace() {
    eng::Director* d = eng::Director::getInstance();
    // A change under way has kept its screen already; the one on show is being left.
    if (d->isSceneChangePending()) return;
    const MiniGameHandler* h = GameAutomation::handlerOf(d->getCurrentScene());
    if (!h || !CareerSave::isResumable(h->getCareerScreen())) return;
    CareerScreen screen = h->getCareerScreen();
    int level = h->getCurrentLevel();
    switch (h->getStatus()) {
        case MiniGameHandlerStatusCompleted:
            return;  // the next screen is on its way and keeps itself
        case MiniGameHandlerStatusVictory:
            // The won level's points are in the score already: the career stands after it.
            if (++level >= h->getLevelCount()) {
                screen = Career::next(screen);
                level = 0;
            }
            break;
        default:
            break;
    }
    GameManager::getInstance()->saveCareerAt(screen, level);
}
}  // namespace

eng::ContextAttributes AppDelegate::contextAttributes() const {
    return {8, 8, 8, 8, 24, 8};
}

float AppDelegate::contentScaleForFrameHeight(float frameHeightPx) {
    if (frameHeightPx > kMediumProfile.height) return factorFor(kLargeProfile);
    if (frameHeightPx > kSmallProfile.height) return factorFor(kMediumProfile);
    return factorFor(kSmallProfile);
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (!FBBridgeHeaderCanUseNative()) {
        // Lives for the rest of the process: results may arrive at any time.
        static FBShareListener* startupListener = new FBShareListener();
        eng::SocialPlugin::shared().setListener(startupListener);
        eng::SocialPlugin::shared().init();
    }
    eng::Director* director = eng::Director::getInstance();
    if (director->getViewName().empty()) director->setViewName("Pralvio");
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameIntervalSec);
    director->setDesignResolutionSize({kDesignWidth, kDesignHeight});
    director->setPictureAspectLimits(kPictureAspect, kPictureAspect);
    director->setContentScaleFactor(contentScaleForFrameHeight(director->getFrameSize().height));
    // The pack names its sounds and fonts through the alias table: without it they are all missing.
    director->getAssets().requireAliasTable();

    GameAutomation::registerState();
    // Before the kept career is read: its record names its screen as the career table does.
    GameManager::getInstance()->setCareerRoutes(Career::routes());
    // Before the menu: its start page offers to resume a kept career.
    GameManager::getInstance()->getCareerSave().setStore(getSaveStore());
    // Before the first screen: the score screens read the share addresses when they are built.
    if (!getSettingsFile().empty()) GameManager::getInstance()->getShareSettings().loadFile(getSettingsFile());
    director->runWithScene(Career::createScene(CareerScreen::MainMenu));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    keepCareerPlace();
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}

eng::Json AppDelegate::replayStartState() const {
    GameManager* gm = GameManager::getInstance();
    eng::Json s = eng::Json::object();
    // Every launch opens the main menu.
    s.set("scene", std::string(Career::sceneName(CareerScreen::MainMenu)));
    s.set("avatar", int(gm->getGameSettings()->getAvatar()));
    s.set("shirt", int(gm->getGameSettings()->getTShirtColor()));
    s.set("score", gm->getGamePlayer()->getScore());
    s.set("lives", gm->getGamePlayer()->getLives());
    s.set("sound", gm->getGameSettings()->isSoundEnabled());
    // Where a career is kept, the replay keeps one too (null: none yet), and the one the menu
    // offers to resume: its screens save and its menu shows what the recorded one did.
    if (gm->getCareerSave().getStore()) {
        eng::Json saved(nullptr);
        std::string ignored;
        if (const std::optional<CareerPlace>& kept = gm->getCareerSave().saved())
            if (std::optional<eng::Json> record =
                    eng::Json::parse(CareerSave::encode(*kept, Career::routes()), &ignored))
                saved = *record;
        s.set("saved", saved);
    }
    return s;
}

bool AppDelegate::applyReplayStartState(const eng::Json& state, std::string& error) {
    auto whole = [&](const char* key, double lo, double hi, int& out) {
        const eng::Json& v = state[key];
        if (!v.isNumber() || v.asNumber() < lo || v.asNumber() > hi || std::floor(v.asNumber()) != v.asNumber()) {
            error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(int64_t(lo)) + " to " +
                    std::to_string(int64_t(hi));
            return false;
        }
        out = int(v.asNumber());
        return true;
    };
    if (state["scene"].asString() != Career::sceneName(CareerScreen::MainMenu)) {
        error = "a session starts on the main menu (\"scene\":\"MainMenuScene\")";
        return false;
    }
    int avatar = 0, shirt = 0, score = 0, lives = 0;
    if (!whole("avatar", 0, 3, avatar) || !whole("shirt", 0, 1, shirt) ||
        !whole("score", 0, GamePlayer::kMaxScore, score) || !whole("lives", 0, 2147483647.0, lives))
        return false;
    if (!state["sound"].isBool()) {
        error = "\"sound\" must be true or false";
        return false;
    }
    // A whole new game state: nothing of an earlier session in this process may carry over.
    GameManager* gm = GameManager::getInstance();
    gm->resetState();
    gm->getGameSettings()->setAvatar(GameSettingsPlayerAvatar(avatar));
    gm->getGameSettings()->setTShirtColor(GameSettingsPlayerTShirt(shirt));
    gm->getGameSettings()->enableSound(state["sound"].asBool());
    gm->getGamePlayer()->set(score, lives);
    // A replay keeps its career in memory, whatever the machine it plays on keeps, and only
    // where the recorded session kept one.
    setSaveStore(nullptr);
    if (!state.has("saved")) return true;
    const eng::Json& saved = state["saved"];
    if (saved.isNull()) {
        setSaveStore(std::make_shared<eng::MemorySaveStore>());
        return true;
    }
    const std::string record = saved.dump(17);
    if (!CareerSave::decode(record, Career::routes(), error)) {
        error = "\"saved\": " + error;
        return false;
    }
    setSaveStore(std::make_shared<eng::MemorySaveStore>(record));
    return true;
}

eng::Application* eng::createApplication() {
    return new AppDelegate();
}
