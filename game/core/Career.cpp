/*
 * Keeps the career's order, scene names and scene factories in one table, and answers questions
 * about a screen by walking it. Lookups by screen go through stepOf, while next and fromSceneName
 * scan the rows themselves. The order of the rows is the order of play, so moving a row changes
 * which screen follows which.
 */
#include "core/Career.h"

#include "core/BounceGameScene.h"
#include "core/CreditsScene.h"
#include "core/DribblingGameScene.h"
#include "core/MainMenuScene.h"
#include "core/MatchScene.h"
#include "core/PassGameScene.h"
#include "core/PenaltyGameScene.h"
#include "core/PressConferenceScene.h"
#include "core/ScoreFinalScene.h"
#include "core/ScoreScene.h"

#include <array>

namespace {

struct Step {
    CareerScreen screen;
    std::string_view sceneName;
    Career::SceneFactory factory;  // null until the screen is part of the game
};

// In career order; a new screen fills in its factory here and nowhere else.
constexpr std::array<Step, 10> kSteps{{
    {CareerScreen::MainMenu, "MainMenuScene", &MainMenuScene::createScene},
    {CareerScreen::PassGame, "PassGameScene", &PassGameScene::createScene},
    {CareerScreen::BounceGame, "BounceGameScene", &BounceGameScene::createScene},
    {CareerScreen::PressConference, "PressConferenceScene", &PressConferenceScene::createScene},
    {CareerScreen::FirstScore, "ScoreScene", &ScoreScene::createScene},
    {CareerScreen::DribblingGame, "DribblingGameScene", &DribblingGameScene::createScene},
    {CareerScreen::PenaltyGame, "PenaltyGameScene", &PenaltyGameScene::createScene},
    {CareerScreen::Match, "MatchScene", &MatchScene::createScene},
    {CareerScreen::FinalScore, "ScoreFinalScene", &ScoreFinalScene::createScene},
    {CareerScreen::Credits, "CreditsScene", &CreditsScene::createScene},
}};

// A screen with no row falls back to the first one, the main menu, so the returned reference is
// valid for every value.
const Step& stepOf(CareerScreen screen) {
    for (const Step& s : kSteps)
        if (s.screen == screen) return s;
    return kSteps[0];
}

}  // namespace

CareerScreen Career::next(CareerScreen from) {
    // The credits are off the career's path, and the final score screen ends it.
    if (from == CareerScreen::FinalScore || from == CareerScreen::Credits) return CareerScreen::MainMenu;
    // Stopping one row short keeps i + 1 inside the table. PassGame sits at index 1, so it yields
    // index 2, BounceGame.
    for (size_t i = 0; i + 1 < kSteps.size(); ++i)
        if (kSteps[i].screen == from) return kSteps[i + 1].screen;
    return CareerScreen::MainMenu;
}

eng::Scene* Career::createScene(CareerScreen screen) {
    const SceneFactory factory = stepOf(screen).factory;
    return factory ? factory() : nullptr;
}

bool Career::isAvailable(CareerScreen screen) {
    return stepOf(screen).factory != nullptr;
}

std::string_view Career::sceneName(CareerScreen screen) {
    return stepOf(screen).sceneName;
}

// The match is exact, and an unknown name gives nothing instead of the main menu that stepOf falls
// back to.
std::optional<CareerScreen> Career::fromSceneName(std::string_view name) {
    for (const Step& s : kSteps)
        if (s.sceneName == name) return s.screen;
    return std::nullopt;
}

// Names in career order, copied into strings the caller owns; rows without a factory are left out.
std::vector<std::string> Career::sceneNames() {
    std::vector<std::string> names;
    for (const Step& s : kSteps)
        if (s.factory) names.emplace_back(s.sceneName);
    return names;
}
