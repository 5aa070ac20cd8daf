#pragma once
// The desktop game's command line: the frame size, the asset folder, a screen to open at once,
// fullscreen and mute, the physics debug view, a trace for scripted sessions, and --help. Parsed here, in a library, so
// the tests cover every option without opening a window.

#include <string>

namespace desktop {

struct DesktopOptions {
    static constexpr int kDefaultFrameWidthPx = 1080, kDefaultFrameHeightPx = 1920;
    static constexpr int kMaxFrameSidePx = 8192;

    int frameWidthPx = kDefaultFrameWidthPx, frameHeightPx = kDefaultFrameHeightPx;
    std::string assets;
    std::string start;  // a scene layer's name, opened once the menu is up
    bool fullscreen = false;
    bool mute = false;
    bool physicsDebug = false;
    bool trace = false;  // one line on stderr per change of what the player sees
    bool help = false;
};

/// Parses argv; false with a message in error on bad input (help alone is not an error).
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error);

/// The text of --help: every option, one a line.
std::string desktopHelpText();

}  // namespace desktop
