// The career table: the order of the screens, the names the protocol knows them by, and a
// screen that is not part of the game yet sending the player to the menu instead of nowhere.

#include "core/GameManager.h"
#include "support/GameHost.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

namespace {

TEST(Career, RunsFromThePassGameToTheFinalScoreAndBackToTheMenu) {
    // The menu stands at both ends, so the ten entries give nine pairs and the last one closes the
    // circle from the final score.
    const CareerScreen order[] = {CareerScreen::MainMenu,        CareerScreen::PassGame,   CareerScreen::BounceGame,
                                  CareerScreen::PressConference, CareerScreen::FirstScore, CareerScreen::DribblingGame,
                                  CareerScreen::PenaltyGame,     CareerScreen::Match,      CareerScreen::FinalScore,
                                  CareerScreen::MainMenu};
    // Stops one short of the end because each round also reads the entry after its own.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(Career::next(order[i]), order[i + 1]) << Career::sceneName(order[i]);
    EXPECT_EQ(Career::next(CareerScreen::Credits), CareerScreen::MainMenu) << "the credits are off the career's path";
}

TEST(Career, KnowsEachScreenByItsSceneName) {
    for (const char* name :
         {"MainMenuScene", "PassGameScene", "BounceGameScene", "PressConferenceScene", "ScoreScene",
          "DribblingGameScene", "PenaltyGameScene", "MatchScene", "ScoreFinalScene", "CreditsScene"}) {
        // Goes from name to screen and back. Two screens sharing a name, or a name mapped to the
        // wrong screen, would break the return trip.
        const auto screen = Career::fromSceneName(name);
        ASSERT_TRUE(screen.has_value()) << name;
        EXPECT_EQ(Career::sceneName(*screen), name);
    }
    // A name that only begins like a screen's must not match, and neither may an empty one.
    EXPECT_FALSE(Career::fromSceneName("PassGameHandler").has_value());
    EXPECT_FALSE(Career::fromSceneName("").has_value());
}

TEST(Career, AScreenNotYetInTheGameSendsThePlayerToTheMenuAndAnAvailableOneIsBuilt) {
    testsupport::GameHost game;
    game.step(70);
    ASSERT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    for (CareerScreen screen : {CareerScreen::BounceGame, CareerScreen::Credits, CareerScreen::PassGame}) {
        SCOPED_TRACE(std::string(Career::sceneName(screen)));
        // Discards what has been logged so far, so the count below sees only the change made in
        // this round.
        game.events();
        GameManager::getInstance()->changeToScreen(screen);
        game.step(70);
        // The expected scene is worked out from isAvailable when the test runs, so it holds both
        // for a screen that is built and for one that sends the player to the menu.
        const std::string expected =
            Career::isAvailable(screen) ? std::string(Career::sceneName(screen)) : "MainMenuScene";
        EXPECT_EQ(game.state()["scene"].asString(), expected);
        int changes = 0;
        // Each comparison adds 0 or 1. A detour that opened the wanted screen first and the menu
        // after it would count 2.
        for (const eng::Json& e : game.events()) changes += e["type"].asString() == "scene";
        EXPECT_EQ(changes, 1) << "one change, wherever it leads";
        // Puts the game back on the menu and lets the change finish, so every round starts from
        // the same place.
        GameManager::getInstance()->returnToMainMenu();
        game.step(70);
    }
}

}  // namespace

namespace {

// Holds only the command and the scene; the test adds the career fields it wants to set.
eng::Json gotoCommand(const char* scene) {
    eng::Json c = eng::Json::object();
    c.set("cmd", "goto");
    c.set("scene", scene);
    return c;
}

TEST(Goto, OpensAnyScreenOfTheCareerWithTheCareerStateGiven) {
    testsupport::GameHost game;
    game.step(2);
    // Every value differs from those of a fresh launch, which are avatar 1, score 0, 3 lives and
    // sound on, so a field the command ignored would be noticed.
    eng::Json go = gotoCommand("PassGameScene");
    go.set("avatar", 3);
    go.set("shirt", 1);
    go.set("score", 2500);
    go.set("lives", 1);
    go.set("sound", false);
    game.send(go);
    game.step(62);
    const eng::Json st = game.state();
    EXPECT_EQ(st["scene"].asString(), "PassGameScene");
    EXPECT_EQ(st["status"].asNumber(), 2) << "a mini-game opens on its tutorial";
    EXPECT_EQ(st["avatar"].asNumber(), 3);
    EXPECT_EQ(st["shirt"].asNumber(), 1);
    EXPECT_EQ(st["score"].asNumber(), 2500);
    EXPECT_EQ(st["lives"].asNumber(), 1);
    EXPECT_FALSE(st["sound"].asBool());
    // The scene name alone would also be right after a direct jump. Counting the fade events shows
    // that the change ran once and through the usual transition.
    int fades = 0;
    for (const eng::Json& e : game.events())
        fades += e["type"].asString() == "scene" && e["transition"].asString() == "fade" &&
                 e["to"].asString() == "PassGameScene";
    EXPECT_EQ(fades, 1) << "through the normal scene change";
}

TEST(Goto, AnythingInvalidIsAnErrorAndChangesNothing) {
    const struct {
        const char* what;
        const char* key;  // set to value below, or none
        eng::Json value;
        const char* scene;
    } cases[] = {
        {"no scene", nullptr, eng::Json(), nullptr},
        {"an unknown scene", nullptr, eng::Json(), "Stadio"},
        {"a screen not in the game yet", nullptr, eng::Json(), ""},
        {"an avatar out of range", "avatar", eng::Json(4), "PassGameScene"},
        {"a shirt of another colour", "shirt", eng::Json(2), "PassGameScene"},
        {"a fractional score", "score", eng::Json(10.5), "PassGameScene"},
        {"a score that one won level would wrap", "score", eng::Json(2147483647), "PassGameScene"},
        {"a score past the career's maximum", "score", eng::Json(GamePlayer::kMaxScore + 1), "PassGameScene"},
        {"a negative score", "score", eng::Json(-1), "PassGameScene"},
        {"negative lives", "lives", eng::Json(-1), "PassGameScene"},
        {"sound as a word", "sound", eng::Json("on"), "PassGameScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string scene = c.scene ? c.scene : "";
        if (c.scene && scene.empty()) {
            // The last screen of the career that is not built yet, while there is one.
            for (const char* name : {"PressConferenceScene", "ScoreScene", "MatchScene", "ScoreFinalScene"})
                if (!Career::isAvailable(*Career::fromSceneName(name))) scene = name;
            // Once all four screens are built there is nothing to try, and the case is skipped
            // instead of sending an empty scene name.
            if (scene.empty()) continue;
        }
        // A new game for each case, so a value wrongly accepted in one cannot show up in the next.
        testsupport::GameHost game;
        game.step(2);
        game.events();
        eng::Json go = eng::Json::object();
        go.set("cmd", "goto");
        if (c.scene) go.set("scene", scene);
        if (c.key) go.set(c.key, c.value);
        // The reply itself is examined here, because a refusal is the expected outcome.
        const eng::Json reply = game.request(go);
        EXPECT_FALSE(reply["ok"].asBool());
        EXPECT_FALSE(reply["error"].asString().empty());
        // Gives a change that was wrongly started the time to finish; checked at once, the menu
        // would still be on show and the test would pass.
        game.step(62);
        const eng::Json st = game.state();
        EXPECT_EQ(st["scene"].asString(), "MainMenuScene");
        // Avatar 1, score 0 and sound on are the launch values. A command with one bad field must
        // not have applied any of its others.
        EXPECT_EQ(st["avatar"].asNumber(), 1);
        EXPECT_EQ(st["score"].asNumber(), 0);
        EXPECT_TRUE(st["sound"].asBool());
        for (const eng::Json& e : game.events()) EXPECT_NE(e["type"].asString(), "scene");
    }
}

}  // namespace
