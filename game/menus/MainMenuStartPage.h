#pragma once
// The menu's first page: start (next) and credits (back), and resume above them while a
// career is kept from an earlier launch.

#include "menus/MainMenuPage.h"

class MainMenuStartPage : public MainMenuPage {
public:
    static constexpr const char* kBackground = "mainmenu/04-Home_menu_1665.jpg";

    /// The page with its actions; null when its background cannot be loaded.
    static MainMenuStartPage* createWithCallbacks(Action next, Action back);
    /// Regions of the resume button in "buttons.png", px.
    static constexpr eng::Rect kResumeNormalPx{906, 191, 440, 158}, kResumePressedPx{906, 1, 440, 158};
    /// Adds the resume button, centred above the other two; it runs resume.
    void addResumeButton(Action resume);
    /// The resume button, once added.
    eng::MenuItem* getResumeButton() const;

protected:
    friend class MainMenuPage;
    MainMenuStartPage() = default;
    NavigationArt navigationArt() const override;

private:
    eng::MenuItem* resumeButton = nullptr;  // in its own menu on the page
};
