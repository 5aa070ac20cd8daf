#pragma once
// Drives the credits: the tall credits image rolls up between two masks for 20 seconds,
// then the screen returns to the main menu by itself; the back button returns at once.
// Either way the return happens once.

#include "framework/MiniGameHandler.h"

namespace eng {
class Sprite;
}

class CreditsSceneHandler : public MiniGameHandler {
public:
    /// How long the roll takes before the screen leaves by itself, seconds.
    static constexpr float kRollSec = 20.0f;

    static CreditsSceneHandler* create();

    void loadStage() override;
    void loadPlayer() override {}
    void loadTutorial() override {}
    /// No results are shown here: the panels of the mini-games are not built.
    void loadScreens() override {}
    void loadInGameMenu() override {}
    void initInput() override {}
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }

    /// Creates the credits image and starts its roll.
    void loadCredits();
    /// Leaves for the main menu, once.
    void backCallback(eng::Ref* sender);
    /// The back button's action.
    bool backRequested() override;
    bool isLeaving() const { return leaving; }

protected:
    CreditsSceneHandler();
    void clearLevelPointers() override;

private:
    eng::Sprite* creditsSprite = nullptr;  // a child of the scene layer
    bool leaving = false;
};
