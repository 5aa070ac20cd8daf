/*
 * Sets up the start page through the shared page code and can add a resume button afterwards. That
 * button gets a menu of its own, because the page's first menu is already complete when
 * createWithCallbacks returns.
 */
#include "menus/MainMenuStartPage.h"

#include "entities/SpriteFrameUtils.h"
#include "framework/MiniGameHandler.h"
#include "ui/Menu.h"

MainMenuStartPage* MainMenuStartPage::createWithCallbacks(Action next, Action back) {
    return createPage<MainMenuStartPage>(kBackground, std::move(next), std::move(back));
}

MainMenuPage::NavigationArt MainMenuStartPage::navigationArt() const {
    return {{2, 191, 440, 158}, {2, 1, 440, 158}, {456, 191, 440, 158}, {456, 1, 440, 158}};
}

void MainMenuStartPage::addResumeButton(Action resume) {
    // A second call changes nothing: the first button and its action stay.
    if (resumeButton) return;
    auto* item = eng::MenuItemImage::createWithFrames(
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, kResumeNormalPx),
        SpriteFrameUtils::createAutoScaling(MiniGameHandler::kButtonsImage, kResumePressedPx), nullptr,
        [resume = std::move(resume)](eng::Ref* s) {
            if (resume) resume(s);
        });
    if (!item) return;
    // The row of start and credits stays as it is: resume stands over its middle, as far above
    // it as the row is above the page's bottom.
    const eng::MenuItem* below = getNextButton();
    const float rowHeight = below ? below->getContentSize().height : item->getContentSize().height;
    item->setAnchorPoint({0.5f, 0});
    // With an inset of 35 and a row 79 high, the row ends at 114 and resume starts at 149, leaving
    // the same 35 between them.
    item->setPosition(getContentSize().width / 2, 2 * kButtonBottomInset + rowHeight);
    auto* menu = eng::Menu::createWithItems({item});
    if (!menu) return;
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu);
    // Set only once the button is on the page, so a failed attempt can be repeated.
    resumeButton = item;
}

eng::MenuItem* MainMenuStartPage::getResumeButton() const {
    return resumeButton;
}
