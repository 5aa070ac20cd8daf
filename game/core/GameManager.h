#pragma once
// The single game-wide object: owns the settings and the player for the whole process and
// moves between screens (a 1-second fade through black).

#include "core/CareerRoutes.h"
#include "core/GamePlayer.h"
#include "core/GameSettings.h"
#include "core/ShareSettings.h"

namespace eng {
class Scene;
}

class GameManager {
public:
    /// Length of every scene change through black, seconds.
    static constexpr float kSceneFadeSec = 1.0f;

    /// The single instance, made with fresh settings and player on first use.
    static GameManager* getInstance();

    GameSettings* getGameSettings() { return settings; }
    GamePlayer* getGamePlayer() { return player; }
    /// Where shares point: the campaign link and the share pictures' base address.
    ShareSettings& getShareSettings() { return shareSettings; }
    /// Replaces the running scene by scene (already built) through the black fade.
    void changeScene(eng::Scene* scene);
    /// The career's order and scene factories; until they are given, no screen can be built
    /// and asking for one is logged and does nothing.
    void setCareerRoutes(const CareerRoutes& routes) { careerRoutes = routes; }
    /// Builds the scene of the career's screen after from, or returns null while it is not part of the game.
    eng::Scene* createNextScreenScene(CareerScreen from) const;
    /// Builds a new main menu and changes to it through the black fade.
    void returnToMainMenu();
    /// Builds screen's scene and changes to it; a screen not yet in the game sends the player to the menu.
    void changeToScreen(CareerScreen screen);
    /// Changes to the career's screen after from.
    void changeToNextScreen(CareerScreen from);
    /// A new career: the player's score and lives reset; the settings stay.
    void newGame();

    /// Fresh settings, player and share addresses (the instance itself stays): a replayed
    /// session starts from nothing an earlier one in the process left.
    void resetState();
    /// Fresh defaults for tests (the instance itself stays).
    void resetForTests() { resetState(); }

private:
    GameManager();
    GameSettings* settings;
    GamePlayer* player;
    ShareSettings shareSettings;
    CareerRoutes careerRoutes;
};
