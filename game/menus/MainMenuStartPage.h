#pragma once
// The menu's first page: start (next) and credits (back).

#include "menus/MainMenuPage.h"

class MainMenuStartPage : public MainMenuPage {
public:
    static constexpr const char* kBackground = "mainmenu/04-Home_menu_1665.jpg";

    /// The page with its actions; null when its background cannot be loaded.
    static MainMenuStartPage* createWithCallbacks(Action next, Action back);

protected:
    friend class MainMenuPage;
    MainMenuStartPage() = default;
    NavigationArt navigationArt() const override;
};
