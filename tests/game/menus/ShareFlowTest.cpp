// Sharing a score through the headless host's scripted plug-in: straight to the share dialog
// when logged in, a log-in first otherwise, the share description with the image address made
// at share time, the outcome's message, and a screen that goes away with a share pending.

#include "core/GameManager.h"
#include "menus/ScoreSceneHandler.h"
#include "platform/SocialPlugin.h"
#include "support/GameHost.h"
#include "support/ScreenSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

// Plays score screens in a headless game: each test sets up the social plug-in, opens a score
// scene, taps the share button and judges the result from the login, share and messagebox events.
// Reading the events also empties their queue, so a test reads once before the tap to drop what
// opening the screen produced. Requests and their results arrive on different frames, which is why
// tests step the game between the tap and the message. Two tests groups swap the scripted plug-in
// for their own, one that holds its answers and the desktop one, and they do so before the screen
// opens and registers its listener.
const std::vector<int> kShareButton = {1360, 191, 440, 158};
const std::vector<int> kBackButton = {1460, 744, 150, 150};
const char* const kShared = "Abbiamo condiviso il risultato sulla tua bacheca!\nPronto a migliorare il tuo risultato?";
const char* const kFailed = "La condivisione è fallita!\nControlla la tua connessione e ritenta!";

// An ASSERT in a helper leaves the helper only: with unreadable JSON the failure is recorded,
// nothing is sent, and the calling test runs on with the plug-in as it was.
void social(GameHost& game, const char* json) {
    auto command = eng::Json::parse(json);
    ASSERT_TRUE(command.has_value());
    game.send(*command);
}

// The buttons share one sheet image, so a button is told apart by its region in the sheet, and all
// four numbers must match. Just visible nodes are searched, and the first match is tapped.
void tapButton(GameHost& game, const std::vector<int>& rect) {
    for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
        if (testsupport::rectOf(n) == rect) {
            game.tapNode(n);
            return;
        }
    // Records a failure without ending the test, so later expectations may fail as a consequence
    // of this one.
    ADD_FAILURE() << "no such button on screen";
}

// The message boxes' sentences; every box starts with "Zumbo".
std::vector<std::string> messages(const std::vector<eng::Json>& events) {
    std::vector<std::string> out;
    for (const eng::Json& e : testsupport::eventsOf(events, "messagebox")) {
        // EXPECT is used because an ASSERT returns without a value and would not compile in a
        // function that returns a vector. The sentence itself comes from the event's title, while
        // its text field holds the fixed word.
        EXPECT_EQ(e["text"].asString(), "Zumbo");
        out.push_back(e["title"].asString());
    }
    return out;
}

TEST(ShareFlow, EachTierSharesItsOwnTextAndImageWithTheCampaignLink) {
    // The number in an image name follows from the two picks as avatar + 4 * shirt: avatar 3 with
    // shirt 1 gives 07, avatar 2 with shirt 0 gives 02. The scores 59999 and 60000 sit on both
    // sides of a tier's bound.
    const struct {
        const char* scene;
        int score, avatar, shirt;
        const char* text;
        const char* image;
    } cases[] = {
        {"ScoreScene", 100, 1, 1, "SONO UN BOL-LENTO… MA LA PROSSIMA VOLTA ANDRÀ MEGLIO!", "zumbo-bollento-05.png"},
        {"ScoreScene", 20000, 0, 0, "MI CHIAMANO PIE DE SODIOS… MA POSSO ANCORA MIGLIORARE!",
         "zumbo-fb-pie-di-sodio-00.png"},
        {"ScoreScene", 25000, 3, 1, "SONO UN VERO BOLLEADOR, LA FASCIA DEL CAPITANO È MIA!",
         "zumbo-fb-bolleador-07.png"},
        {"ScoreFinalScene", 59999, 1, 0, "MI CHIAMANO LAVORA SODIO: DEVO ALLENARMI ANCORA UN PO'!",
         "zumbo-fb-lavora-sodio-01.png"},
        {"ScoreFinalScene", 60000, 2, 1, "SONO EL FRESCO... BENE, MA POSSO FARE DI PIÙ", "zumbo-fb-el-fresco-06.png"},
        {"ScoreFinalScene", 75000, 2, 0, "SONO SUPER IDRA: MEGLIO DI ME, NON C’È NESSUNO!",
         "zumbo-fb-super-idra-02.png"},
    };
    GameHost game;
    game.step(2);
    // Sent once for all six cases. The host and its plug-in stay the same through the loop, so
    // losing the log-in on a change of screen would show as a missing share in a later case.
    social(game, R"({"cmd":"social","loggedIn":true})");
    // A reference to the game's own settings: the link and the image base are compared with what
    // the game holds, while the literal part of the check is the file name.
    const ShareSettings& settings = GameManager::getInstance()->getShareSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.score));
        testsupport::openScreen(game, c.scene, c.avatar, c.shirt, c.score);
        // Drops the events of opening the screen and of the previous case, so the counts below
        // belong to this tap.
        game.events();
        tapButton(game, kShareButton);
        const auto shares = testsupport::eventsOf(game.events(), "share");
        // ASSERT rather than EXPECT, because the checks that follow index shares[0].
        ASSERT_EQ(shares.size(), 1u) << "logged in: straight to the share dialog";
        EXPECT_EQ(shares[0]["kind"].asNumber(), 1);
        EXPECT_EQ(shares[0]["link"].asString(), settings.getCampaignLink());
        EXPECT_EQ(shares[0]["title"].asString(), "Zumbo Kervo");
        EXPECT_EQ(shares[0]["text"].asString(), c.text);
        EXPECT_EQ(shares[0]["image"].asString(), settings.getCampaignImageBase() + c.image);
        // The outcome is due one frame later. The share's events have already been taken from the
        // queue, so exactly one message must be found in what comes after.
        game.step(1);
        EXPECT_EQ(messages(game.events()), (std::vector<std::string>{kShared}));
    }
    // The built-in addresses keep the campaign's paths.
    EXPECT_TRUE(std::string(ShareSettings::defaultCampaignLink()).ends_with("/zumbo/"));
    // The closing slash matters: an image address is this base with the file name joined straight
    // on, as the expectation in the loop shows.
    EXPECT_TRUE(std::string(ShareSettings::defaultCampaignImageBase()).ends_with("/zumbo/kervo/"));
}

// No social command is sent here, so the test relies on a new host starting logged out.
TEST(ShareFlow, LoggedOutTheGameLogsInWithTheThreeReadPermissionsThenShares) {
    GameHost game;
    game.step(2);
    testsupport::openScreen(game, "ScoreFinalScene", 2, 0, 80000);
    game.events();
    tapButton(game, kShareButton);
    auto events = game.events();
    const auto logins = testsupport::eventsOf(events, "login");
    ASSERT_EQ(logins.size(), 1u);
    // Compared as dumped text, which fixes the order of the permissions as well as their names.
    EXPECT_EQ(logins[0]["permissions"].dump(), R"(["public_profile","user_friends","email"])");
    EXPECT_TRUE(testsupport::eventsOf(events, "share").empty()) << "no share before the log-in's result";
    // Time for both results: the log-in's, which starts the share, and then the share's, which
    // brings the message.
    game.step(2);
    events = game.events();
    const auto shares = testsupport::eventsOf(events, "share");
    ASSERT_EQ(shares.size(), 1u);
    // Score 80000 with avatar 2 and shirt 0 gives number 2 + 4 * 0 = 02. Comparing the end of the
    // address leaves the host part free.
    EXPECT_TRUE(shares[0]["image"].asString().ends_with("/zumbo/kervo/zumbo-fb-super-idra-02.png"));
    EXPECT_EQ(messages(events), (std::vector<std::string>{kShared}));
    // Logged in now: the next share goes straight to the dialog.
    tapButton(game, kShareButton);
    events = game.events();
    EXPECT_TRUE(testsupport::eventsOf(events, "login").empty());
    EXPECT_EQ(testsupport::eventsOf(events, "share").size(), 1u);
}

TEST(ShareFlow, AFailedLogInAFailedShareAndACancelledShareShowTheFailureMessage) {
    const struct {
        const char* what;
        const char* script;
        // Share requests expected: a failed log-in must stop before the dialog, so 0. The
        // cancelled case starts logged out and scripts no log-in failure, so it logs in first and
        // still reaches the dialog once.
        size_t shares;
    } cases[] = {
        {"a failed log-in", R"({"cmd":"social","loggedIn":false,"login":"fail"})", 0},
        {"a failed share", R"({"cmd":"social","loggedIn":true,"share":"fail"})", 1},
        {"a cancelled share", R"({"cmd":"social","loggedIn":false,"share":"cancel"})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so a case starts with its own screen and script.
        GameHost game;
        game.step(2);
        social(game, c.script);
        testsupport::openScreen(game, "ScoreScene", 0, 0, 21000);
        game.events();
        tapButton(game, kShareButton);
        // Long enough for the longest path, a log-in followed by a share. All events are then read
        // in one go, since a second read would miss what the first one took.
        game.step(3);
        const auto events = game.events();
        EXPECT_EQ(testsupport::eventsOf(events, "share").size(), c.shares);
        EXPECT_EQ(messages(events), (std::vector<std::string>{kFailed}));
        EXPECT_EQ(game.state()["scene"].asString(), "ScoreScene") << "the screen stays";
    }
}

TEST(ShareFlow, AScreenThatGoesAwayLeavesThePlugInWithoutAListenerAndALateResultIsIgnored) {
    GameHost game;
    game.step(2);
    // The reference stays good through the change of screen because this test installs no other
    // plug-in.
    eng::SocialPlugin& plugin = eng::SocialPlugin::shared();
    testsupport::openScreen(game, "ScoreScene", 0, 0, 21000);
    ASSERT_NE(plugin.getListener(), nullptr);
    tapButton(game, kShareButton);  // logged out: the log-in is under way
    tapButton(game, kBackButton);
    // The leaving screen is on show until the fade ends. The listener is checked after that, once
    // the menu is the running scene.
    game.step(testsupport::kBlackFadeFrames + 2);
    ASSERT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    EXPECT_EQ(plugin.getListener(), nullptr);
    game.events();
    // A result that arrives now reaches nobody.
    plugin.dialog({});
    // Gives the late result frames to be delivered in. The request may log a share event of its
    // own, so the check looks at message boxes alone.
    game.step(2);
    EXPECT_TRUE(testsupport::eventsOf(game.events(), "messagebox").empty());
}

// A leaving screen may clear the plug-in's listener just while it is still its own. If it cleared
// whatever it found, the share below would be asked for but its message would not appear.
TEST(ShareFlow, TheNextScoreScreensListenerOutlivesThePreviousScreen) {
    // The final screen is built while the first one is still on show: freeing the first must
    // not take the final screen's listener away.
    GameHost game;
    game.step(2);
    social(game, R"({"cmd":"social","loggedIn":true})");
    testsupport::openScreen(game, "ScoreScene", 0, 0, 21000);
    testsupport::openScreen(game, "ScoreFinalScene", 0, 0, 61000);
    // A listener that is set could still be the wrong one, so the test goes on to share and
    // expects the message.
    ASSERT_NE(eng::SocialPlugin::shared().getListener(), nullptr);
    game.events();
    tapButton(game, kShareButton);
    game.step(1);
    EXPECT_EQ(messages(game.events()), (std::vector<std::string>{kShared}));
}

// The order is the point: the screen opens first, the base changes next, and the share comes last.
// An address put together when the screen opened would still carry the old base. Score 0 with
// avatar 1 and shirt 0 gives the first tier's image 01.
TEST(ShareFlow, TheImageAddressIsMadeAtShareTimeFromTheSettings) {
    GameHost game;
    game.step(2);
    social(game, R"({"cmd":"social","loggedIn":true})");
    testsupport::openScreen(game, "ScoreScene", 1, 0, 0);
    ASSERT_TRUE(GameManager::getInstance()->getShareSettings().setCampaignImageBase("https://cdn.test/zumbo/kervo/"));
    game.events();
    tapButton(game, kShareButton);
    const auto shares = testsupport::eventsOf(game.events(), "share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["image"].asString(), "https://cdn.test/zumbo/kervo/zumbo-bollento-01.png");
}

// A plug-in whose log-in and share dialog stay open until the test answers them, as a player
// takes a while over a real dialog.
class HeldSocialPlugin : public eng::SocialPlugin {
public:
    // Uses the same main-thread poster and event log as the game, so results arrive on a game tick
    // and the recorded requests turn up in the host's events.
    HeldSocialPlugin() : SocialPlugin(mainThreadPoster(), eng::EventLog::shared()) {}
    void init() override {}
    bool isLoggedIn() const override { return loggedIn; }
    // The request is logged at once, but loggedIn turns true just when the answer is delivered, so
    // until then the game sees a player who is still logged out.
    void login(const std::vector<std::string>& permissions) override {
        recordLogin(permissions);
        held.emplace_back([this](eng::SocialListener& l) {
            loggedIn = true;
            l.onLogin(true, "logged in");
        });
    }
    // Logged when asked for, not when answered: the count of share events tells how many dialogs
    // the game opened, even while none has been answered.
    void dialog(const eng::ShareInfo& info) override {
        recordShare(info);
        held.emplace_back([](eng::SocialListener& l) { l.onSharedSuccess("shared"); });
    }
    /// Delivers the oldest open request's result at the next tick.
    void answer() {
        // Taking the front of an empty vector is undefined, hence the check. Going from the front
        // keeps the order of asking: a log-in is answered before the share it led to.
        ASSERT_FALSE(held.empty());
        deliver(held.front());
        held.erase(held.begin());
    }
    bool loggedIn = false;
    // Open requests, oldest first. Anything left after a test's answers is a request the game
    // should not have made.
    std::vector<std::function<void(eng::SocialListener&)>> held;
};

// Logged out, the first tap asks for the log-in and the second is ignored. The log-in's answer
// opens the dialog, a third tap is ignored, and the second answer brings the message: one login,
// one share, one message. Logged in, the first step falls away and login stays at 0.
TEST(ShareFlow, TapsWhileAShareIsUnderWayAreIgnored) {
    for (const bool loggedIn : {true, false})
        for (const int framesBetween : {0, 6}) {
            SCOPED_TRACE(std::string(loggedIn ? "logged in" : "logged out") + ", taps " +
                         std::to_string(framesBetween) + " frames apart");
            GameHost game;
            game.step(2);
            auto owned = std::make_unique<HeldSocialPlugin>();
            // The reference is taken before the pointer is moved into install, which takes over
            // ownership. It can be used as long as this plug-in stays the installed one.
            HeldSocialPlugin& plugin = *owned;
            plugin.loggedIn = loggedIn;
            // Must come before the screen opens, because the screen sets its listener on the
            // plug-in it finds then.
            eng::SocialPlugin::install(std::move(owned));
            testsupport::openScreen(game, "ScoreScene", 0, 0, 21000);
            game.events();
            tapButton(game, kShareButton);
            game.step(framesBetween);
            tapButton(game, kShareButton);
            if (!loggedIn) {
                plugin.answer();  // the log-in's result leads to the share dialog
                game.step(1);
                tapButton(game, kShareButton);
            }
            game.step(framesBetween);
            plugin.answer();
            game.step(2);
            const std::vector<eng::Json> events = game.events();
            EXPECT_EQ(testsupport::eventsOf(events, "login").size(), loggedIn ? 0u : 1u);
            EXPECT_EQ(testsupport::eventsOf(events, "share").size(), 1u);
            EXPECT_EQ(messages(events), (std::vector<std::string>{kShared}));
            // Two answers at most were given, so an extra request that slipped through a tap would
            // still be lying here.
            EXPECT_TRUE(plugin.held.empty());
            // Once the outcome is in, the next tap shares again.
            tapButton(game, kShareButton);
            // By now the plug-in is logged in for both kinds of case, so the tap leads to a share
            // without another log-in.
            EXPECT_EQ(testsupport::eventsOf(game.events(), "share").size(), 1u);
        }
}

// The desktop's plug-in in the game: the card is drawn from the screen without its buttons,
// and the message says where it went.
class DesktopShareInTheGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-game-cards-XXXXXX").string();
        // mkdtemp writes the final name over the six X in place, so it needs a writable string,
        // and the path is copied from it afterwards. A fatal failure here keeps the test's body
        // from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // With an error code remove_all does not throw, and a folder that a test has already
        // removed counts as nothing to do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Installs the desktop plug-in with the card drawn by a stand-in that notes whether the
    // screen's buttons were on show at that moment.
    void install(bool browserStarts) {
        // Starts from the system's tools and replaces three of them, so the remaining ones work as
        // on a desktop. The replacements capture the fixture and write their findings into its
        // members.
        eng::DesktopShareTools tools = eng::DesktopShareTools::system();
        tools.cardFolder = [this] { return folder.string(); };
        tools.drawCard = [this] {
            // Looked up while the card is being drawn, the one moment when the buttons have to be
            // hidden. The tests check that the card's file exists and not its content, so a few
            // bytes will do.
            buttonsDrawn = !game.visibleNodes("MenuItemImage", "buttons.png").empty();
            return std::vector<uint8_t>{'p', 'n', 'g'};
        };
        // Notes the address instead of starting a browser. The returned value tells the plug-in
        // whether the page opened and so decides which message follows.
        tools.openUrl = [this, browserStarts](const std::string& url) {
            opened.push_back(url);
            return browserStarts;
        };
        eng::SocialPlugin::install(std::make_unique<eng::DesktopSocialPlugin>(eng::SocialPlugin::mainThreadPoster(),
                                                                              eng::EventLog::shared(), tools));
    }
    GameHost game;
    std::filesystem::path folder;
    // Starts as true, so the check that the buttons were left out can pass just when the card was
    // really drawn.
    bool buttonsDrawn = true;
    std::vector<std::string> opened;
};

TEST_F(DesktopShareInTheGame, TheCardLeavesTheButtonsOutAndTheMessageSaysWhereItWasSaved) {
    game.step(2);
    install(true);
    testsupport::openScreen(game, "ScoreFinalScene", 2, 0, 80000);
    const size_t buttons = game.visibleNodes("MenuItemImage", "buttons.png").size();
    game.events();
    tapButton(game, kShareButton);  // logged out: the desktop's log-in, then the share
    // A second tap while the first one's share is under way. It must add neither a card nor a
    // page, as the count of opened pages confirms.
    tapButton(game, kShareButton);
    game.step(3);
    const std::vector<std::string> said = messages(game.events());
    EXPECT_FALSE(buttonsDrawn) << "the buttons are in the card";
    EXPECT_EQ(game.visibleNodes("MenuItemImage", "buttons.png").size(), buttons) << "and back on screen after";
    const std::string card = (folder / "pralvio-zumbo-fb-super-idra-02.png").string();
    EXPECT_TRUE(std::filesystem::exists(card));
    // The whole sentence is compared: the saved text, the card's full path, then the text about
    // the page.
    EXPECT_EQ(said, (std::vector<std::string>{std::string(ScoreSceneHandler::kCardSavedMessage) + card +
                                              ScoreSceneHandler::kCardPageMessage}));
    EXPECT_EQ(opened.size(), 1u) << "one share, one page";
    // The scripted plug-in's success message claims a post on the player's wall ("bacheca"). The
    // desktop just saves a card and opens a page, so that word must not appear.
    EXPECT_EQ(said[0].find("bacheca"), std::string::npos);
}

// Two failures in a row on one screen. First the browser does not start, but the card is already
// written, so the message gives its path. Then the folder is gone, so no card can be written and
// the message names the folder. The second tap also shows that a failed share leaves the button
// working.
TEST_F(DesktopShareInTheGame, AFailureSaysWhatFailedAndWhereTheCardIs) {
    game.step(2);
    install(false);
    testsupport::openScreen(game, "ScoreScene", 0, 0, 100);
    game.events();
    tapButton(game, kShareButton);
    game.step(3);
    const std::string card = (folder / "pralvio-zumbo-bollento-00.png").string();
    EXPECT_EQ(messages(game.events()),
              (std::vector<std::string>{std::string(ScoreSceneHandler::kPageNotOpenedMessage) + card}));
    // Without the folder no card at all.
    std::filesystem::remove_all(folder);
    tapButton(game, kShareButton);
    game.step(3);
    EXPECT_EQ(messages(game.events()),
              (std::vector<std::string>{std::string(ScoreSceneHandler::kCardNotSavedMessage) + folder.string()}));
}

}  // namespace
