/*
 * Builds the eight avatar buttons, four per shirt, and keeps only the four that match the stored
 * shirt colour visible. The shirt can change on another page after this one is built, so the
 * colour is read again on every update rather than once. A tap goes through choose, which stores
 * the avatar in the game settings and reveals the next button.
 */
#include "menus/MainMenuCharacterPage.h"

#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "ui/Menu.h"

MainMenuCharacterPage* MainMenuCharacterPage::createWithCallbacks(Action next, Action back) {
    auto* page = createPage<MainMenuCharacterPage>(kBackground, std::move(next), std::move(back));
    if (page) page->scheduleUpdate();
    return page;
}

MainMenuPage::NavigationArt MainMenuCharacterPage::navigationArt() const {
    return {{2, 567, 440, 158}, {2, 377, 440, 158}, {456, 567, 440, 158}, {456, 377, 440, 158}};
}

void MainMenuCharacterPage::initSelectionButtons(std::vector<eng::MenuItem*>& items) {
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    const eng::Vec2 c{getContentSize().width / 2, getContentSize().height / 2};
    const eng::Vec2 places[4] = {{-kChoiceOffsetXPx, kChoiceOffsetYPx},
                                 {kChoiceOffsetXPx, kChoiceOffsetYPx},
                                 {-kChoiceOffsetXPx, -kChoiceOffsetYPx},
                                 {kChoiceOffsetXPx, -kChoiceOffsetYPx}};
    // Rows of the image are shirts and columns are avatars, with the selected art 1024 px to the
    // right: shirt 1, avatar 2 takes {512, 512} normally and {1536, 512} when selected.
    for (int shirt = 0; shirt < 2; ++shirt) {
        for (int avatar = 0; avatar < 4; ++avatar) {
            const float x = 256.0f * float(avatar), y = 512.0f * float(shirt);
            auto* item = eng::MenuItemImage::createWithFrames(
                SpriteFrameUtils::createAutoScaling(kChoices, {x, y, 256, 500}),
                SpriteFrameUtils::createAutoScaling(kChoices, {x + 1024, y, 256, 500}), nullptr,
                [this](eng::Ref* s) { playerSelectionCallback(s); });
            if (!item) continue;
            item->setAnchorPoint({0.5f, 0.5f});
            item->setPosition(c.x + places[avatar].x / k, c.y + places[avatar].y / k);
            // Both shirts' versions of a player carry the same tag, so the stored avatar does not
            // depend on the shirt.
            item->setTag(avatar);
            (shirt == 0 ? blueShirtItems : whiteShirtItems).push_back(item);
            items.push_back(item);
        }
    }
    menuItems = items;
    // Hides the unused set at once, since the two sets stand on the same four places.
    update(0);
}

void MainMenuCharacterPage::playerSelectionCallback(eng::Ref* sender) {
    choose(sender, menuItems,
           [](int tag) { GameManager::getInstance()->getGameSettings()->setAvatar(GameSettingsPlayerAvatar(tag)); });
}

void MainMenuCharacterPage::update(float) {
    const bool blue = GameManager::getInstance()->getGameSettings()->getTShirtColor() == PlayerTShirtBlue;
    for (eng::MenuItem* item : blueShirtItems) item->setVisible(blue);
    for (eng::MenuItem* item : whiteShirtItems) item->setVisible(!blue);
}
