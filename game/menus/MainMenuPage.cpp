/*
 * Shared base of the menu pages: it loads the background, builds the navigation buttons, lets the
 * subclass add its choices, and puts everything into one menu. createPage calls initWithBackground
 * before initWithCallbacks, because the buttons are placed from the content size the background
 * sets. Taps run the stored actions, while choices go through choose.
 */
#include "menus/MainMenuPage.h"

#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "framework/MiniGameHandler.h"
#include "ui/Menu.h"

void MainMenuPage::nextCallback(eng::Ref* sender) {
    if (onNext) onNext(sender);
}

void MainMenuPage::backCallback(eng::Ref* sender) {
    if (onBack) onBack(sender);
}

eng::MenuItem* MainMenuPage::getNextButton() const {
    return nextButton;
}

void MainMenuPage::playSFX(const std::string& path) {
    eng::AudioEngine::shared().playEffect(path, false, 1.0f, 0, 1.0f);
}

// Clears every item before selecting the tapped one, so a second tap on the same choice leaves it
// selected. A sender that is not a MenuItemImage stores nothing, yet the next button still
// appears.
void MainMenuPage::choose(eng::Ref* sender, const std::vector<eng::MenuItem*>& items,
                          const std::function<void(int)>& store) {
    for (eng::MenuItem* item : items) item->unselected();
    if (auto* image = dynamic_cast<eng::MenuItemImage*>(sender)) {
        image->selected();
        store(image->getTag());
    }
    if (nextButton) nextButton->setVisible(true);
    playSFX(MiniGameHandler::kClickSound);
}

bool MainMenuPage::initWithBackground(const std::string& path) {
    eng::Texture* texture = eng::Director::getInstance()->getTextureCache().addImage(path);
    return initWithTextureOrSize(texture, kBackgroundArtPx);
}

bool MainMenuPage::initWithCallbacks(Action next, Action back) {
    onNext = std::move(next);
    onBack = std::move(back);
    const float w = getContentSize().width, h = getContentSize().height;
    const NavigationArt art = navigationArt();

    std::vector<eng::MenuItem*> items;
    nextButton = eng::MenuItemImage::createWithFrames(
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, art.nextNormal),
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, art.nextPressed), nullptr,
        [this](eng::Ref* s) { nextCallback(s); });
    if (nextButton) {
        // Anchored at its lower right corner, so the inset is measured from the button's edge: on
        // a page 828 points wide its right edge stands at 764.
        nextButton->setAnchorPoint({1, 0});
        nextButton->setPosition(w - kButtonSideInset, kButtonBottomInset);
        if (nextWaitsForChoice()) nextButton->setVisible(false);
        items.push_back(nextButton);
    }
    auto* backItem = eng::MenuItemImage::createWithFrames(
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, art.backNormal),
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, art.backPressed), nullptr,
        [this](eng::Ref* s) { backCallback(s); });
    if (backItem) {
        backItem->setAnchorPoint({0, 0});
        backItem->setPosition(kButtonSideInset, kButtonBottomInset);
        items.push_back(backItem);
    }
    // The navigation buttons are already in items, so a subclass that copies the list gets them
    // along with its choices.
    initSelectionButtons(items);
    auto* menu = eng::Menu::createWithItems(items);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu);

    auto* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size v = d->getVisibleSize();
    // Fits the height only; the width follows in proportion and may differ from the view's. A page
    // 1000 points high in a view of 800 is scaled by 0.8, buttons included, since they are its
    // children.
    if (h > 0) setScale(v.height / h);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(o.x + v.width / 2, o.y + v.height / 2);
    return true;
}
