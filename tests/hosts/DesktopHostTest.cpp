// The desktop host's rules without a window: its options and --help, the settings file (a
// damaged one gives the defaults and a warning), the letterbox and the mouse's frame pixel,
// the keys, the window's life (background and audio pause, repaint, pause on focus loss), and
// what a recorded session writes for the player's inputs.

#include "DesktopInput.h"
#include "DesktopOptions.h"
#include "DesktopRecording.h"
#include "DesktopSettings.h"

#include "automation/Replay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace desktop;

// Calls the desktop host's functions directly and compares what they return, so no test here opens
// a window. The option tests pass a command line through this helper, which puts a program name in
// front as in a real argv. The settings tests share a fixture that gives each test a temporary
// folder of its own. The key, letterbox and resize checks are plain input and output tables, while
// WindowLife and SessionRecorder remember earlier calls, so the order of calls in their tests is
// part of what is tested. The recording test goes full circle: it writes a session and reads it
// back through eng::Replay.
bool parse(std::vector<const char*> args, DesktopOptions& out, std::string& error) {
    // args is a copy, so the insertion leaves the caller's list as it was; the bad-input loop can
    // still print args[0] as the option afterwards.
    args.insert(args.begin(), "pralvio");
    return parseDesktopOptions(int(args.size()), args.data(), out, error);
}

TEST(DesktopOptionsTest, EveryOptionIsReadAndListedInTheHelp) {
    DesktopOptions o;
    std::string error;
    // Fatal on failure, because the field checks below would only add noise if the line as a whole
    // were refused.
    ASSERT_TRUE(parse({"--fullscreen", "--mute", "--frame", "1080x2400", "--start", "PassGameScene", "--assets",
                       "/tmp/a", "--physics-debug", "--trace", "--software", "--report-fps"},
                      o, error))
        << error;
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.physicsDebug);
    EXPECT_TRUE(o.trace);
    EXPECT_TRUE(o.software);
    EXPECT_TRUE(o.reportFps);
    EXPECT_EQ(o.frameWidthPx, 1080);
    EXPECT_EQ(o.frameHeightPx, 2400);
    EXPECT_EQ(o.start, "PassGameScene");
    EXPECT_EQ(o.assets, "/tmp/a");
    // The flag must stay off when the other options are given, since it is tested on its own
    // below.
    EXPECT_FALSE(o.help);
    const std::string help = desktopHelpText();
    for (const char* option : {"--fullscreen", "--mute", "--frame", "--start", "--assets", "--physics-debug", "--trace",
                               "--software", "--report-fps", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // A fresh object, so that nothing read from the long command line above can carry over. Asking
    // for help counts as a successful parse, not as an error.
    DesktopOptions h;
    EXPECT_TRUE(parse({"--help"}, h, error));
    EXPECT_TRUE(h.help);
}

TEST(DesktopOptionsTest, RecordTakesAFileAndSeedAWholeNumber) {
    DesktopOptions o;
    std::string error;
    // seedGiven is kept apart from the value, so a seed typed by the player can be told from the
    // default whatever number it is.
    EXPECT_FALSE(o.seedGiven);
    // The value -12 starts with a dash like an option, yet it has to be taken as the number that
    // belongs to --seed.
    ASSERT_TRUE(parse({"--record", "/tmp/session.jsonl", "--seed", "-12"}, o, error)) << error;
    EXPECT_EQ(o.record, "/tmp/session.jsonl");
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, -12);
    for (const char* option : {"--record", "--seed"}) EXPECT_NE(desktopHelpText().find(option), std::string::npos);
}

TEST(DesktopOptionsTest, BadInputIsRefusedWithAMessage) {
    // Each entry is one command line without the program name. The frame sizes sit just past the
    // limits: 180x320 and 320x180 are accepted in the next test, so 179x320, 180x319 and 320x179
    // each miss by one pixel, and 180x8193 is one over the largest side. "0x100" does have the
    // separator but a width of zero, and "1080x1920x" and "7x" start well but have characters left
    // over.
    const std::vector<std::vector<const char*>> bad = {{"--frame"},
                                                       {"--frame", "1080"},
                                                       {"--frame", "0x100"},
                                                       {"--frame", "1080x1920x"},
                                                       {"--frame", "9000x100"},
                                                       {"--frame", "-5x100"},
                                                       {"--start"},
                                                       {"--start", ""},
                                                       {"--assets"},
                                                       {"--record"},
                                                       {"--record", ""},
                                                       {"--seed"},
                                                       {"--seed", "7x"},
                                                       {"--bogus"},
                                                       {"PassGameScene"},
                                                       // A frame too small to read or too large to draw.
                                                       {"--frame", "10x10"},
                                                       {"--frame", "179x320"},
                                                       {"--frame", "180x319"},
                                                       {"--frame", "320x179"},
                                                       {"--frame", "180x8193"},
                                                       // A career's state out of its range.
                                                       {"--score", "-5"},
                                                       {"--score", "1000000"},
                                                       {"--score", "2147483647"},
                                                       {"--avatar", "4"},
                                                       {"--avatar", "-1"},
                                                       {"--shirt", "2"}};
    for (const auto& args : bad) {
        // New options and a new message for each case; a message left from the case before would
        // otherwise satisfy the check that error is not empty.
        DesktopOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(DesktopOptionsTest, TheEdgesOfEachRangeAreTakenAndOnlyFrameMarksTheFrameAsTheRunsOwn) {
    // The accepted side of the limits in the test above: for example score 999999 passes here and
    // 1000000 is refused there, avatar 3 passes and 4 is refused.
    const std::vector<std::vector<const char*>> good = {
        {"--frame", "180x320"}, {"--frame", "320x180"}, {"--frame", "8192x8192"}, {"--score", "0"},
        {"--score", "999999"},  {"--avatar", "3"},      {"--shirt", "0"}};
    for (const auto& args : good) {
        DesktopOptions o;
        std::string error;
        EXPECT_TRUE(parse(args, o, error)) << args[0] << " " << args[1] << ": " << error;
        // frameGiven must be true for the three --frame cases and false for the score, avatar and
        // shirt cases, so a size that was asked for can be told from the default one.
        EXPECT_EQ(o.frameGiven, std::string(args[0]) == "--frame");
    }
}

TEST(DesktopOptionsTest, StartTakesOnlyAKnownSceneAndTheHelpListsThem) {
    const std::vector<std::string> scenes = {"MainMenuScene", "PassGameScene", "CreditsScene"};
    DesktopOptions o;
    std::string error;
    // Built by hand instead of through parse(), because that helper does not pass on the list of
    // known scenes.
    std::vector<const char*> args = {"pralvio", "--start", "PassGameScene"};
    EXPECT_TRUE(parseDesktopOptions(int(args.size()), args.data(), o, error, scenes)) << error;
    // One letter short of PassGameScene: a near miss must be refused, and the message has to name
    // every valid scene so that the player can correct it.
    args = {"pralvio", "--start", "PasGameScene"};
    EXPECT_FALSE(parseDesktopOptions(int(args.size()), args.data(), o, error, scenes));
    for (const std::string& scene : scenes) {
        EXPECT_NE(error.find(scene), std::string::npos) << error;
        EXPECT_NE(desktopHelpText(scenes).find(scene), std::string::npos);
    }
}

TEST(DesktopOptionsTest, AnOffScreenDriverIsTakenOnlyWhenAskedForByName) {
    // driver is the video driver in use and requested the one asked for by name, null where there
    // is none. Asking for some driver is not enough: "offscreen" in use with "x11" requested is
    // still refused, and so is having no driver at all.
    const struct {
        const char* driver;
        const char* requested;
        bool refused;
    } cases[] = {
        {"x11", nullptr, false},    {"wayland", nullptr, false}, {"offscreen", nullptr, true},
        {"dummy", nullptr, true},   {"dummy", "dummy", false},   {"offscreen", "offscreen", false},
        {"offscreen", "x11", true}, {nullptr, nullptr, true},
    };
    // The failure message replaces null by a word, since streaming a null char pointer is
    // undefined behaviour.
    for (const auto& c : cases)
        EXPECT_EQ(offScreenUnasked(c.driver, c.requested), c.refused)
            << (c.driver ? c.driver : "none") << " asked " << (c.requested ? c.requested : "none");
}

// SetUp makes the folder but not the settings file, so a test that writes nothing sees a first
// run.
class DesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-settings-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and dir_ can
        // be taken from pattern only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/settings.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps \r and NUL bytes exactly as given. Opening truncates the file, so each
    // call replaces the earlier contents, and the temporary stream is closed at the end of the
    // statement, before a test loads the file.
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string dir_, path_;
};

TEST_F(DesktopSettingsTest, SavedSettingsComeBackAsTheyWere) {
    DesktopSettings s;
    // A negative position is legal and must survive the round trip; a window can stand left of the
    // main display's origin.
    s.windowX = -40;
    s.windowY = 25;
    s.windowWidthPx = 540;
    s.windowHeightPx = 960;
    s.fullscreen = true;
    s.sound = false;
    ASSERT_TRUE(saveDesktopSettings(path_, s));
    std::string warning;
    EXPECT_EQ(loadDesktopSettings(path_, warning), s);
    EXPECT_TRUE(warning.empty()) << warning;
}

// A missing file is the normal state before the first save, so it must not warn, unlike a file
// that is there but cannot be used.
TEST_F(DesktopSettingsTest, NoFileIsTheFirstRunDefaultsWithoutAWord) {
    std::string warning;
    EXPECT_EQ(loadDesktopSettings(path_, warning), DesktopSettings{});
    EXPECT_TRUE(warning.empty());
}

TEST_F(DesktopSettingsTest, ADamagedFileGivesTheDefaultsAndOneWarningNamingIt) {
    // One bad line spoils the whole file: no good value beside it is kept. The position of twenty
    // nines does not fit even a 64-bit integer. The string with NUL bytes gets its length, 7
    // characters and 3 NULs, because a constructor without it would stop at the first NUL.
    const std::string damaged[] = {
        "sound=2\n",
        "window-width=120\nwindow-height=90\n",  // unreadably small
        "window-x=10\n",                         // half a position
        "fullscreen\n",
        "window-width=abc\nwindow-height=960\n",
        "window-x=99999999999999999999\nwindow-y=0\n",
        std::string("sound=1\0\0\0", 10),
        std::string(5000, 'x'),
        "\xff\xfe garbage\n",
    };
    for (const std::string& bytes : damaged) {
        write(bytes);
        std::string warning;
        // Only the first 40 bytes go into a failure message, which keeps the 5000-byte case
        // readable.
        EXPECT_EQ(loadDesktopSettings(path_, warning), DesktopSettings{}) << bytes.substr(0, 40);
        EXPECT_NE(warning.find(path_), std::string::npos) << warning;
        EXPECT_NE(warning.find("defaults"), std::string::npos) << warning;
    }
    // A folder where the file should be is no file either.
    std::filesystem::remove(path_);
    // The damaged file had to go first, since a folder cannot be created at a name that a file
    // holds.
    std::filesystem::create_directory(path_);
    std::string warning;
    EXPECT_EQ(loadDesktopSettings(path_, warning), DesktopSettings{});
    EXPECT_FALSE(warning.empty());
}

// Whatever a stranger plants at the names beside the file, the save writes only the settings
// file itself, and leaves it a regular file.
TEST_F(DesktopSettingsTest, SavingNeverFollowsALinkBesideTheFileOrAtIt) {
    const std::string victim = dir_ + "/victim.txt", other = dir_ + "/other.txt";
    std::ofstream(victim) << "the victim's text\n";
    std::ofstream(other) << "another file\n";
    // Two traps: a link at the neighbouring name ending in ".new", and one at the settings path
    // itself. A save that wrote through either would change the text of victim.txt or other.txt.
    std::filesystem::create_symlink(victim, path_ + ".new");
    std::filesystem::create_symlink(other, path_);
    DesktopSettings s;
    s.sound = false;
    ASSERT_TRUE(saveDesktopSettings(path_, s));
    // This reader follows links, so it shows file contents but cannot tell whether path_ is still
    // a link; the symlink_status check below does that.
    auto text = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text(victim), "the victim's text\n");
    EXPECT_EQ(text(other), "another file\n");
    // symlink_status looks at the entry itself. Plain status would follow a link to other.txt and
    // report a regular file even if the link had never been replaced.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path_)));
    EXPECT_EQ(text(path_), formatDesktopSettings(s));
    // The four entries expected are victim.txt, other.txt, the planted ".new" link, which the save
    // must leave in place, and settings.txt.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 4) << "no temporary file is left behind";
}

TEST_F(DesktopSettingsTest, AFifoAtTheNameIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a loader that simply opened the path would hang this test.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    std::string warning;
    EXPECT_EQ(loadDesktopSettings(path_, warning), DesktopSettings{});
    EXPECT_NE(warning.find("not a file"), std::string::npos) << warning;
}

// A size the file allows (up to 16384 px a side) opens and is saved only as large as the display takes.
TEST(DesktopWindowFit, ASavedWindowLargerThanTheDisplayIsScaledDownKeepingItsShape) {
    // The smaller of the two ratios scales both sides. For 1080x1920 on a 1920x1040 area that is
    // 1040/1920, which gives 585x1040; for 4000x1000 it is 1920/4000, which gives 1920x480. The
    // minimum of 270x480 wins over the display, so a 200x300 area still gets a window larger than
    // itself. A size of 0x0 means that none is saved, and is also the answer when the area is
    // unknown.
    const struct {
        const char* what;
        int w, h;                // saved
        int displayW, displayH;  // usable area
        int fitW, fitH;
    } cases[] = {
        {"fits: kept", 540, 960, 1920, 1040, 540, 960},
        {"exactly the area: kept", 1920, 1040, 1920, 1040, 1920, 1040},
        {"the largest the file takes", 16384, 16384, 1920, 1040, 1040, 1040},
        {"too tall", 1080, 1920, 1920, 1040, 585, 1040},
        {"too wide", 4000, 1000, 1920, 1040, 1920, 480},
        {"a display smaller than the smallest window", 1080, 1920, 200, 300, 270, 480},
        {"no area known: fitted anew", 16384, 16384, 0, 0, 0, 0},
        {"no size saved", 0, 0, 1920, 1040, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopSettings s;
        s.windowX = 10;
        s.windowY = 20;
        s.windowWidthPx = c.w;
        s.windowHeightPx = c.h;
        const DesktopSettings fit = fitWindowToDisplay(s, c.displayW, c.displayH);
        EXPECT_EQ(fit.windowWidthPx, c.fitW);
        EXPECT_EQ(fit.windowHeightPx, c.fitH);
        // Fitting changes the size alone; the saved position passes through untouched.
        EXPECT_EQ(fit.windowX, s.windowX);
        EXPECT_EQ(fit.windowY, s.windowY);
    }
}

// The display SDL reports (the dummy driver's, where there is no screen) bounds what is saved.
TEST(DesktopWindowFit, TheDisplayTheWindowOpensOnBoundsTheSize) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    // SDL reads SDL_VIDEODRIVER when video starts, so the variable is set before this call. Its
    // last argument, 0, leaves a driver already chosen in the environment as it is.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    DesktopSettings s;
    s.windowWidthPx = s.windowHeightPx = DesktopSettings::kMaxWindowSidePx;
    // Has to run before the subsystem is shut down, because SDL can report displays only while
    // video is initialised.
    const DesktopSettings fit = fitWindowToItsDisplay(s);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // On a display smaller than the minimum window the minimum wins, so the bound is the larger of
    // the two.
    EXPECT_LE(fit.windowWidthPx, std::max(usable.w, DesktopSettings::kMinWindowWidthPx));
    EXPECT_LE(fit.windowHeightPx, std::max(usable.h, DesktopSettings::kMinWindowHeightPx));
    // Zero would pass both upper bounds, though it means that no size was found.
    EXPECT_GT(fit.windowWidthPx, 0);
}

TEST_F(DesktopSettingsTest, CommentsBlankLinesAndLaterKeysAreAccepted) {
    // The \r of a Windows line ending must not become part of the value, and the unknown key zoom
    // is skipped without a warning, so a file with keys this program does not know still loads.
    write("# a comment\n\nsound=0\r\nzoom=3\n");
    std::string warning;
    const DesktopSettings s = loadDesktopSettings(path_, warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_FALSE(s.sound);
}

TEST(DesktopInputTest, TheFrameIsLetterboxedAndTheMouseFindsItsFramePixel) {
    struct Case {
        int outW, outH;
        PixelRect box;
    };
    // On 1920x1080 the scale is 1080/1920, so the width is 607.5, cut to 607, and the left edge
    // (1920 - 607) / 2 = 656.5 is cut to 656. On 540x1200 the scale is 0.5 and the 240 spare rows
    // are split 120 above and 120 below.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},       // the frame's own shape
        {1920, 1080, {656, 0, 607, 1080}},  // maximised on a landscape screen: bars at the sides
        {540, 1200, {0, 120, 540, 960}},    // a tall window: bars above and below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterbox(c.outW, c.outH, 1080, 1920), c.box) << c.outW << "x" << c.outH;
        // Window and output sizes are equal here, so one point is one pixel. The tolerance of 2
        // covers the whole-pixel box: on 1920x1080 the centre maps to (960 - 656) * 1080 / 607,
        // about 540.9.
        const FramePoint centre =
            windowToFrame(float(c.outW) / 2, float(c.outH) / 2, c.outW, c.outH, c.outW, c.outH, 1080, 1920);
        EXPECT_NEAR(centre.x, 540, 2);
        EXPECT_NEAR(centre.y, 960, 2);
    }
    // A click in the left bar lies left of the frame; a high-DPI window has two pixels a point.
    EXPECT_LT(windowToFrame(100, 540, 1920, 1080, 1920, 1080, 1080, 1920).x, 0);
    // The window measures 540x960 points and the output 1080x1920 pixels, so the point (270, 480)
    // doubles to (540, 960). The frame fills the output exactly, hence the tight tolerance.
    const FramePoint hiDpi = windowToFrame(270, 480, 540, 960, 1080, 1920, 1080, 1920);
    EXPECT_NEAR(hiDpi.x, 540, 1e-3);
    EXPECT_NEAR(hiDpi.y, 960, 1e-3);
    // An output without area gives an empty box instead of a division by zero.
    EXPECT_EQ(letterbox(0, 0, 1080, 1920), PixelRect{});
}

TEST(DesktopInputTest, AResizedWindowStaysPortraitAndReadable) {
    struct Case {
        int w, h, wantW, wantH;
    };
    // Height decides when a window is wider than tall: 900 * 9 / 16 = 506.25, cut to 506. The
    // minimum is then applied to each side by itself, so the square 300x300 keeps its width and
    // only its height rises to 480.
    const Case cases[] = {
        {540, 960, 540, 960},   // portrait: kept
        {900, 921, 900, 921},   // still taller than wide: kept
        {1600, 900, 506, 900},  // dragged wide: the 9:16 width for its height
        {120, 90, 270, 480},    // too small: the minimum
        {300, 300, 300, 480},
    };
    for (const Case& c : cases) {
        const PixelRect r = portraitWindowSize(c.w, c.h, 270, 480);
        EXPECT_EQ(r.w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(DesktopInputTest, KeysMapToTheirActionsOnceEach) {
    struct Case {
        SDL_Keycode key;
        uint16_t mods;
        KeyAction action;
    };
    // Modifiers count: Q quits only with Ctrl, either one, M with Ctrl does nothing, and Shift
    // turns Tab round.
    const Case cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, KeyAction::Back},
        {SDLK_p, KMOD_NONE, KeyAction::Pause},
        {SDLK_m, KMOD_NONE, KeyAction::Sound},
        {SDLK_F11, KMOD_NONE, KeyAction::Fullscreen},
        {SDLK_q, KMOD_LCTRL, KeyAction::Quit},
        {SDLK_q, KMOD_RCTRL, KeyAction::Quit},
        {SDLK_q, KMOD_NONE, KeyAction::None},
        {SDLK_m, KMOD_LCTRL, KeyAction::None},
        {SDLK_SPACE, KMOD_NONE, KeyAction::None},
        {SDLK_TAB, KMOD_NONE, KeyAction::FocusNext},
        {SDLK_TAB, KMOD_LSHIFT, KeyAction::FocusPrevious},
        {SDLK_RETURN, KMOD_NONE, KeyAction::Activate},
        {SDLK_KP_ENTER, KMOD_NONE, KeyAction::Activate},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyAction(c.key, c.mods, false), c.action) << SDL_GetKeyName(c.key);
        // SDL keeps sending key-down events while a key is held. Without this rule a held F11 or M
        // would switch back and forth; Tab does not repeat either, unlike the arrows below.
        EXPECT_EQ(keyAction(c.key, c.mods, true), KeyAction::None) << "a held key repeats nothing";
    }
    // The arrows repeat while held, stepping through the buttons.
    for (auto [key, action] : {std::pair{SDLK_RIGHT, KeyAction::FocusNext},
                               {SDLK_DOWN, KeyAction::FocusNext},
                               {SDLK_LEFT, KeyAction::FocusPrevious},
                               {SDLK_UP, KeyAction::FocusPrevious}}) {
        EXPECT_EQ(keyAction(key, KMOD_NONE, false), action);
        EXPECT_EQ(keyAction(key, KMOD_NONE, true), action);
    }
}

TEST(DesktopInputTest, TheWindowsLifeDrivesBackgroundAudioRepaintAndPause) {
    // One object lives through the whole test, because each answer depends on the events before
    // it.
    WindowLife life;
    // Covered and uncovered: repainted, whatever the game's state.
    EXPECT_TRUE(life.onWindowEvent(SDL_WINDOWEVENT_EXPOSED).repaint);
    // Focus lost during play pauses it; the game keeps running (no background).
    auto r = life.onWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(r.pausePlay);
    EXPECT_FALSE(r.enterBackground);
    // Minimised: the background and the audio pause, once.
    r = life.onWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(r.enterBackground);
    EXPECT_TRUE(life.inBackground());
    // Minimising can bring several events. The window is already in the background, so HIDDEN must
    // not enter it again, nor may the later loss of focus ask for another pause.
    EXPECT_FALSE(life.onWindowEvent(SDL_WINDOWEVENT_HIDDEN).enterBackground);
    EXPECT_FALSE(life.onWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST).pausePlay);
    EXPECT_TRUE(life.onWindowEvent(SDL_WINDOWEVENT_EXPOSED).repaint) << "even in the background";
    // Restored: the foreground and the sound again, once, with a repaint.
    r = life.onWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(r.leaveBackground);
    EXPECT_TRUE(r.repaint);
    EXPECT_FALSE(life.inBackground());
    // RESTORED has already brought the game back, so the focus that follows must not resume it a
    // second time.
    EXPECT_FALSE(life.onWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED).leaveBackground);
}

TEST(DesktopRecordingTest, ThePlayersInputsBecomeProtocolCommandsAtTheirFrames) {
    using Phase = eng::EventDispatcher::TouchPhase;
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pralvio-desktop-" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    SessionRecorder rec;
    eng::Replay::Header header;
    header.build = eng::Replay::buildVersion();
    header.seed = 42;
    header.frameWidth = 720;
    header.frameHeight = 1280;
    std::string error;
    ASSERT_TRUE(rec.open(path, header, error)) << error;
    // A point no decimal of seven digits gives back: it must come back as the very same float.
    const eng::Vec2 odd{240.123456789f, 0.1f};
    rec.touch(Phase::Began, odd);
    // Inputs carry the number of frames finished so far: the first touch gets frame 0, the next
    // two frame 1, and everything after the second frameDone() frame 2.
    rec.frameDone();
    rec.touch(Phase::Moved, {241, 100});
    rec.touch(Phase::Ended, {241, 100});
    rec.frameDone();
    // Eight actions go in but six lines are expected: Fullscreen and Quit concern the window, not
    // the game, and leave no trace. Back, Pause and Sound become "key" commands, the other three
    // "focus" commands.
    for (KeyAction a : {KeyAction::Back, KeyAction::Pause, KeyAction::Sound, KeyAction::FocusNext,
                        KeyAction::FocusPrevious, KeyAction::Activate, KeyAction::Fullscreen, KeyAction::Quit})
        rec.key(a);
    rec.hover({200, 50});
    rec.lifecycle(true);
    rec.lifecycle(false);
    eng::Json share = eng::Json::object();
    share.set("cmd", "social");
    share.set("share", "fail");
    // A ready-made command is recorded as it stands, stamped with the current frame like the other
    // inputs.
    rec.command(share);
    // Frames without input count too: 1 + 1 + 3 gives the end frame 5, so a replay runs on past
    // the last input.
    for (int i = 0; i < 3; ++i) rec.frameDone();
    ASSERT_TRUE(rec.finish());

    const auto replay = eng::Replay::read(path, error);
    ASSERT_TRUE(replay.has_value()) << error;
    EXPECT_EQ(replay->header.seed, 42);
    EXPECT_EQ(replay->header.frameWidth, 720);
    EXPECT_EQ(replay->endFrame, 5);
    std::vector<std::string> got;
    // Frame and command are joined in one string, so a single comparison checks timing, order and
    // content.
    for (const auto& in : replay->inputs) got.push_back(std::to_string(in.frame) + " " + in.command.dump());
    const std::vector<std::string> want = {
        "0 {\"cmd\":\"touch\",\"phase\":\"began\",\"x\":240.1235,\"y\":0.1}",
        "1 {\"cmd\":\"touch\",\"phase\":\"moved\",\"x\":241,\"y\":100}",
        "1 {\"cmd\":\"touch\",\"phase\":\"ended\",\"x\":241,\"y\":100}",
        "2 {\"cmd\":\"key\",\"key\":\"back\"}",
        "2 {\"cmd\":\"key\",\"key\":\"pause\"}",
        "2 {\"cmd\":\"key\",\"key\":\"sound\"}",
        "2 {\"cmd\":\"focus\",\"move\":\"next\"}",
        "2 {\"cmd\":\"focus\",\"move\":\"previous\"}",
        "2 {\"cmd\":\"focus\",\"move\":\"activate\"}",
        "2 {\"cmd\":\"hover\",\"x\":200,\"y\":50}",
        "2 {\"cmd\":\"lifecycle\",\"to\":\"background\"}",
        "2 {\"cmd\":\"lifecycle\",\"to\":\"foreground\"}",
        "2 {\"cmd\":\"social\",\"share\":\"fail\"}",
    };
    EXPECT_EQ(got, want);
    // The comparison above does not stop the test, so this guards the access to the first input
    // below.
    ASSERT_FALSE(replay->inputs.empty());
    // The text compared above shows x rounded to 240.1235, which as a float differs from odd.x.
    // Reading the number itself proves that the file holds enough digits to give back the same
    // float.
    EXPECT_EQ(float(replay->inputs[0].command["x"].asNumber()), odd.x);
    EXPECT_EQ(float(replay->inputs[0].command["y"].asNumber()), odd.y);
    std::filesystem::remove(path);
}

}  // namespace
