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
    static constexpr int kMaxFrameSidePx = 8192;

    int frameWidthPx = kDefaultFrameWidthPx, frameHeightPx = kDefaultFrameHeightPx;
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

/// Parses argv; false with a message in error on bad input (help alone is not an error).
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error);

/// The text of --help: every option, one a line.
std::string desktopHelpText();

}  // namespace desktop
