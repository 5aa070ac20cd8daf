/*
 * Offers two shirts side by side and stores the tapped one's colour in the game settings. The
 * shared page code builds the navigation, calls initSelectionButtons for the shirts, and reveals
 * the next button after a choice.
 */
#include "menus/MainMenuTShirtPage.h"

#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "ui/Menu.h"

MainMenuTShirtPage* MainMenuTShirtPage::createWithCallbacks(Action next, Action back) {
    return createPage<MainMenuTShirtPage>(kBackground, std::move(next), std::move(back));
}

MainMenuPage::NavigationArt MainMenuTShirtPage::navigationArt() const {
    return {{2, 567, 440, 158}, {2, 377, 440, 158}, {456, 567, 440, 158}, {456, 377, 440, 158}};
}

void MainMenuTShirtPage::initSelectionButtons(std::vector<eng::MenuItem*>& items) {
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    const eng::Vec2 c{getContentSize().width / 2, getContentSize().height / 2};
    for (int i = 0; i < 2; ++i) {
        // Columns are shirts, with the selected art in the lower row: shirt 1 uses {512, 0}
        // normally and {512, 512} when selected.
        const float x = 512.0f * float(i);
        auto* item =
            eng::MenuItemImage::createWithFrames(SpriteFrameUtils::createAutoScaling(kChoices, {x, 0, 512, 512}),
                                                 SpriteFrameUtils::createAutoScaling(kChoices, {x, 512, 512, 512}),
                                                 nullptr, [this](eng::Ref* s) { tshirtSelectionCallback(s); });
        if (!item) continue;
        item->setAnchorPoint({0.5f, 0.5f});
        // The offset is in pixels and is divided by the content scale to get points: at a scale of
        // 2, each shirt stands 150 points from the centre.
        item->setPosition(c.x + (i == 0 ? -kChoiceOffsetPx : kChoiceOffsetPx) / k, c.y);
        // The tag is cast straight to GameSettingsPlayerTShirt, so the order of the shirts in the
        // image must match that enum's values.
        item->setTag(i);
        items.push_back(item);
    }
    menuItems = items;
}

void MainMenuTShirtPage::tshirtSelectionCallback(eng::Ref* sender) {
    choose(sender, menuItems, [](int tag) {
        GameManager::getInstance()->getGameSettings()->setTShirtColor(GameSettingsPlayerTShirt(tag));
    });
}
