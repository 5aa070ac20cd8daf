/*
 * Gives the common page its own background and button regions, and leaves the buttons, their
 * actions and the layout to MainMenuPage.
 */
#include "menus/MainMenuStartPage.h"

MainMenuStartPage* MainMenuStartPage::createWithCallbacks(Action next, Action back) {
    return createPage<MainMenuStartPage>(kBackground, std::move(next), std::move(back));
}

MainMenuPage::NavigationArt MainMenuStartPage::navigationArt() const {
    return {{2, 191, 440, 158}, {2, 1, 440, 158}, {456, 191, 440, 158}, {456, 1, 440, 158}};
}
