/*
 * Holds one constant table that ties each career screen to its scene name, factory and kind, along
 * with the layer types the factories come from. Row order is career order, so next steps to the
 * following row and the listing functions copy rows from top to bottom. Questions about one screen
 * go through stepOf, while fromSceneName goes the other way, from text to screen. routes hands
 * functions out as plain pointers, which AppDelegate gives to GameManager at launch.
 */
#include "wiring/Career.h"

#include "games/bounce/BounceGameHandler.h"
#include "games/dribbling/DribblingGameHandler.h"
#include "games/pass/PassGameHandler.h"
#include "games/penalty/PenaltyGameHandler.h"
#include "menus/CreditsSceneHandler.h"
#include "menus/MainMenuHandler.h"
#include "menus/ScoreFinalSceneHandler.h"
#include "menus/ScoreSceneHandler.h"
#include "story/MatchSceneHandler.h"
#include "story/PressConferenceHandler.h"
#include "wiring/ScreenLayer.h"

#include <array>

// Each screen's scene layer: its handler, its world, and whether the layer runs an update of
// its own. The class name is the scene's name.
struct MainMenuScene final : ScreenLayer<MainMenuScene, MainMenuHandler, ScreenWorld::Plain> {};
struct PassGameScene final : ScreenLayer<PassGameScene, PassGameHandler, ScreenWorld::TopDown> {};
struct BounceGameScene final : ScreenLayer<BounceGameScene, BounceGameHandler, ScreenWorld::Falling> {};
// The last argument, true, makes the layer's init call scheduleUpdate for the layer itself. The
// handler's own update is scheduled by buildLevel whatever this argument is.
struct PressConferenceScene final
    : ScreenLayer<PressConferenceScene, PressConferenceHandler, ScreenWorld::Falling, true> {};
struct ScoreScene final : ScreenLayer<ScoreScene, ScoreSceneHandler, ScreenWorld::Falling, true> {};
struct DribblingGameScene final : ScreenLayer<DribblingGameScene, DribblingGameHandler, ScreenWorld::TopDown> {};
struct PenaltyGameScene final : ScreenLayer<PenaltyGameScene, PenaltyGameHandler, ScreenWorld::TopDown> {};
struct MatchScene final : ScreenLayer<MatchScene, MatchSceneHandler, ScreenWorld::Falling, true> {};
struct ScoreFinalScene final : ScreenLayer<ScoreFinalScene, ScoreFinalSceneHandler, ScreenWorld::Falling, true> {};
struct CreditsScene final : ScreenLayer<CreditsScene, CreditsSceneHandler, ScreenWorld::Falling, true> {};

namespace {

// A mini-game has three levels, a tutorial and result panels; the other screens have none.
enum class Kind { Screen, MiniGame };

struct Step {
    CareerScreen screen;
    std::string_view sceneName;
    Career::SceneFactory factory;  // null until the screen is part of the game
    Kind kind = Kind::Screen;
};

// In career order; a new screen declares its layer above and fills in its factory here.
constexpr std::array<Step, 10> kSteps{{
    {CareerScreen::MainMenu, "MainMenuScene", &MainMenuScene::createScene},
    {CareerScreen::PassGame, "PassGameScene", &PassGameScene::createScene, Kind::MiniGame},
    {CareerScreen::BounceGame, "BounceGameScene", &BounceGameScene::createScene, Kind::MiniGame},
    {CareerScreen::PressConference, "PressConferenceScene", &PressConferenceScene::createScene},
    {CareerScreen::FirstScore, "ScoreScene", &ScoreScene::createScene},
    {CareerScreen::DribblingGame, "DribblingGameScene", &DribblingGameScene::createScene, Kind::MiniGame},
    {CareerScreen::PenaltyGame, "PenaltyGameScene", &PenaltyGameScene::createScene, Kind::MiniGame},
    {CareerScreen::Match, "MatchScene", &MatchScene::createScene},
    {CareerScreen::FinalScore, "ScoreFinalScene", &ScoreFinalScene::createScene},
    {CareerScreen::Credits, "CreditsScene", &CreditsScene::createScene},
}};

// A value without a row gets the first one, so it answers as the main menu: sceneName gives
// MainMenuScene and isMiniGame gives false. Row 0 must therefore stay the main menu.
const Step& stepOf(CareerScreen screen) {
    for (const Step& s : kSteps)
        if (s.screen == screen) return s;
    return kSteps[0];
}

}  // namespace

std::vector<CareerScreen> Career::screens() {
    std::vector<CareerScreen> out;
    out.reserve(kSteps.size());
    for (const Step& s : kSteps) out.push_back(s.screen);
    return out;
}

CareerScreen Career::next(CareerScreen from) {
    // The credits are off the career's path, and the final score screen ends it.
    if (from == CareerScreen::FinalScore || from == CareerScreen::Credits) return CareerScreen::MainMenu;
    // The bound keeps kSteps[i + 1] inside the table: with ten rows, i stops at 8. PenaltyGame, at
    // row 6, yields row 7, Match. FinalScore is row 8 and would yield the credits here, which is
    // why it returns earlier.
    for (size_t i = 0; i + 1 < kSteps.size(); ++i)
        if (kSteps[i].screen == from) return kSteps[i + 1].screen;
    return CareerScreen::MainMenu;
}

eng::Scene* Career::createScene(CareerScreen screen) {
    const SceneFactory factory = stepOf(screen).factory;
    return factory ? factory() : nullptr;
}

bool Career::isMiniGame(CareerScreen screen) {
    return stepOf(screen).kind == Kind::MiniGame;
}

bool Career::isAvailable(CareerScreen screen) {
    return stepOf(screen).factory != nullptr;
}

std::string_view Career::sceneName(CareerScreen screen) {
    return stepOf(screen).sceneName;
}

// Matches the text exactly and returns a row's screen even when its factory is null, so goTo asks
// isAvailable as well. An unknown name gives no value rather than the main menu, so a misspelt
// scene can be reported.
std::optional<CareerScreen> Career::fromSceneName(std::string_view name) {
    for (const Step& s : kSteps)
        if (s.sceneName == name) return s.screen;
    return std::nullopt;
}

CareerRoutes Career::routes() {
    // The pointers are matched to CareerRoutes by position, so their order here has to follow that
    // type.
    return {&Career::next, &Career::createScene, &Career::sceneName, &Career::fromSceneName, &Career::isAvailable};
}

// Unlike screens, this leaves out rows without a factory; the desktop host's options and help text
// use the list.
std::vector<std::string> Career::sceneNames() {
    std::vector<std::string> names;
    for (const Step& s : kSteps)
        if (s.factory) names.emplace_back(s.sceneName);
    return names;
}
