#include "core/AppDelegate.h"

#include "core/FBShareListener.h"
#include "core/GameAutomation.h"
#include "core/GameManager.h"
#include "core/MainMenuScene.h"
#include "director/Director.h"
#include "platform/SocialPlugin.h"

#include <algorithm>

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
} // namespace

eng::ContextAttributes AppDelegate::contextAttributes() const { return {8, 8, 8, 8, 24, 8}; }

// Both limits are exclusive: a frame 768 px high still uses the medium profile and 769 the large
// one. With the 480 x 320 design the factors are 1 for small, min(2.4, 2.133) = 2.133 for medium
// and min(4.8, 4.267) = 4.267 for large.
float AppDelegate::contentScaleForFrameHeight(float frameHeightPx) {
    if (frameHeightPx > kMediumProfile.height) return factorFor(kLargeProfile);
    if (frameHeightPx > kSmallProfile.height) return factorFor(kMediumProfile);
    return factorFor(kSmallProfile);
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (!FBBridgeHeaderCanUseNative()) {
        // Lives for the rest of the process: results may arrive at any time.
        static FBShareListener* startupListener = new FBShareListener();
        // Set before init(), so that a result reported during init() already has a listener.
        eng::SocialPlugin::shared().setListener(startupListener);
        eng::SocialPlugin::shared().init();
    }
    eng::Director* director = eng::Director::getInstance();
    if (director->getViewName().empty()) director->setViewName("Pralvio");
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameIntervalSec);
    director->setDesignResolutionSize({kDesignWidth, kDesignHeight});
    // Equal limits pin the shape: a 1080 x 2400 frame gets a 1080 x 1920 picture, with bars
    // filling the other 480 px.
    director->setPictureAspectLimits(kPictureAspect, kPictureAspect);
    director->setContentScaleFactor(contentScaleForFrameHeight(director->getFrameSize().height));
    // The pack names its sounds and fonts through the alias table: without it they are all missing.
    director->getAssets().requireAliasTable();

    GameAutomation::registerState();
    // Before the first screen: the score screens read the share addresses when they are built.
    if (!getSettingsFile().empty()) GameManager::getInstance()->getShareSettings().loadFile(getSettingsFile());
    eng::Scene* scene = MainMenuScene::createScene();
    GameManager::getInstance();
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance()->startAnimation(); }

eng::Application* eng::createApplication() { return new AppDelegate(); }
