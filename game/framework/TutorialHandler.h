#pragma once
// A full-screen panel over the play area: a background image with one page image on it at
// a time, buttons to page, to close it and to leave for the main menu after a confirmation.
// Tutorials and the victory and defeat panels are all kinds of it; a handler shows one and
// polls getStatus() until it reports TutorialStatusClosed.

#include "base/Ref.h"
#include "framework/MiniGameHandler.h"
#include "framework/TutorialPage.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng {
class Menu;
class MenuItemImage;
class Texture;
}  // namespace eng

enum TutorialStatus : int32_t {
    TutorialStatusNone = 0,    // created, never shown
    TutorialStatusShown = 1,   // on screen
    TutorialStatusClosed = 2,  // closed by hide() or the close button
};

class TutorialHandler : public eng::Sprite {
public:
    /// The panel's paging buttons above the page, the exit confirmation above everything.
    static constexpr int kButtonsZOrder = 1;
    static constexpr int kConfirmationZOrder = 10;
    static constexpr const char* kBackgroundImage = "bgtutorial.png";
    /// The background's size: the panel keeps it when the image is missing, so its buttons stay on screen.
    static constexpr eng::Size kBackgroundArtPx{1242, 2208};
    static constexpr const char* kConfirmationImage = "confirm.png";
    static constexpr const char* kButtonsImage = MiniGameHandler::kButtonsImage;
    static constexpr const char* kClickSound = MiniGameHandler::kClickSound;
    static constexpr const char* kExitCategory = "game_over";

    ~TutorialHandler() override;

    /// Loads the background and the pages, fills the view's height, centred, and hides the panel.
    virtual void load() = 0;

    /// Shows the first page (status Shown); screenName and level go with the exit report.
    void show(const std::string& screenName, int32_t level);
    /// Closes the panel (status Closed) and hides it.
    void hide();
    /// TutorialStatus as an integer.
    int32_t getStatus() const { return status; }
    /// Builds the exit, next, close and previous buttons, once.
    void loadButtons();
    /// Shows close on the last page, next elsewhere, previous past the first page.
    void updateButtons();

    /// The next page, if any.
    void nextCallback(eng::Ref* sender);
    /// The previous page, if any.
    void previousCallback(eng::Ref* sender);
    /// The close button: hides the panel.
    void confirmCallback(eng::Ref* sender);
    /// Opens the exit confirmation.
    void exitCallback(eng::Ref* sender);
    /// Closes the exit confirmation.
    void noCallback(eng::Ref* sender);
    /// Reports leaving the game and returns to the main menu.
    void yesCallback(eng::Ref* sender);

    /// Only the sprite's own update; the owner schedules it.
    void update(float dt) override;

    int32_t getCurrentPage() const { return currentPage; }
    size_t getPageCount() const { return pages.size(); }
    const std::vector<eng::RefPtr<TutorialPage>>& getPages() const { return pages; }
    eng::Texture* getBackgroundTexture() const { return backgroundTexture.get(); }
    eng::Sprite* getPageSprite() const { return pageSprite; }
    eng::Menu* getButtonsMenu() const { return buttonsMenu; }
    eng::MenuItemImage* getExitButton() const { return exitButton; }
    eng::MenuItemImage* getNextButton() const { return nextButton; }
    eng::MenuItemImage* getPreviousButton() const { return previousButton; }
    eng::MenuItemImage* getCloseButton() const { return closeButton; }
    eng::Menu* getConfirmationMenu() const { return confirmationMenu; }
    const std::string& getScreenName() const { return screenName; }
    int32_t getLevel() const { return level; }
    /// The image of page for a player index (avatar + 4 x shirt): "pass/pass00.png", 5 -> "pass/pass00_05.png".
    static std::string playerPageImage(const std::string& page, int playerIndex);

    /// One page image; a page that shows the player is drawn once per player, "pass/pass00_05.png".
    struct PageImage {
        constexpr PageImage(const char* image, bool showsThePlayer = false)  // NOLINT(google-explicit-constructor)
            : path(image), showsPlayer(showsThePlayer) {}
        const char* path;
        bool showsPlayer;
    };

protected:
    TutorialHandler() = default;

    /// What every kind's load does, with its own page images (numbered 0, 1, ... in order); a
    /// page that shows the player shows the one chosen in the menu.
    void loadPanel(const char* backgroundImage, std::span<const PageImage> pageImages);
    /// Gives the page sprite the current page's texture.
    void showCurrentPage();
    /// The click of the panels, straight through the audio engine.
    void playClick();

    int32_t status = TutorialStatusNone;
    int32_t currentPage = -1;
    std::vector<eng::RefPtr<TutorialPage>> pages;
    eng::RefPtr<eng::Texture> backgroundTexture;
    // Children of the panel, which keeps them.
    eng::Sprite* pageSprite = nullptr;
    eng::Menu* buttonsMenu = nullptr;
    eng::MenuItemImage* exitButton = nullptr;
    eng::MenuItemImage* nextButton = nullptr;
    eng::MenuItemImage* previousButton = nullptr;
    eng::MenuItemImage* closeButton = nullptr;
    eng::Menu* confirmationMenu = nullptr;
    std::string screenName;
    int32_t level = -1;
};

/// A panel kind that is its page list and nothing else: Kind names it (the protocol's `tree`
/// reports that name) and lists its page images, in order, as `static constexpr std::array
/// kPages`. Every kind shows them on "bgtutorial.png".
template <class Kind>
class PanelOfPages : public TutorialHandler {
public:
    static Kind* create() {
        return eng::createObject(new Kind(), [](Kind* h) { return h->init(); });
    }

    /// Loads "bgtutorial.png" and Kind's pages.
    void load() override { loadPanel(kBackgroundImage, Kind::kPages); }
};
