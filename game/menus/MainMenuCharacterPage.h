#pragma once
// The avatar page: four players drawn in the chosen shirt (one set per shirt, the other
// hidden every frame) and the button that starts a new career once a player is tapped.

#include "menus/MainMenuPage.h"

#include <vector>

class MainMenuCharacterPage : public MainMenuPage {
public:
    static constexpr const char* kBackground = "mainmenu/06-Avatar_sfondo_1656.jpg";
    static constexpr const char* kChoices = "mainmenu/player_selection.png";
    /// Each avatar's horizontal and vertical distance from the page centre, px.
    static constexpr float kChoiceOffsetXPx = 224, kChoiceOffsetYPx = 320;

    static MainMenuCharacterPage* createWithCallbacks(Action next, Action back);
    /// A player was tapped: it alone shows selected, the avatar is stored, next appears.
    void playerSelectionCallback(eng::Ref* sender);
    /// Shows the set of players in the chosen shirt.
    void update(float dt) override;

    const std::vector<eng::MenuItem*>& getMenuItems() const { return menuItems; }
    const std::vector<eng::MenuItem*>& getBlueShirtItems() const { return blueShirtItems; }
    const std::vector<eng::MenuItem*>& getWhiteShirtItems() const { return whiteShirtItems; }

protected:
    friend class MainMenuPage;
    MainMenuCharacterPage() = default;
    NavigationArt navigationArt() const override;
    bool nextWaitsForChoice() const override { return true; }
    void initSelectionButtons(std::vector<eng::MenuItem*>& items) override;

private:
    // All of these live in the page's menu.
    std::vector<eng::MenuItem*> menuItems;
    std::vector<eng::MenuItem*> blueShirtItems;
    std::vector<eng::MenuItem*> whiteShirtItems;
};
