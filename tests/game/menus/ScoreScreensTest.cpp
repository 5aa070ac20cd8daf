// The two score screens through the headless host: the tier of each career score, the
// picture and title it shows, the score label, the order of the analytics reports, and the
// buttons (the final screen has no next).

#include "support/GameHost.h"
#include "support/ScreenSession.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

// Opens the score screens directly with a chosen avatar, shirt and career score, then compares the
// state, the visible nodes and the events with tables. openScreen() takes the avatar before the
// shirt, and a screen opened on a running host takes the place of the one before. The buttons are
// known by their rectangle in the shared sheet, and tests pick them by index, so the order back,
// share, next must stay as it is.
const struct {
    const char* what;
    std::vector<int> rect;
} kButtons[] = {{"back", {1460, 744, 150, 150}}, {"share", {1360, 191, 440, 158}}, {"next", {1460, 926, 150, 150}}};

// The visible button of the score screen's menu showing rect, or null.
eng::Json button(GameHost& game, const std::vector<int>& rect) {
    // A missing button gives a null value and no failure, which lets a test also check that a
    // button is absent.
    for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
        if (testsupport::rectOf(n) == rect) return n;
    return eng::Json();
}

// Whether a node's box lies wholly in the view of the default 1080 x 1920 frame (x 150 to 330).
bool wholeInView(const eng::Json& node) {
    // The box holds left, bottom, width and height, so the right and top edges are sums.
    const eng::Json& b = node["box"];
    const double x = b[0].asNumber(), y = b[1].asNumber(), w = b[2].asNumber(), h = b[3].asNumber();
    return x >= 150 && x + w <= 330 && y >= 0 && y + h <= 320;
}

TEST(ScoreScreens, EachCareerScoreFallsIntoItsTierWithItsPictureAndSaysWhatTheNextTitleNeeds) {
    // The scores sit on both sides of each limit: 19999 is still tier 0 and 20000 is tier 1. The
    // line names the points missing to the next limit, so 16300 gives 20000 - 16300 = 3700. On the
    // final screen the limits are 60000 and 75000, so 60000 leaves 15000.
    const struct {
        const char* scene;
        int score, tier;
        const char* picture;
        const char* title;  // the final screen's ribbon, none on the first
        const char* next;   // the line under the picture, none at the top title
    } cases[] = {
        {"ScoreScene", 0, 0, "score/00/05.png", nullptr, "ancora 20000 punti per PIE DE SODIOS"},
        {"ScoreScene", 16300, 0, "score/00/05.png", nullptr, "ancora 3700 punti per PIE DE SODIOS"},
        {"ScoreScene", 19999, 0, "score/00/05.png", nullptr, "ancora 1 punti per PIE DE SODIOS"},
        {"ScoreScene", 20000, 1, "score/01/05.png", nullptr, "ancora 5000 punti per BOLLEADOR"},
        {"ScoreScene", 24999, 1, "score/01/05.png", nullptr, "ancora 1 punti per BOLLEADOR"},
        {"ScoreScene", 25000, 2, "score/02/05.png", nullptr, nullptr},
        {"ScoreScene", 100000, 2, "score/02/05.png", nullptr, nullptr},
        {"ScoreFinalScene", 59999, 0, "scorefinal/00/avatar.png", "scorefinal/00/text.png",
         "ancora 1 punti per EL FRESCO"},
        {"ScoreFinalScene", 60000, 1, "scorefinal/01/avatar.png", "scorefinal/01/text.png",
         "ancora 15000 punti per SUPER IDRA"},
        {"ScoreFinalScene", 74999, 1, "scorefinal/01/avatar.png", "scorefinal/01/text.png",
         "ancora 1 punti per SUPER IDRA"},
        {"ScoreFinalScene", 75000, 2, "scorefinal/02/avatar.png", "scorefinal/02/text.png", nullptr},
    };
    // One host serves all rows, so a picture or label left over from the previous screen would
    // show up in the counts.
    GameHost game;
    game.step(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.score));
        testsupport::openScreen(game, c.scene, 1, 1, c.score);
        const eng::Json st = game.state();
        EXPECT_EQ(st["tier"].asNumber(), c.tier);
        EXPECT_EQ(st["imagePath"].asString(), c.picture);
        EXPECT_EQ(game.visibleNodes("Sprite", c.picture).size(), 1u);
        // The first screen has no ribbon; its null title must not reach visibleNodes().
        if (c.title) {
            EXPECT_EQ(game.visibleNodes("Sprite", c.title).size(), 1u);
        }
        EXPECT_EQ(st["nextTitle"].asString(), c.next ? c.next : "");
        // The line and its shadow, each wholly on the screen; nothing that talks of points at the top.
        int lines = 0;
        // Other labels, such as the score, are skipped by their text. What is left must be the
        // line twice, once as its shadow, or nothing at the top tier.
        for (const eng::Json& n : game.visibleNodes("Label")) {
            if (n["text"].asString().find("punti per") == std::string::npos) continue;
            EXPECT_EQ(n["text"].asString(), c.next ? c.next : "");
            EXPECT_TRUE(wholeInView(n)) << n["text"].asString();
            ++lines;
        }
        EXPECT_EQ(lines, c.next ? 2 : 0);
        // Only this tier's pictures are on show.
        for (const char* other : {"/00/", "/01/", "/02/"}) {
            // The tier is the folder in the picture's path, so the folder of the row's own tier is
            // passed over and the other two must not appear in any visible sprite.
            if (std::string(c.picture).find(other) != std::string::npos) continue;
            for (const eng::Json& n : game.visibleNodes("Sprite")) {
                EXPECT_EQ(n["texture"].asString().find(other), std::string::npos) << n["texture"].asString();
            }
        }
    }
}

TEST(ScoreScreens, AvatarThreeInTheWhiteShirtShowsPictureSevenOrTheLastCellOfTheSheet) {
    GameHost game;
    game.step(2);
    // 22000 lies between 20000 and 25000, hence folder 01, and the picture number is the avatar
    // plus 4 for the second shirt: 3 + 4 = 7.
    testsupport::openScreen(game, "ScoreScene", 3, 1, 22000);
    EXPECT_EQ(game.visibleNodes("Sprite", "score/01/07.png").size(), 1u);
    testsupport::openScreen(game, "ScoreFinalScene", 3, 1, 62000);
    const auto cell = game.visibleNodes("Sprite", "scorefinal/01/avatar.png");
    ASSERT_EQ(cell.size(), 1u);
    // The final screen cuts its avatar from a sheet with a column of 512 for each avatar and a row
    // of 1024 for each shirt: 3 * 512 = 1536 across and 1 * 1024 down.
    EXPECT_EQ(testsupport::rectOf(cell[0]), (std::vector<int>{1536, 1024, 512, 1024}));
}

TEST(ScoreScreens, TheScoreEventComesBeforeTheScreenReportThenTheFanfare) {
    const struct {
        const char* scene;
        const char* category;
        const char* screenName;
    } cases[] = {{"ScoreScene", "Punteggio_2_giochi", "Punteggio Convocazione"},
                 {"ScoreFinalScene", "Punteggio_4_giochi", "Punteggio Capitano"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        GameHost game;
        game.step(2);
        // Drops the main menu's own reports, so exactly the two of the score screen remain below.
        game.events();
        testsupport::openScreen(game, c.scene, 0, 0, 7);
        const auto java = testsupport::eventsOf(game.events(), "java");
        ASSERT_EQ(java.size(), 2u);
        EXPECT_EQ(java[0]["method"].asString(), "onNativeTrackEvent");
        // The report carries the plain number "7", while the label on the screen pads it to
        // "00007".
        EXPECT_EQ(java[0]["args"].dump(), std::string("[\"") + c.category + "\",\"7\"]");
        EXPECT_EQ(java[1]["method"].asString(), "onNativeTrackCurrentScreen");
        EXPECT_EQ(java[1]["args"].dump(), std::string("[\"") + c.screenName + "\"]");
        const eng::Json st = game.state();
        EXPECT_EQ(st["screenName"].asString(), c.screenName);
        EXPECT_EQ(st["status"].asNumber(), 1);
        // The score label shows the career score with five digits.
        bool label = false;
        for (const eng::Json& n : game.visibleNodes("Label")) label |= n["text"].asString() == "00007";
        EXPECT_TRUE(label);
    }
}

TEST(ScoreScreens, TheFirstScreenHasBackShareAndNextTheFinalOneOnlyBackAndShare) {
    GameHost game;
    game.step(2);
    testsupport::openScreen(game, "ScoreScene", 0, 0, 30000);
    // The score has no part in which buttons show; both screens are opened with the same one, so
    // the difference lies in the screen alone.
    for (const auto& b : kButtons) EXPECT_FALSE(button(game, b.rect).isNull()) << b.what;
    testsupport::openScreen(game, "ScoreFinalScene", 0, 0, 30000);
    EXPECT_FALSE(button(game, kButtons[0].rect).isNull());
    EXPECT_FALSE(button(game, kButtons[1].rect).isNull());
    EXPECT_TRUE(button(game, kButtons[2].rect).isNull()) << "no next button on the final screen";
}

TEST(ScoreScreens, BackReturnsToTheMenuAndNextGoesOnInTheCareer) {
    const struct {
        const char* scene;
        // An index into kButtons: 0 is back and 2 is next.
        size_t button;
        std::string expected;
    } cases[] = {
        {"ScoreScene", 0, "MainMenuScene"},
        {"ScoreFinalScene", 0, "MainMenuScene"},
        {"ScoreScene", 2, Career::isAvailable(CareerScreen::DribblingGame) ? "DribblingGameScene" : "MainMenuScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ", " + kButtons[c.button].what);
        GameHost game;
        game.step(2);
        testsupport::openScreen(game, c.scene, 0, 0, 30000);
        // Emptied just before the taps, so that the first sound is the button's click and the
        // scene events are those the taps caused.
        game.events();
        const eng::Json b = button(game, kButtons[c.button].rect);
        ASSERT_FALSE(b.isNull());
        game.tapNode(b);
        // Tapped in the same place without a check that the button is still there; the single
        // scene event below shows that the first tap alone counted.
        game.tapNode(b);  // a second tap changes nothing more
        game.step(1);
        const auto events = game.events();
        EXPECT_EQ(testsupport::soundsPlayed(events).front(), "sounds/suonoTasto.3gp");
        EXPECT_EQ(testsupport::eventsOf(events, "scene").size(), 1u);
        // The new scene's name is read only once the fade is over, with two frames to spare.
        game.step(testsupport::kBlackFadeFrames + 2);
        EXPECT_EQ(game.state()["scene"].asString(), c.expected);
    }
}

}  // namespace

namespace {

TEST(ScoreScreens, TheBackKeyDoesWhatTheBackButtonDoesOnBothScreens) {
    for (const char* scene : {"ScoreScene", "ScoreFinalScene"}) {
        SCOPED_TRACE(scene);
        testsupport::GameHost game;
        game.step(2);
        testsupport::openScreen(game, scene, 1, 0, 30000);
        eng::Json key = eng::Json::object();
        key.set("cmd", "key");
        key.set("key", "back");
        // The reply's "acted" field tells whether the key did anything: true for the first press,
        // false for the second, sent while the change is pending.
        EXPECT_TRUE(game.send(key)["acted"].asBool());
        EXPECT_FALSE(game.send(key)["acted"].asBool()) << "once: the way back is already under way";
        // Covers the one-second fade of 60 frames and two more.
        game.step(62);
        EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    }
}

}  // namespace
