#pragma once
// The desktop game's command line: the frame size, the asset folder, a screen to open at once
// with the career state to open it with, the game's settings file, fullscreen and mute, the
// physics debug view, a trace for scripted sessions, recording a replay and its seed, the
// software renderer and a frame rate report for measuring, and --help. Parsed here, in a
// library, so the tests cover every option without opening a window.

#include <string>
#include <utility>
#include <vector>

namespace desktop {

struct DesktopOptions {
    static constexpr int kDefaultFrameWidthPx = 1080, kDefaultFrameHeightPx = 1920;
    // The smallest frame in which the game's texts stay readable (its shorter and longer side),
    // and the largest side a renderer's texture may have.
    static constexpr int kMinFrameShortSidePx = 180, kMinFrameLongSidePx = 320;
    static constexpr int kMaxFrameSidePx = 8192;
    // A career earns well under a tenth of this: a larger --score is a typing slip.
    static constexpr int kMaxStartScore = 999999;

    int frameWidthPx = kDefaultFrameWidthPx, frameHeightPx = kDefaultFrameHeightPx;
    bool frameGiven = false;  // --frame: a run's own frame, whose window size is never kept
    std::string assets;
    std::string start;  // a scene layer's name, opened once the menu is up
    // The career state --start opens it with (the goto command's keys avatar, shirt, score).
    std::vector<std::pair<std::string, int>> startState;
    std::string settings;  // the game's settings file (share addresses); empty: the user's, if any
    bool fullscreen = false;
    bool mute = false;
    bool physicsDebug = false;
    bool trace = false;  // one line on stderr per change of what the player sees
    std::string record;  // the replay file the session is recorded into; empty for none
    // srand48's seed; without one the game takes it from the clock (and a replay writes it down).
    bool seedGiven = false;
    long seed = 0;
    bool software = false;   // SDL's software renderer even where a GPU renderer exists
    bool reportFps = false;  // frames shown per second on stderr, every second and at exit
    bool help = false;
};

/// Parses argv; false with a one-line message in error on bad input (help alone is not an
/// error). --start must name one of sceneNames, when that list is not empty.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error,
                         const std::vector<std::string>& sceneNames = {});

/// Whether SDL's video driver (its name) draws on no screen at all (SDL's off-screen and dummy
/// drivers) without the driver having been asked for by name (requested: SDL_VIDEODRIVER, or
/// null), as SDL picks one where neither X11 nor Wayland answers: the game would run unseen.
bool offScreenUnasked(const char* driver, const char* requested);

/// The text of --help: every option, one a line, and the scenes --start takes.
std::string desktopHelpText(const std::vector<std::string>& sceneNames = {});

}  // namespace desktop
