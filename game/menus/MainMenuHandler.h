#pragma once
// Drives the main menu: builds the strip of three pages (start, shirt, avatar) side by side
// (the start page before the first frame, the others on the frames after it), slides it one
// page left or right in one second with a quadratic ease, opens the credits and starts a new
// career.

#include "framework/MiniGameHandler.h"

#include <vector>

class MainMenuPage;

class MainMenuHandler : public MiniGameHandler {
public:
    /// One slide, milliseconds; the eased curve turns at half of it.
    static constexpr float kSlideMs = 1000, kSlideHalfMs = 500;
    static constexpr int kPageCount = 3;
    /// Frames shown with the start page alone before the next pages are built, one a frame.
    static constexpr int kFramesBeforeNextPages = 1;

    static MainMenuHandler* create();
    ~MainMenuHandler() override;

    void loadStage() override;
    void loadPlayer() override {}
    void loadTutorial() override {}
    /// No results are shown here: the panels of the mini-games are not built.
    void loadScreens() override {}
    void loadInGameMenu() override {}
    void initInput() override {}
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }
    void update(float dt) override;

    void loadStartMenu(eng::Vec2 origin, eng::Size visible, float contentScale, float scale);
    void loadTShirtMenu(eng::Vec2 origin, eng::Size visible, float contentScale, float scale);
    void loadAvatarMenu(eng::Vec2 origin, eng::Size visible, float contentScale, float scale);
    /// Builds the next page of the strip not built yet; false when all are.
    bool buildNextPage();
    /// Builds every page not built yet.
    void buildAllPages();
    /// Advances the slide by dt seconds.
    void updateAnimation(float dt);

    void nextPageCallback(eng::Ref* sender);
    void previousPageCallback(eng::Ref* sender);
    void creditsCallback(eng::Ref* sender);
    /// Back from the shirt or avatar page to the one before; nothing on the start page.
    bool backRequested() override;
    /// The page on screen: 0 start, 1 shirt, 2 avatar.
    int currentPage() const;
    /// Adds the page on screen ("page") to the protocol's state.
    void describeState(eng::Json& state) const override;
    void newGameCallback(eng::Ref* sender);
    /// The start page's resume button: the kept career opens where it stood.
    void resumeCallback(eng::Ref* sender);

    bool isAnimating() const { return animating; }
    const std::vector<MainMenuPage*>& getPages() const { return pages; }

protected:
    MainMenuHandler();

private:
    void addPage(MainMenuPage* page, eng::Vec2 origin, eng::Size visible);
    void startSlide(float direction);
    // Drops the pages off screen and every texture nobody holds, before a career's screen loads.
    void leaveForCareer();

    bool animating = false;
    int pagesBuilt = 0;          // pages whose building was tried, in strip order
    int framesSinceLoad = 0;     // updates since the stage was loaded
    float animationElapsed = 0;  // ms since the slide began
    float animationStartX = 0;
    float animationDirection = -1.0f;
    std::vector<MainMenuPage*> pages;  // retained, in strip order
};
