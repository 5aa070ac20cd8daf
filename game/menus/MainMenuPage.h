#pragma once
// One full-height page of the main menu's sliding strip: its background image, the two
// navigation buttons (next at the lower right, back at the lower left) and, on the choice
// pages, the items to choose from. The page's actions are set by the menu handler.

#include "scene/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Menu;
class MenuItem;
class MenuItemImage;
}  // namespace eng

class MainMenuPage : public eng::Sprite {
public:
    using Action = std::function<void(eng::Ref*)>;

    /// Distance of the navigation buttons from the page's sides and bottom, page points.
    static constexpr float kButtonSideInset = 64, kButtonBottomInset = 35;

    /// The next button: runs the next action, if set.
    virtual void nextCallback(eng::Ref* sender);
    /// The back button: runs the back action, if set.
    virtual void backCallback(eng::Ref* sender);
    /// Stores the actions, builds the buttons and choices, scales and centres the page.
    virtual bool initWithCallbacks(Action next, Action back);
    /// Plays an effect straight through the audio engine, whatever the sound switch.
    virtual void playSFX(const std::string& path);

    void setNextCallback(Action action) { onNext = std::move(action); }
    void setBackCallback(Action action) { onBack = std::move(action); }
    /// The page's next item (it lives in the page's menu).
    eng::MenuItem* getNextButton() const;

protected:
    MainMenuPage() = default;
    /// The page's navigation regions in "buttons.png" (px): next normal/pressed, back normal/pressed.
    struct NavigationArt {
        eng::Rect nextNormal, nextPressed, backNormal, backPressed;
    };
    virtual NavigationArt navigationArt() const = 0;
    /// Whether the next button waits for a choice (hidden until one is tapped).
    virtual bool nextWaitsForChoice() const { return false; }
    /// Adds the page's choices to items (none on the start page).
    virtual void initSelectionButtons(std::vector<eng::MenuItem*>& /*items*/) {}
    /// Every page's background size: a page keeps it when its image is missing, so its buttons stay on screen.
    static constexpr eng::Size kBackgroundArtPx{1656, 2208};
    /// Loads the page's background and sets the sprite up with it (at kBackgroundArtPx without it).
    bool initWithBackground(const std::string& path);
    /// A choice was tapped: every item of items shows unselected, the tapped one selected, its
    /// tag goes to store, the next button appears and the click plays.
    void choose(eng::Ref* sender, const std::vector<eng::MenuItem*>& items, const std::function<void(int)>& store);
    /// The create pattern of every page: a Page on its background with its actions.
    template <class Page>
    static Page* createPage(const char* background, Action next, Action back) {
        auto* page = new Page();
        if (!page->initWithBackground(background)) {
            delete page;
            return nullptr;
        }
        page->autorelease();
        page->initWithCallbacks(std::move(next), std::move(back));
        return page;
    }

    Action onNext;
    Action onBack;
    eng::MenuItemImage* nextButton = nullptr;
};
