#pragma once
// The shirt page: a blue and a white shirt to choose from; its next button shows once a
// shirt is tapped. The choice goes straight into the game settings.

#include "menus/MainMenuPage.h"

#include <vector>

class MainMenuTShirtPage : public MainMenuPage {
public:
    static constexpr const char* kBackground = "mainmenu/05-Maglie_sfondo_1656.jpg";
    static constexpr const char* kChoices = "mainmenu/t_shirt_selection.png";
    /// Each shirt's distance from the page centre, px.
    static constexpr float kChoiceOffsetPx = 300;

    static MainMenuTShirtPage* createWithCallbacks(Action next, Action back);
    /// A shirt was tapped: it alone shows selected, its colour is stored, next appears.
    void tshirtSelectionCallback(eng::Ref* sender);

    const std::vector<eng::MenuItem*>& getMenuItems() const { return menuItems; }

protected:
    friend class MainMenuPage;
    MainMenuTShirtPage() = default;
    NavigationArt navigationArt() const override;
    bool nextWaitsForChoice() const override { return true; }
    void initSelectionButtons(std::vector<eng::MenuItem*>& items) override;

private:
    std::vector<eng::MenuItem*> menuItems;  // every item of the page's menu
};
