// The two story scenes through the headless host: the press conference's flashes and its
// white fade into the first score screen at 10.9 s, the match's celebration at 1.5 s and its
// single request for the final score screen at 6.5 s, with the player's own picture in each.

#include "support/GameHost.h"
#include "support/ScreenSession.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

// All four are seconds times 60: 10.9 * 60 = 654, 0.5 * 60 = 30, 1.5 * 60 = 90 and 6.5 * 60 = 390.
// The timeline lengths count from the scene's own first running frame, not from the goto.
constexpr int kPressFrames = 654;       // 10.9 s
constexpr int kWhiteFadeFrames = 30;    // 0.5 s
constexpr int kCelebrationFrames = 90;  // 1.5 s
constexpr int kMatchFrames = 390;       // 6.5 s

// Runs once with sound and once without, so the timing is shown not to hang on the effects being
// played.
TEST(PressConference, ChangesScreenExactly10_9sAfterItStartsRunningThroughWhiteInHalfASecond) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameHost game;
        game.step(2);
        // The last argument returns right after the goto. Waiting for the fade would step 62
        // frames and run past the first running frame, which is needed below.
        testsupport::openScreen(game, "PressConferenceScene", 1, 0, 21000, sound, false);
        // Drops the events of start-up and of the goto, so that before holds only what follows.
        game.events();
        testsupport::stepUntilRunning(game, 1);
        eng::Json st = game.state();
        EXPECT_EQ(st["handler"].asString(), "PressConferenceHandler");
        EXPECT_EQ(st["screenName"].asString(), "Conferenza Stampa");
        EXPECT_EQ(st["status"].asNumber(), 1) << "the scene never leaves Loading";

        // Stops at frame 653, one short of the change. With the single step after it, this pins
        // the request to frame 654: none earlier, exactly one on that frame.
        testsupport::stepUntilRunning(game, kPressFrames - 1);
        auto before = game.events();
        EXPECT_TRUE(testsupport::changesTo(before, "ScoreScene").empty());
        game.step(1);
        // The previous read emptied the log, so these are the events of one frame.
        auto at = game.events();
        const auto changes = testsupport::changesTo(at, "ScoreScene");
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0]["transition"].asString(), "fade");
        EXPECT_DOUBLE_EQ(changes[0]["duration"].asNumber(), 0.5);
        EXPECT_EQ(changes[0]["color"].dump(), "[255,255,255]");
        // Every effect is stopped as the scene leaves.
        bool stopped = false;
        for (const eng::Json& e : testsupport::eventsOf(at, "sfx")) stopped |= e["action"].asString() == "stopAll";
        EXPECT_TRUE(stopped);

        // The murmur and eight shutters with the sound on; nothing at all with it off.
        std::vector<std::string> played = testsupport::soundsPlayed(before);
        // One murmur and eight shutters make 9. The size is asserted first because the lines below
        // index into the list.
        if (sound) {
            ASSERT_EQ(played.size(), 9u);
            EXPECT_EQ(played[0], "sounds/conferenzaStampa.3gp");
            for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i], "sounds/flashFotocamera.3gp");
        } else {
            EXPECT_TRUE(played.empty());
        }

        // 30 / 2 + 1 = 16 frames is just past the middle of the fade, where the scenes swap. The
        // 15 after the check make 31, one more than the fade lasts, so the transition must be
        // over.
        game.step(kWhiteFadeFrames / 2 + 1);
        EXPECT_EQ(game.state()["scene"].asString(), "ScoreScene") << "the score screen comes in at half fade";
        game.step(kWhiteFadeFrames / 2);
        st = game.state();
        EXPECT_FALSE(st["transition"].asBool());
        EXPECT_EQ(st["handler"].asString(), "ScoreSceneHandler");
    }
}

TEST(PressConference, ATapOnceTheFirstFlashIsOverSkipsToWhereTheScenesEndGoes) {
    const struct {
        int tapAtFrame;  // of the scene's run; the first flash is over at 78 (1.3 s)
        bool skips;
    } cases[] = {{1, false}, {18, false}, {70, false}, {80, true}, {400, true}, {kPressFrames - 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapAtFrame);
        GameHost game;
        game.step(2);
        testsupport::openScreen(game, "PressConferenceScene", 1, 0, 21000, true, false);
        testsupport::stepUntilRunning(game, c.tapAtFrame);
        game.events();
        game.tap(240, 160);
        game.step(1);
        auto at = game.events();
        const auto changes = testsupport::changesTo(at, "ScoreScene");
        bool stopped = false;
        for (const eng::Json& e : testsupport::eventsOf(at, "sfx")) stopped |= e["action"].asString() == "stopAll";
        if (!c.skips) {
            EXPECT_TRUE(changes.empty());
            EXPECT_FALSE(stopped);
            EXPECT_EQ(game.state()["scene"].asString(), "PressConferenceScene");
            continue;
        }
        // The same way out as the scene's end: effects stopped, half a second of white.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_DOUBLE_EQ(changes[0]["duration"].asNumber(), 0.5);
        EXPECT_EQ(changes[0]["color"].dump(), "[255,255,255]");
        EXPECT_TRUE(stopped);
        // More taps, and the timeline's own end, ask for nothing more.
        for (int i = 0; i < 3; ++i) {
            game.tap(240, 160);
            game.step(1);
        }
        game.step(kPressFrames);
        EXPECT_TRUE(testsupport::changesTo(game.events(), "ScoreScene").empty());
        EXPECT_EQ(game.state()["handler"].asString(), "ScoreSceneHandler");
    }
}

// Steps one frame at a time and reads the events after each, which ties a shutter sound to the
// exact frame it was played on.
TEST(PressConference, TheFlashGoesOffEightTimesAtItsPlacesAndTheLastOneFillsTheScreen) {
    GameHost game;
    game.step(2);
    testsupport::openScreen(game, "PressConferenceScene", 0, 0, 0, true, false);
    game.events();
    // Shutter i sounds when flash i is fully up: 0.3 s after its start, flashes 1.3 s apart.
    std::vector<int> shutterFrames;
    std::vector<std::vector<double>> flashCentres;
    // The count is read back from the game on each pass instead of being added up here, so it
    // stays the scene's own time. The loop ends at frame 653, while the scene has not yet asked
    // for the next one.
    for (int frame = testsupport::runningFrames(game); frame < kPressFrames - 1;
         frame = testsupport::runningFrames(game)) {
        game.step(1);
        for (const std::string& path : testsupport::soundsPlayed(game.events()))
            if (path == "sounds/flashFotocamera.3gp") {
                shutterFrames.push_back(testsupport::runningFrames(game));
                // Read on the frame of the sound, when the flash must be fully opaque. One centre
                // is stored per visible flash, so the total of eight checked below expects one for
                // each shutter.
                for (const eng::Json& n : game.visibleNodes("Sprite", "pressconference/flash.png")) {
                    EXPECT_EQ(n["opacity"].asNumber(), 255);
                    const eng::Vec2 c = GameHost::centre(n);
                    flashCentres.push_back({c.x, c.y});
                }
            }
    }
    ASSERT_EQ(shutterFrames.size(), 8u);
    // 0.3 s is 18 frames and 1.3 s is 78, so the shutters fall on frames 18, 96, 174 and so on up
    // to 18 + 7 * 78 = 564.
    for (size_t i = 0; i < shutterFrames.size(); ++i) EXPECT_EQ(shutterFrames[i], 18 + int(i) * 78) << i;
    // On the 1080 x 1920 frame the view is x 150-330, y 0-320: P0 is (285, 160).
    const double places[8][2] = {{285, 160}, {223, 203}, {253, 193}, {273, 223},
                                 {285, 163}, {263, 206}, {233, 196}, {240, 160}};
    ASSERT_EQ(flashCentres.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(flashCentres[i][0], places[i][0], 0.01) << "flash " << i + 1;
        EXPECT_NEAR(flashCentres[i][1], places[i][1], 0.01) << "flash " << i + 1;
    }
    // This is frame 654. The change has been asked for, but the press conference stays on show
    // until the middle of the white fade, so its last flash can still be measured. The view is 330
    // - 150 = 180 wide.
    game.step(1);
    const auto flash = game.visibleNodes("Sprite", "pressconference/flash.png");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_GT(flash[0]["box"][2].asNumber(), 180) << "grown past the width of the view";
}

TEST(MatchScene, CelebratesAfter1_5sAndAsksForTheFinalScreenOnceAt6_5s) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameHost game;
        game.step(2);
        testsupport::openScreen(game, "MatchScene", 2, 1, 80000, sound, false);
        game.events();
        testsupport::stepUntilRunning(game, 1);
        eng::Json st = game.state();
        EXPECT_EQ(st["handler"].asString(), "MatchSceneHandler");
        EXPECT_EQ(st["screenName"].asString(), "Prima Partita da Capitano");
        EXPECT_EQ(st["status"].asNumber(), 1);
        // The three emitters are in the scene from its first frame; they just do not emit before
        // the celebration.
        EXPECT_EQ(game.visibleNodes("ParticleSystem").size(), 3u);

        // Nothing in the first 1.5 s: no particle, no sound.
        testsupport::stepUntilRunning(game, kCelebrationFrames - 1);
        st = game.state();
        EXPECT_EQ(st["emitting"].asNumber(), 0);
        EXPECT_EQ(st["particles"].asNumber(), 0);
        EXPECT_TRUE(testsupport::soundsPlayed(game.events()).empty());

        game.step(1);
        EXPECT_EQ(game.state()["emitting"].asNumber(), 3);
        const auto played = testsupport::soundsPlayed(game.events());
        const std::vector<std::string> cheer = {"sounds/stadium.3gp", "sounds/coriandoli.wav", "sounds/coriandoli.wav",
                                                "sounds/coriandoli.wav"};
        // The order counts as well: the stadium first, then one confetti sound for each emitter.
        // With the sound off the list is empty, although all three emitters have started.
        EXPECT_EQ(played, sound ? cheer : std::vector<std::string>{});
        // Half a second more, to give the emitters time to put particles in the air.
        game.step(30);
        EXPECT_GT(game.state()["particles"].asNumber(), 0) << "confetti in the air";

        // Frame 389, so that the request can be pinned to frame 390 as in the press conference
        // test.
        testsupport::stepUntilRunning(game, kMatchFrames - 1);
        EXPECT_TRUE(testsupport::changesTo(game.events(), "ScoreFinalScene").empty());
        game.step(1);
        const auto changes = testsupport::changesTo(game.events(), "ScoreFinalScene");
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_DOUBLE_EQ(changes[0]["duration"].asNumber(), 1.0);
        EXPECT_EQ(changes[0]["color"].dump(), "[0,0,0]");
        // Checked on the frame of the request itself: the confetti is gone as the fade starts, not
        // when the scene is replaced.
        EXPECT_TRUE(game.visibleNodes("ParticleSystem").empty()) << "the emitters are removed";
        EXPECT_EQ(game.state()["particles"].asNumber(), 0);

        game.step(testsupport::kBlackFadeFrames + 2);
        EXPECT_EQ(game.state()["scene"].asString(), "ScoreFinalScene");
        // Ten seconds on the final screen. The log was last emptied at the request, so a second
        // one during the fade or after it would show up here.
        game.step(600);
        EXPECT_TRUE(testsupport::changesTo(game.events(), "ScoreFinalScene").empty()) << "asked for once";
    }
}

// The eight shirt and avatar combinations on the four screens that show the player's picture.
TEST(PlayerPicture, EachShirtAndAvatarShowsItsOwnCellOnTheStoryScenesAndBothScoreScreens) {
    // The press sheets hold one shirt each, as 2 x 2 cells by avatar. The figure sheets hold both
    // shirts, as 4 x 2 cells: x is (shirt * 2 + avatar % 2) * 512 and y is avatar / 2 * 1024.
    // Shirt 1 with avatar 2 gives x 1024, y 1024, and its score picture is 1 * 4 + 2 = 06.
    struct Case {
        int shirt, avatar;
        std::vector<int> pressCell;   // of pressconference_blu/bianco.png
        std::vector<int> figureCell;  // of match/player.png and scorefinal/NN/avatar.png
        const char* scorePicture;     // of the first score screen, tier 1
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1024, 1024}, {0, 0, 512, 1024}, "score/01/00.png"},
        {0, 1, {1024, 0, 1024, 1024}, {512, 0, 512, 1024}, "score/01/01.png"},
        {0, 2, {0, 1024, 1024, 1024}, {0, 1024, 512, 1024}, "score/01/02.png"},
        {0, 3, {1024, 1024, 1024, 1024}, {512, 1024, 512, 1024}, "score/01/03.png"},
        {1, 0, {0, 0, 1024, 1024}, {1024, 0, 512, 1024}, "score/01/04.png"},
        {1, 1, {1024, 0, 1024, 1024}, {1536, 0, 512, 1024}, "score/01/05.png"},
        {1, 2, {0, 1024, 1024, 1024}, {1024, 1024, 512, 1024}, "score/01/06.png"},
        {1, 3, {1024, 1024, 1024, 1024}, {1536, 1024, 512, 1024}, "score/01/07.png"},
    };
    // One game serves all 8 * 4 = 32 openings, so a picture kept from the previous player would be
    // noticed.
    GameHost game;
    game.step(2);
    for (const Case& c : cases) {
        SCOPED_TRACE("shirt " + std::to_string(c.shirt) + ", avatar " + std::to_string(c.avatar));
        const std::string pressSheet =
            c.shirt == 0 ? "pressconference/pressconference_blu.png" : "pressconference/pressconference_bianco.png";
        // The scores pick the picture folder: 21000 gives score/01 and 61000 gives scorefinal/01.
        const struct {
            const char* scene;
            int score;
            std::string texture;
            std::vector<int> rect;  // empty: the whole picture
        } screens[] = {
            {"PressConferenceScene", 21000, pressSheet, c.pressCell},
            {"MatchScene", 21000, "match/player.png", c.figureCell},
            {"ScoreScene", 21000, c.scorePicture, {}},
            {"ScoreFinalScene", 61000, "scorefinal/01/avatar.png", c.figureCell},
        };
        for (const auto& screen : screens) {
            SCOPED_TRACE(screen.scene);
            // Waits for the fade to end, so that the screen before it, which may use the same
            // texture, adds no sprites to the search.
            testsupport::openScreen(game, screen.scene, c.avatar, c.shirt, screen.score);
            const auto pictures = game.visibleNodes("Sprite", screen.texture);
            ASSERT_EQ(pictures.size(), 1u);
            // The first score screen has a separate file for each player, so the texture name
            // alone settles which one is shown.
            if (!screen.rect.empty()) {
                EXPECT_EQ(testsupport::rectOf(pictures[0]), screen.rect);
            }
            // The other sheet of the press conference is not shown at all.
            if (screen.scene == std::string("PressConferenceScene")) {
                // The choice is the reverse of the one for pressSheet.
                EXPECT_TRUE(game.visibleNodes("Sprite", c.shirt == 0 ? "pressconference/pressconference_bianco.png"
                                                                     : "pressconference/pressconference_blu.png")
                                .empty());
            }
        }
    }
}

}  // namespace

namespace {

using testsupport::GameHost;

// The career from the press conference on, with the screens that are in the game: the press
// conference hands over to the first score screen, whose next goes on in the career; the match
// hands over to the final score screen, whose back returns to the menu.
TEST(CareerWalk, FromThePressConferenceAndFromTheMatchToTheMainMenu) {
    // rect is the button's cell in buttons.png. It returns after the first tap, and false lets the
    // caller's assertion end the walk when the button is not there.
    const auto tapButton = [](GameHost& game, const std::vector<int>& rect) {
        for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
            if (testsupport::rectOf(n) == rect) {
                game.tapNode(n);
                return true;
            }
        return false;
    };
    // Where next leads depends on the career table: without the dribbling game the player goes to
    // the menu instead.
    const std::string afterFirstScore =
        Career::isAvailable(CareerScreen::DribblingGame) ? "DribblingGameScene" : "MainMenuScene";
    GameHost game;
    game.step(2);
    testsupport::openScreen(game, "PressConferenceScene", 2, 1, 24000);
    // openScreen has already stepped 62 frames, part of them with the scene running, so these 684
    // end a little after the fade. The walk checks the order of the screens; the exact frames are
    // left to the tests above.
    game.step(kPressFrames + kWhiteFadeFrames);
    EXPECT_EQ(game.state()["scene"].asString(), "ScoreScene");
    EXPECT_EQ(game.state()["tier"].asNumber(), 1);
    ASSERT_TRUE(tapButton(game, {1460, 926, 150, 150}));
    game.step(testsupport::kBlackFadeFrames + 2);
    EXPECT_EQ(game.state()["scene"].asString(), afterFirstScore);

    // Opened by goto with its own score, so this half does not depend on where next led.
    testsupport::openScreen(game, "MatchScene", 2, 1, 76000);
    game.step(kMatchFrames + testsupport::kBlackFadeFrames);
    EXPECT_EQ(game.state()["scene"].asString(), "ScoreFinalScene");
    EXPECT_EQ(game.state()["tier"].asNumber(), 2);
    ASSERT_TRUE(tapButton(game, {1460, 744, 150, 150}));
    game.step(testsupport::kBlackFadeFrames + 2);
    EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
}

// Taps anywhere, at any moment, on the four screens: nothing breaks, and the game is always on a
// screen of the career (or on its way there).
TEST(RandomTaps, OnTheStoryScenesAndTheScoreScreensDoNoHarm) {
    // The screens the taps may lead to. One that is reached but not listed here fails the test.
    const std::set<std::string> known = {"PressConferenceScene", "ScoreScene",         "MatchScene",
                                         "ScoreFinalScene",      "MainMenuScene",      "PassGameScene",
                                         "CreditsScene",         "DribblingGameScene", "BounceGameScene"};
    // The fixed seed makes the taps the same on each run. erand48 advances this array, and it sits
    // outside the loop, so the four scenes get different taps.
    unsigned short seed[3] = {3, 14, 15};
    for (const char* scene : {"PressConferenceScene", "ScoreScene", "MatchScene", "ScoreFinalScene"}) {
        SCOPED_TRACE(scene);
        GameHost game;
        game.step(2);
        // Set before the screen opens, so that the answers to login and sharing are fixed by the
        // time the taps begin.
        game.send(*eng::Json::parse(R"({"cmd":"social","loggedIn":false,"login":"ok","share":"cancel"})"));
        // Does not wait for the fade, so the first taps land during the scene change.
        testsupport::openScreen(game, scene, 0, 1, 50000, true, false);
        for (int i = 0; i < 400; ++i) {
            // erand48 gives 0 up to but not including 1, so the taps stay within the view, x
            // 150-330 and y 0-320; two draws of 0.5 would hit its middle, (240, 160).
            const float x = float(150 + 180 * erand48(seed)), y = float(320 * erand48(seed));
            game.tap(x, y);
            // 1 to 4 frames between taps, so they fall at uneven moments of the timelines and
            // fades. The 400 taps span 400 to 1600 frames.
            game.step(1 + int(4 * erand48(seed)));
            const std::string on = game.state()["scene"].asString();
            EXPECT_TRUE(known.contains(on)) << on;
            // Ends this scene's taps after one failure instead of repeating it for the rest; the
            // next scene still gets its turn with a new game.
            if (!known.contains(on)) break;
        }
    }
}

}  // namespace
