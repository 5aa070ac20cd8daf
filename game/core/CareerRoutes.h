#pragma once
// The screens of the career, and how the game-wide state reaches them without knowing them:
// the career table sits above every screen, so the start-up hands GameManager its order and
// its scene factories as plain functions.

#include <optional>
#include <string_view>

namespace eng {
class Scene;
}

enum class CareerScreen {
    MainMenu,
    PassGame,
    BounceGame,
    PressConference,
    FirstScore,
    DribblingGame,
    PenaltyGame,
    Match,
    FinalScore,
    Credits,
};

struct CareerRoutes {
    /// The screen that follows from; the main menu after the last one.
    CareerScreen (*next)(CareerScreen from) = nullptr;
    /// Builds the scene of screen, or returns null while that screen is not part of the game.
    eng::Scene* (*createScene)(CareerScreen screen) = nullptr;
    /// The name of screen's scene layer, as the protocol reports scenes.
    std::string_view (*sceneName)(CareerScreen screen) = nullptr;
    /// The screen whose scene layer is called name, if any.
    std::optional<CareerScreen> (*fromSceneName)(std::string_view name) = nullptr;
    /// Whether screen's scene is part of the game.
    bool (*isAvailable)(CareerScreen screen) = nullptr;
};
