#include "wiring/AppDelegate.h"

#include "core/FBShareListener.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "platform/SocialPlugin.h"
#include "wiring/Career.h"
#include "wiring/GameAutomation.h"

#include <algorithm>
#include <cmath>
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
    // Before the first screen: the score screens read the share addresses when they are built.
    if (!getSettingsFile().empty()) GameManager::getInstance()->getShareSettings().loadFile(getSettingsFile());
    GameManager::getInstance()->setCareerRoutes(Career::routes());
    director->runWithScene(Career::createScene(CareerScreen::MainMenu));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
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
    return true;
}

eng::Application* eng::createApplication() {
    return new AppDelegate();
}
