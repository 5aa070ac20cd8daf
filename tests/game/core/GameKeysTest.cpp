// The desktop keys through the protocol's key command: Escape (back), P (pause) and M (sound)
// act on the screen on show as its own buttons do, and nowhere else.

#include "pass/PassSession.h"

#include "core/GameManager.h"
#include "framework/MiniGameHandler.h"
#include "framework/TutorialHandler.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

namespace {

using passtest::PassSession;
using testsupport::GameHost;

constexpr int kSlideFrames = 61;
constexpr int kFadeFrames = 61;

// Sends the key and hands back the whole reply, from which acted() takes its answer.
eng::Json key(GameHost& game, const char* name) {
    eng::Json c = GameHost::command("key");
    c.set("key", name);
    return game.send(c);
}

// False means that the key is known but has nothing to do on the screen on show. An unknown key is
// a different matter and is refused with ok false, as the last test shows.
bool acted(GameHost& game, const char* name) {
    return key(game, name)["acted"].asBool();
}

TEST(GameKeys, BackAndPauseInPlayShowTheTutorialAsThePauseButtonDoes) {
    for (const char* name : {"back", "pause"}) {
        SCOPED_TRACE(name);
        PassSession s;
        s.startPlaying();
        // Clears the events of getting into play, so the click found below was made by the key.
        s.game.events();
        EXPECT_TRUE(acted(s.game, name));
        EXPECT_EQ(s.status(), MiniGameHandlerStatusTutorial);
        // Set by any matching event, so other events around the click do not matter.
        bool clicked = false;
        for (auto& e : s.game.events())
            clicked |= e["type"].asString() == "sfx" && e["path"].asString() == "sounds/suonoTasto.3gp";
        EXPECT_TRUE(clicked);
    }
}

TEST(GameKeys, BackOrPauseOnThePausesPanelGoBackToPlayAsItsCloseButtonDoes) {
    // Either key may open the panel and either may close it, which gives four pairs, each with a
    // session of its own.
    for (const char* first : {"back", "pause"})
        for (const char* second : {"back", "pause"}) {
            SCOPED_TRACE(std::string(first) + " then " + second);
            PassSession s;
            s.startPlaying();
            ASSERT_TRUE(acted(s.game, first));
            s.game.step(1);
            ASSERT_EQ(s.status(), MiniGameHandlerStatusTutorial);
            // Emptied after the first key, so the whistle must belong to the return to play and
            // not to the first start of the level.
            s.game.events();
            EXPECT_TRUE(acted(s.game, second));
            s.game.step(1);
            EXPECT_EQ(s.status(), MiniGameHandlerStatusPlaying);
            bool whistle = false;
            for (auto& e : s.game.events()) whistle |= e["path"].asString() == MiniGameHandler::kWhistleSound;
            EXPECT_TRUE(whistle) << "play starts again as after the close button";
        }
}

TEST(GameKeys, BackOnTheExitQuestionMeansNoAndPauseLeavesItAlone) {
    {
        PassSession s;
        s.startPlaying();
        ASSERT_TRUE(acted(s.game, "pause"));
        MiniGameHandler* h = PassSession::handler();
        ASSERT_NE(h, nullptr);
        TutorialHandler* panel = h->getTutorialScreen();
        ASSERT_NE(panel, nullptr);
        // Calls what the exit button calls, with the button as sender, to bring up the question
        // without having to tap it.
        panel->exitCallback(panel->getExitButton());
        ASSERT_NE(panel->getConfirmationMenu(), nullptr);
        // Acted is false and the question is still there: pause closes the panel itself, but it
        // must not choose an answer for the player.
        EXPECT_FALSE(acted(s.game, "pause")) << "P does not answer the question";
        EXPECT_NE(panel->getConfirmationMenu(), nullptr);
        EXPECT_TRUE(acted(s.game, "back"));
        EXPECT_EQ(panel->getConfirmationMenu(), nullptr) << "the question is closed";
        // Lets a few frames pass before looking at the scene, so an exit begun by mistake has
        // started to show.
        s.game.step(2);
        EXPECT_EQ(s.game.state()["scene"].asString(), "PassGameScene") << "and the game stays";
        EXPECT_EQ(s.status(), MiniGameHandlerStatusTutorial);
    }
    // The first tutorial of a game was not the pause's: keys leave it to its buttons (one game
    // at a time: the first session is gone).
    PassSession fresh;
    // Stops at the tutorial that opens the game, where startPlaying would go on into play. The
    // status is the same as in a pause, so the keys must tell the two apart by more than the
    // status.
    fresh.startFromMenu(0, 0);
    fresh.game.step(2);
    ASSERT_EQ(fresh.status(), MiniGameHandlerStatusTutorial);
    EXPECT_FALSE(acted(fresh.game, "back"));
    EXPECT_FALSE(acted(fresh.game, "pause"));
}

TEST(GameKeys, SoundGoesThroughTheSoundButtonSoItsLookFollows) {
    PassSession s;
    s.startPlaying();
    MiniGameHandler* h = PassSession::handler();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->getSoundButton(), nullptr);
    EXPECT_TRUE(acted(s.game, "sound"));
    // The fallback passed to asBool is the wrong answer on purpose, so a field absent from the
    // state fails the check instead of passing it.
    EXPECT_FALSE(s.game.state()["sound"].asBool(true));
    // Latched means sound off. Checking it beside the setting shows that the key went through the
    // button; changing the setting alone would leave the old look.
    EXPECT_TRUE(h->getSoundButton()->isLatched());
    EXPECT_TRUE(acted(s.game, "sound"));
    EXPECT_TRUE(s.game.state()["sound"].asBool(false));
    EXPECT_FALSE(h->getSoundButton()->isLatched());
}

TEST(GameKeys, BackOnTheMenuGoesToThePreviousPageAndNothingFromTheStartPage) {
    GameHost game;
    game.step(2);
    EXPECT_FALSE(acted(game, "back"));
    EXPECT_FALSE(acted(game, "pause"));
    // Taps the start button, found by its place in buttons.png, to move to a second page that back
    // can return from.
    ASSERT_TRUE(passtest::tapItem(game, "buttons.png", {2, 191, 440, 158}));
    game.step(10);
    EXPECT_FALSE(acted(game, "back")) << "not while the strip slides";
    // Counted after the ten frames above, so the strip has surely come to rest before back is
    // tried again.
    game.step(kSlideFrames);
    EXPECT_TRUE(acted(game, "back"));
    game.step(kSlideFrames);
    // The credits button belongs to the start page, so being able to tap it shows that back really
    // returned there.
    EXPECT_TRUE(passtest::tapItem(game, "buttons.png", {456, 191, 440, 158}));  // the start page's credits
    game.step(kFadeFrames + 2);
    EXPECT_EQ(game.state()["scene"].asString(), "CreditsScene");
    // On the credits, back returns to the menu once; during the fade no key acts.
    EXPECT_TRUE(acted(game, "back"));
    game.step(1);
    // The first back is still fading out the credits. A second one acting now would start another
    // change on top of it.
    EXPECT_FALSE(acted(game, "back"));
    EXPECT_FALSE(acted(game, "sound"));
    game.step(kFadeFrames + 2);
    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
}

// A game off screen takes no keys and no focus moves, as the desktop's window in the background.
TEST(GameKeys, InTheBackgroundNoKeyOrFocusMoveActs) {
    GameHost game;
    game.step(2);
    eng::Json go = GameHost::command("goto");
    go.set("scene", "CreditsScene");
    game.send(go);
    game.step(kFadeFrames + 2);
    ASSERT_EQ(game.state()["scene"].asString(), "CreditsScene");
    eng::Json to = GameHost::command("lifecycle");
    to.set("to", "background");
    game.send(to);
    for (const char* name : {"back", "pause", "sound"}) EXPECT_FALSE(acted(game, name)) << name;
    // Moves the focus before activating, in both directions, so an ignored activation cannot be
    // put down to nothing being focused.
    for (const char* move : {"next", "activate", "previous", "activate"}) {
        eng::Json focus = GameHost::command("focus");
        focus.set("move", move);
        EXPECT_FALSE(game.send(focus)["acted"].asBool(true)) << move;
    }
    to.set("to", "foreground");
    game.send(to);
    // Long enough for a whole scene change: had back been stored in the background and carried out
    // on return, the menu would be on show by now.
    game.step(kFadeFrames + 2);
    const eng::Json st = game.state();
    EXPECT_EQ(st["scene"].asString(), "CreditsScene");
    // The sound key was tried in the background too, so sound still being on shows that it was
    // dropped and not held for later.
    EXPECT_TRUE(st["sound"].asBool(false));
    EXPECT_TRUE(acted(game, "back")) << "back on screen, the keys work again";
}

TEST(GameKeys, AnUnknownKeyIsRefused) {
    GameHost game;
    eng::Json c = GameHost::command("key");
    c.set("key", "space");
    // An unknown name is an error in the reply, unlike a known key with no effect, which is
    // accepted and reports acted as false.
    EXPECT_FALSE(game.request(c)["ok"].asBool(true));
}

}  // namespace
