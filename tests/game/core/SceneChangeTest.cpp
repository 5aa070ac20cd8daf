// Leaving a screen by a button tapped twice before the next frame (a quick double tap): the
// game goes to the main menu once, reports the screen once, and the screen left is freed.

#include "pass/PassSession.h"
#include "support/GameHost.h"

#include "director/Director.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using passtest::findItem;
using passtest::kFadeFrames;
using testsupport::GameHost;

// Counts the events of one type whose field key holds value. Each comparison adds 0 or 1, and the
// type is tested first, so the field is not read on events of other types.
int count(const std::vector<eng::Json>& events, const std::string& type, const std::string& key,
          const std::string& value) {
    int n = 0;
    for (const auto& e : events) n += e["type"].asString() == type && e[key].asString() == value;
    return n;
}

// Counts scene events that replace the running scene with the main menu; a change made by another
// action or to another scene adds nothing.
int mainMenuChanges(const std::vector<eng::Json>& events) {
    int n = 0;
    for (const auto& e : events)
        n += e["type"].asString() == "scene" && e["action"].asString() == "replace" &&
             e["to"].asString() == "MainMenuScene";
    return n;
}

// Counts the screen reports sent to Java for the main menu. The method is tested before args[0] is
// read, so the arguments of other calls do not matter.
int mainMenuScreenReports(const std::vector<eng::Json>& events) {
    int n = 0;
    for (const auto& e : events)
        n += e["type"].asString() == "java" && e["method"].asString() == "onNativeTrackCurrentScreen" &&
             e["args"][0].asString() == "Main Menu";
    return n;
}

// Returns a plain pointer that holds no reference; a caller that needs the scene after a change
// wraps it in a RefPtr, as both tests do.
eng::Scene* runningScene() {
    return eng::Director::getInstance()->getRunningScene();
}

TEST(SceneChange, TwoTapsOnTheCreditsBackButtonReturnToTheMenuOnceAndFreeTheCredits) {
    GameHost game;
    game.step(2);
    game.tapNode(findItem(game, "buttons.png", {456, 191, 440, 158}));
    game.step(1 + kFadeFrames);
    ASSERT_EQ(game.state()["scene"].asString(), "CreditsScene");
    // This reference keeps the credits alive after the director lets go, so their state and
    // reference count can still be read at the end.
    eng::RefPtr<eng::Scene> credits(runningScene());
    auto back = game.visibleNodes("MenuItemImage", "buttons.png");
    // Exactly one such item must be visible, otherwise back[0] might be a different button.
    ASSERT_EQ(back.size(), 1u);
    // The result is dropped on purpose: events from the launch and the way in must not enter the
    // counts below.
    game.events();

    game.tapNode(back[0]);
    game.tapNode(back[0]);  // the second tap comes before the next frame
    game.step(1 + kFadeFrames + 1);

    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    const auto events = game.events();
    EXPECT_EQ(mainMenuChanges(events), 1);
    EXPECT_EQ(mainMenuScreenReports(events), 1);
    EXPECT_EQ(count(events, "sfx", "path", "sounds/suonoTasto.3gp"), 1) << "one click: the second tap hit nothing";
    EXPECT_NE(runningScene(), credits.get());
    EXPECT_FALSE(credits->isRunning());
    EXPECT_EQ(credits->referenceCount(), 1) << "only this test still holds the credits";
}

TEST(SceneChange, TwoTapsOnYesToLeaveThePassGameReturnToTheMenuOnceAndFreeTheGame) {
    // The session owns the game host, so it has to outlive the game reference taken from it.
    passtest::PassSession session;
    session.startFromMenu();  // the tutorial panel is on show
    GameHost& game = session.game;
    eng::RefPtr<eng::Scene> pass(runningScene());
    ASSERT_TRUE(passtest::tapItem(game, "buttons.png", passtest::kPanelExit));
    // The exit question needs a frame to appear before its button can be looked up.
    game.step(1);
    const eng::Json yes = findItem(game, "buttons.png", passtest::kConfirmYes);
    // The lookup can come back null; stopping here avoids tapping a node that was not found.
    ASSERT_FALSE(yes.isNull()) << "the exit question shows its yes button";
    game.events();

    // Both taps use the node as it was found before the first one, so they land on the same spot
    // whatever the first tap changed.
    game.tapNode(yes);
    game.tapNode(yes);  // the second tap comes before the next frame
    game.step(1 + kFadeFrames + 1);

    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    const auto events = game.events();
    EXPECT_EQ(mainMenuChanges(events), 1);
    EXPECT_EQ(mainMenuScreenReports(events), 1);
    // count() compares a field of the event itself, while the name game_over sits inside args, so
    // this needs its own loop.
    int exits = 0;
    for (const auto& e : events)
        exits += e["type"].asString() == "java" && e["method"].asString() == "onNativeTrackEvent" &&
                 e["args"][0].asString() == "game_over";
    EXPECT_EQ(exits, 1) << "the exit is reported once";
    EXPECT_FALSE(pass->isRunning());
    EXPECT_EQ(pass->referenceCount(), 1) << "only this test still holds the pass game";
}

}  // namespace
