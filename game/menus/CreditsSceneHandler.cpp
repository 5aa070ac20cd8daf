/*
 * Builds a screen on which a tall credits image rolls upward between two masks, over a background
 * and with a back button. The stage is laid out first, because the roll takes its scale from the
 * background. The end of the roll, the button and a back request all leave through the same
 * callback, which lets only the first of them through.
 */
#include "menus/CreditsSceneHandler.h"

#include "actions/Actions.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"

namespace {
// The masks lie above the credits, so the roll passes behind them at both edges; the button lies
// above the masks to stay visible.
constexpr int kBackgroundZ = 0, kCreditsZ = 10, kMaskZ = 1000, kBackButtonZ = 1001;
// The back button's distance from the bottom of the view, px.
constexpr float kBackButtonBottomPx = 12;
}  // namespace

CreditsSceneHandler::CreditsSceneHandler() : MiniGameHandler("Crediti", CareerScreen::Credits) {}

CreditsSceneHandler* CreditsSceneHandler::create() {
    return eng::createObject(new CreditsSceneHandler(), [](CreditsSceneHandler* h) { return h->init(); });
}

void CreditsSceneHandler::clearLevelPointers() {
    MiniGameHandler::clearLevelPointers();
    creditsSprite = nullptr;
}

void CreditsSceneHandler::loadStage() {
    // loadCredits uses the layer without a check of its own and relies on this one.
    if (!sceneLayer) return;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size v = d->getVisibleSize();
    const float k = d->getContentScaleFactor();

    if (auto* bg = eng::Sprite::create("credits/bgcredits.jpg")) {
        bg->setPosition(o.x + v.width / 2, o.y + v.height / 2);
        bg->setScale(v.height / bg->getContentSize().height);
        sceneLayer->addChild(bg, kBackgroundZ);
        // The panels follow the width ratio, while the background fills the height.
        stageScale = v.width / bg->getContentSize().width;
    }
    // Must follow the background block, which sets stageScale; if that image fails to load, the
    // earlier scale stays in use.
    loadCredits();
    if (auto* top = eng::Sprite::create("credits/mask_top.png")) {
        top->setScale(stageScale);
        top->setAnchorPoint({0, 1});
        top->setPosition(o.x, o.y + v.height);
        sceneLayer->addChild(top, kMaskZ);
    }
    if (auto* bottom = eng::Sprite::create("credits/mask_bottom.png")) {
        bottom->setScale(stageScale);
        bottom->setAnchorPoint({0, 0});
        bottom->setPosition(o.x, o.y);
        sceneLayer->addChild(bottom, kMaskZ);
    }
    auto* back =
        eng::MenuItemImage::createWithFrames(SpriteFrameUtils::createAutoScaling(kButtonsImage, {456, 567, 440, 158}),
                                             SpriteFrameUtils::createAutoScaling(kButtonsImage, {456, 377, 440, 158}),
                                             nullptr, [this](eng::Ref* s) { backCallback(s); });
    if (back) {
        back->setAnchorPoint({0.5f, 0});
        // Relative to the menu, which sits at the visible origin, so the origin is not added here.
        // Dividing by k turns pixels into points: 12 px at k = 2 is 6 points.
        back->setPosition(v.width / 2, kBackButtonBottomPx / k);
        back->setScale(stageScale);
        auto* menu = eng::Menu::createWithItems({back});
        menu->setAnchorPoint({0, 0});
        menu->setPosition(o);
        sceneLayer->addChild(menu, kBackButtonZ);
    }
    playBGMusic("sounds/bgmenu.mp3");
}

void CreditsSceneHandler::loadCredits() {
    auto* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size v = d->getVisibleSize();
    creditsSprite = eng::Sprite::create("credits/credits.png");
    // Without the image there is no roll and so no automatic return; the button and back requests
    // still leave.
    if (!creditsSprite) return;
    creditsSprite->setAnchorPoint({0.5f, 1});
    // With its anchor at the top centre, the image starts wholly below the view.
    creditsSprite->setPosition(o.x + v.width / 2, o.y);
    creditsSprite->setScale(stageScale);
    sceneLayer->addChild(creditsSprite, kCreditsZ);
    // The image moves by its own height before scaling, whatever the stage scale.
    const float height = creditsSprite->getContentSize().height;
    // The bottom edge ends at height × (1 − stageScale) above the view's bottom: 3000 high at
    // scale 0.5 gives 1500.
    creditsSprite->runAction(eng::Sequence::create(
        {eng::MoveBy::create(kRollSec, {0, height}), eng::CallFunc::create([this] { backCallback(nullptr); })}));
}

void CreditsSceneHandler::backCallback(eng::Ref*) {
    // A tap during the roll's last moment would otherwise play the click and return to the menu
    // twice.
    if (leaving) return;
    leaving = true;
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
    // The cache entry is removed through the pointer, so this comes before the pointer is cleared.
    if (levelTexture) eng::Director::getInstance()->getTextureCache().removeTexture(levelTexture.get());
    levelTexture = nullptr;
    GameManager::getInstance()->returnToMainMenu();
}

bool CreditsSceneHandler::backRequested() {
    // False means an exit was already under way and this request started nothing.
    if (leaving) return false;
    backCallback(nullptr);
    return true;
}
