#pragma once
// The order of the career and the scene that hosts each of its screens: the one place that
// names which screen follows another. A screen whose scene is not part of the game yet has
// no factory; asking for it sends the player back to the main menu, never to a dead end.

#include "core/CareerRoutes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Career {
public:
    using SceneFactory = eng::Scene* (*)();

    /// Every screen of the table, in career order (the credits, off the path, last).
    static std::vector<CareerScreen> screens();
    /// The screen that follows from in the career; the main menu after the last one (and after the credits).
    static CareerScreen next(CareerScreen from);
    /// Builds the scene of screen, or returns null while that screen is not part of the game.
    static eng::Scene* createScene(CareerScreen screen);
    /// Whether screen is one of the mini-games (three levels, tutorial and result panels).
    static bool isMiniGame(CareerScreen screen);
    /// Whether screen's scene is part of the game.
    static bool isAvailable(CareerScreen screen);
    /// The class name of screen's scene layer ("BounceGameScene"), as the protocol reports scenes.
    static std::string_view sceneName(CareerScreen screen);
    /// The screen whose scene layer is called name, if any.
    static std::optional<CareerScreen> fromSceneName(std::string_view name);
    /// The order and the factories above, for GameManager.
    static CareerRoutes routes();
    /// The scene layers' names of every screen that is part of the game, in career order.
    static std::vector<std::string> sceneNames();
};
