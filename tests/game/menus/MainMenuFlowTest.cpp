// A player's first minutes, through the headless host: the menu opens on its start page,
// slides to the shirt and avatar pages, reports the career's choice when a new game starts,
// and the credits roll and come back by themselves, once.

#include "support/GameHost.h"

#include "director/Director.h"
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

// Drives the main menu and the credits as a player would, with a GameHost of its own for each run.
// A test steps a fixed number of frames, finds a button by its texture and its rectangle in that
// sheet, taps it, steps until the slide or fade is over and then reads the state or the events.
// Reading events() also empties the list, so a call whose result is dropped marks the start of
// what a later check counts. Frame counts assume 60 frames to a second.
constexpr int kFadeFrames = 60;   // the 1-second scene change
constexpr int kSlideFrames = 61;  // one page slide and a frame to settle

// On the default 1080 x 1920 frame the view shows x 150 to 330 of the design area.
bool onScreen(const eng::Json& node) {
    // Judged by the centre alone, in design units, so a node that straddles the edge counts as on
    // screen while its middle is inside.
    const float x = GameHost::centre(node).x;
    return x > 150 && x < 330;
}

// The visible node on screen showing rect of texture.
eng::Json find(GameHost& game, const std::string& texture, std::initializer_list<int> rect) {
    // The rectangle tells the buttons of one sheet apart. Pages of the strip that are out of view
    // also hold visible nodes, so the place on screen is checked as well.
    const std::vector<int> want(rect);
    for (auto& n : game.visibleNodes("MenuItemImage", texture)) {
        std::vector<int> got;
        for (auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
        if (got == want && onScreen(n)) return n;
    }
    // Records a failure without ending the test and hands back a null value. Because of this, a
    // bare call to find() serves as a check that the item is there.
    ADD_FAILURE() << "no item of " << texture << " with that rect on screen";
    return eng::Json();
}

// The rectangles of the "buttons.png" items visible on screen.
std::set<std::vector<int>> buttonsOnScreen(GameHost& game) {
    // A set, so two items that show the same rectangle count once and the order of the nodes does
    // not matter.
    std::set<std::vector<int>> out;
    for (auto& n : game.visibleNodes("MenuItemImage", "buttons.png")) {
        if (!onScreen(n)) continue;
        std::vector<int> got;
        for (const auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
        out.insert(got);
    }
    return out;
}

std::vector<eng::Json> javaCalls(const std::vector<eng::Json>& events, const std::string& method) {
    std::vector<eng::Json> out;
    for (auto& e : events)
        if (e["type"].asString() == "java" && e["method"].asString() == method) out.push_back(e);
    return out;
}

// Counts the changes to one scene and at the same time checks that each of them is a one-second
// fade through black.
int sceneChangesTo(const std::vector<eng::Json>& events, const std::string& to) {
    int n = 0;
    for (auto& e : events)
        if (e["type"].asString() == "scene" && e["action"].asString() == "replace" && e["to"].asString() == to) {
            EXPECT_EQ(e["transition"].asString(), "fade");
            EXPECT_EQ(e["duration"].asNumber(), 1);
            EXPECT_EQ(e["color"].dump(), "[0,0,0]");
            ++n;
        }
    return n;
}

TEST(MainMenuFlow, OpensOnTheStartPageWithItsMusicAndScreenReport) {
    GameHost game;
    game.step(2);
    eng::Json st = game.state();
    EXPECT_EQ(st["scene"].asString(), "MainMenuScene");
    EXPECT_EQ(st["handler"].asString(), "MainMenuHandler");
    EXPECT_EQ(st["screenName"].asString(), "Main Menu");
    // Read once into a variable, since both the screen report and the music are looked up in it
    // and a second call would no longer return them.
    auto events = game.events();
    auto screens = javaCalls(events, "onNativeTrackCurrentScreen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["args"][0].asString(), "Main Menu");
    bool music = false;
    for (auto& e : events)
        music |= e["type"].asString() == "music" && e["action"].asString() == "play" &&
                 e["path"].asString() == "sounds/bgmenu.mp3";
    EXPECT_TRUE(music);
    // Start (next) and credits (back) are on screen; the shirt page waits to the right.
    find(game, "buttons.png", {2, 191, 440, 158});
    find(game, "buttons.png", {456, 191, 440, 158});
}

// Reads the cache of the Director singleton directly, which works because the host runs the game
// inside the test process. The expected lists are compared in order, which here is alphabetical.
std::vector<std::string> cachedImages() {
    return eng::Director::getInstance()->getTextureCache().paths();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MainMenuFlow, TheFirstFrameLoadsOnlyTheStartPagesArtAndTheOtherPagesFollow) {
    GameHost game;
    // After one frame just the button sheet and the start page's background are loaded; two frames
    // later the art of the shirt and avatar pages has joined them.
    game.step(1);
    EXPECT_EQ(cachedImages(), (std::vector<std::string>{"buttons.png", "mainmenu/04-Home_menu_1665.jpg"}));
    game.step(2);
    EXPECT_EQ(cachedImages(),
              (std::vector<std::string>{"buttons.png", "mainmenu/04-Home_menu_1665.jpg",
                                        "mainmenu/05-Maglie_sfondo_1656.jpg", "mainmenu/06-Avatar_sfondo_1656.jpg",
                                        "mainmenu/player_selection.png", "mainmenu/t_shirt_selection.png"}));
}

TEST(MainMenuFlow, EveryPageLooksTheSameWhetherTheStartIsTappedOnTheFirstFrameOrLater) {
    // A folder of this run's own: test trees run side by side on one machine.
    char pattern[] = "/tmp/pralvio-menu-pages-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // Index 0 holds the pictures of the run that taps after 1 frame, index 1 those of the run that
    // waits 10, in the same order, so equal places can be compared.
    std::vector<std::string> shots[2];
    for (const int waitFrames : {1, 10}) {
        SCOPED_TRACE("start tapped after " + std::to_string(waitFrames) + " frames");
        GameHost game;
        // Both runs write to the same file names, so the bytes are read back right after each
        // screenshot, before the second run overwrites them.
        auto shot = [&](const std::string& name) {
            const std::filesystem::path path = dir / name;
            eng::Json c = eng::Json::object();
            c.set("cmd", "screenshot");
            c.set("path", path.string());
            game.send(c);
            shots[waitFrames == 1 ? 0 : 1].push_back(fileBytes(path));
        };
        game.step(waitFrames);
        shot("start.png");
        game.tapNode(find(game, "buttons.png", {2, 191, 440, 158}));
        // The slide is cut in two to catch a picture on the way: 30 frames here and 61 - 30 = 31
        // after it make up one whole slide.
        game.step(30);
        shot("sliding.png");
        game.step(kSlideFrames - 30);
        shot("shirt.png");
        game.tapNode(find(game, "mainmenu/t_shirt_selection.png", {512, 0, 512, 512}));
        // One frame lets the next button appear; it is hidden until a shirt is chosen.
        game.step(1);
        game.tapNode(find(game, "buttons.png", {2, 567, 440, 158}));
        game.step(kSlideFrames);
        shot("avatar.png");
    }
    ASSERT_EQ(shots[0].size(), 4u);
    // Compared inside EXPECT_TRUE so that a mismatch prints the picture's index and not the raw
    // bytes of two images.
    for (size_t i = 0; i < shots[0].size(); ++i) EXPECT_TRUE(shots[0][i] == shots[1][i]) << "picture " << i;
    // With an error code remove_all reports trouble through it instead of throwing, so a failed
    // clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(MainMenuFlow, ShirtAvatarAndNewGameReportTheChoice) {
    // The numbers pick the cells to tap as well as the expected text. Shirt 1 and avatar 3 tap the
    // shirt cell at x 512 and the player cell at x 256 * 3 = 768, y 512, and report
    // "character_3__tshirt_1".
    const struct {
        int shirt, avatar;
        const char* action;
    } cases[] = {{1, 3, "character_3__tshirt_1"}, {0, 0, "character_0__tshirt_0"}};
    for (auto& c : cases) {
        GameHost game;
        game.step(2);
        game.tapNode(find(game, "buttons.png", {2, 191, 440, 158}));
        game.step(kSlideFrames);
        game.tapNode(find(game, "mainmenu/t_shirt_selection.png", {512 * c.shirt, 0, 512, 512}));
        game.step(1);
        game.tapNode(find(game, "buttons.png", {2, 567, 440, 158}));
        game.step(kSlideFrames);
        game.tapNode(find(game, "mainmenu/player_selection.png", {256 * c.avatar, 512 * c.shirt, 256, 500}));
        game.step(1);
        // Drops the events of the way here, so that only what the new-game taps cause is counted.
        game.events();
        // The avatar page's button has the same rectangle as the next button of the shirt page;
        // find() tells them apart by which one is on screen now.
        eng::Json newGame = find(game, "buttons.png", {2, 567, 440, 158});
        game.tapNode(newGame);
        game.tapNode(newGame);  // a second tap starts nothing more
        game.step(2);
        auto events = javaCalls(game.events(), "onNativeTrackEvent");
        ASSERT_EQ(events.size(), 1u) << c.action;
        EXPECT_EQ(events[0]["args"].dump(), std::string("[\"new_game\",\"") + c.action + "\"]");
        eng::Json st = game.state();
        EXPECT_EQ(st["shirt"].asNumber(), c.shirt);
        EXPECT_EQ(st["avatar"].asNumber(), c.avatar);
        EXPECT_EQ(st["score"].asNumber(), 0);
        EXPECT_EQ(st["lives"].asNumber(), 3);
    }
}

TEST(MainMenuFlow, ATapDuringASlideOnlyClicks) {
    GameHost game;
    game.step(2);
    eng::Json next = find(game, "buttons.png", {2, 191, 440, 158});
    game.tapNode(next);
    game.step(10);
    // Uses the node found before the slide, so the tap lands where the button stood then, 10
    // frames into a slide of 61.
    game.tapNode(next);  // the button is still under the finger while the strip moves
    game.step(kSlideFrames);
    // One page slid: the shirts are on screen, not the avatars.
    find(game, "mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
    int clicks = 0;
    for (auto& e : game.events())
        clicks += e["type"].asString() == "sfx" && e["path"].asString() == "sounds/suonoTasto.3gp";
    // A lower bound: the events since the start are counted, the first tap's click among them.
    EXPECT_GE(clicks, 1);
}

TEST(MainMenuFlow, TheShirtPageHidesItsNextButtonUntilAShirtIsTapped) {
    GameHost game;
    game.step(2);
    game.tapNode(find(game, "buttons.png", {2, 191, 440, 158}));
    game.step(kSlideFrames);
    const std::vector<int> next{2, 567, 440, 158};
    const std::set<std::vector<int>> before = buttonsOnScreen(game);
    // Without this check an empty set would make the missing next button below prove nothing.
    ASSERT_FALSE(before.empty()) << "the shirt page shows its other buttons";
    EXPECT_FALSE(before.contains(next)) << "next shows before a choice";
    game.tapNode(find(game, "mainmenu/t_shirt_selection.png", {512, 0, 512, 512}));
    game.step(1);
    EXPECT_TRUE(buttonsOnScreen(game).contains(next)) << "next shows once a shirt is tapped";
}

TEST(MainMenuFlow, CreditsRollAndReturnToTheMenuOnceByThemselves) {
    GameHost game;
    game.step(2);
    game.tapNode(find(game, "buttons.png", {456, 191, 440, 158}));
    // One frame for the change to begin and 60 for the whole fade.
    game.step(1 + kFadeFrames);
    eng::Json st = game.state();
    EXPECT_EQ(st["scene"].asString(), "CreditsScene");
    EXPECT_EQ(st["handler"].asString(), "CreditsSceneHandler");
    EXPECT_EQ(sceneChangesTo(game.events(), "MainMenuScene"), 0);
    // The roll starts when the credits come on screen, half-way through the fade, and lasts 20 s.
    game.step(20 * 60 - kFadeFrames / 2 - 2);
    EXPECT_EQ(sceneChangesTo(game.events(), "MainMenuScene"), 0);
    // The step before was 1200 - 30 - 2 = 1168 frames, which stops 2 short of the roll's end;
    // these 4 carry it 2 past, so the change must fall inside this narrow window.
    game.step(4);
    EXPECT_EQ(sceneChangesTo(game.events(), "MainMenuScene"), 1);
    game.step(kFadeFrames + 1);
    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
    // Another 30 seconds, longer than a whole roll, would bring out a second return.
    game.step(30 * 60);
    EXPECT_EQ(sceneChangesTo(game.events(), "MainMenuScene"), 0);
    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
}

TEST(MainMenuFlow, TheCreditsBackButtonAndTheRollsEndReturnOnlyOnce) {
    GameHost game;
    game.step(2);
    game.tapNode(find(game, "buttons.png", {456, 191, 440, 158}));
    game.step(1 + kFadeFrames);
    // The back button stands at the bottom middle of the view.
    auto back = game.visibleNodes("MenuItemImage", "buttons.png");
    ASSERT_EQ(back.size(), 1u);
    game.tapNode(back[0]);
    // The 25 seconds reach beyond the 20 of the roll, so its end would come after the button has
    // already gone back; the count must still be 1.
    game.step(25 * 60);
    EXPECT_EQ(sceneChangesTo(game.events(), "MainMenuScene"), 1);
}

}  // namespace

namespace {

eng::Json touchCommand(const char* phase, float x, float y) {
    eng::Json c = GameHost::command("touch");
    c.set("phase", phase);
    c.set("x", x);
    c.set("y", y);
    return c;
}

// The shirt page's place in the strip is right of the view: a touch there must not press the
// button it holds.
TEST(MainMenuFlow, ATouchOutsideTheViewIsRefusedAndTheStartPageStays) {
    GameHost game;
    game.step(2);
    game.events();
    // The view ends at x 330, so 431.5 lies to the right of it.
    const eng::Json reply = game.request(touchCommand("began", 431.5f, 33.1f));
    // The default of true makes a reply without an "ok" field fail the check.
    EXPECT_FALSE(reply["ok"].asBool(true));
    EXPECT_NE(reply["error"].asString().find("outside"), std::string::npos) << reply.dump();
    // The end of a touch is accepted even out here, unlike its beginning.
    EXPECT_TRUE(game.request(touchCommand("ended", 431.5f, 33.1f))["ok"].asBool());
    game.step(kSlideFrames);
    find(game, "buttons.png", {2, 191, 440, 158});  // still on screen
    // A pressed button plays a click, so the absence of sound effects shows that none was hit.
    for (auto& e : game.events()) EXPECT_NE(e["type"].asString(), "sfx") << e.dump();
}

// Whatever the frame's shape, the game picture is 9:16: both buttons of the start page lie
// wholly inside the view, as on 1080 x 1920, and work.
TEST(MainMenuFlow, EveryFrameShapeShowsTheWholeStartPage) {
    const std::pair<int, int> frames[] = {{1080, 1920}, {1080, 2400}, {1440, 3200}, {1920, 1080}, {1536, 2048}};
    for (auto [w, h] : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << w << "x" << h);
        GameHost game(1, w, h);
        game.step(2);
        // Holds left, bottom, width and height in design units. The expected 180 by 320 is 9:16
        // for each frame, be it taller, wider or turned on its side.
        const eng::Json view = game.state()["view"];
        ASSERT_EQ(view.size(), 4u);
        const double left = view[0].asNumber(), bottom = view[1].asNumber();
        const double right = left + view[2].asNumber(), top = bottom + view[3].asNumber();
        EXPECT_NEAR(left, 150, 1e-3);
        EXPECT_NEAR(right, 330, 1e-3);
        EXPECT_NEAR(bottom, 0, 1e-3);
        EXPECT_NEAR(top, 320, 1e-3);
        for (auto rect : {std::vector<int>{2, 191, 440, 158}, std::vector<int>{456, 191, 440, 158}}) {
            int inside = 0;
            for (auto& n : game.visibleNodes("MenuItemImage", "buttons.png")) {
                std::vector<int> got;
                for (const auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
                const eng::Json& b = n["box"];
                // Adds 1 for a button with this rectangle whose whole box lies in the view, a
                // stricter test than onScreen(), which looks at the centre only.
                inside += got == rect && b[0].asNumber() >= left && b[0].asNumber() + b[2].asNumber() <= right &&
                          b[1].asNumber() >= bottom && b[1].asNumber() + b[3].asNumber() <= top;
            }
            EXPECT_EQ(inside, 1) << "button " << rect[0] << "," << rect[1];
        }
        game.tapNode(find(game, "buttons.png", {2, 191, 440, 158}));
        game.step(kSlideFrames);
        find(game, "mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
    }
}

}  // namespace
