/*
 * Turns the command line into a DesktopOptions and writes the help text, without opening a window.
 * parseDesktopOptions walks the arguments once from left to right, filling the caller's struct as
 * it goes, and stops at the first bad one with a message, so after a false return the struct still
 * holds the options read before it. The frame and score limits come from constants of
 * DesktopOptions, which the checks and the error messages share. offScreenUnasked and
 * desktopHelpText stand apart from the parse, and nothing here keeps state between calls.
 */
#include "DesktopOptions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace desktop {

namespace {

// Two strtol calls read the text: the first must stop on the x, the second at the end of the
// string, so "1080x1920" passes and "1080x1920px" does not. w and h are written only on success,
// which leaves the caller's frame as it was after a bad value.
bool parseFrame(const char* text, int& w, int& h) {
    char* end = nullptr;
    const long a = std::strtol(text, &end, 10);
    // For "x1920" strtol reads no digit and leaves end at the start, already on an x; without the
    // first test that would count as a width of 0.
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long b = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    // The limits apply to the shorter and the longer side, not to width and height, so 1920x1080
    // is accepted like 1080x1920, while 300x300 fails because its longer side is under 320. The
    // values are compared as long, before they are narrowed to int, so a number too large for int
    // is refused instead of wrapping.
    const long shorter = std::min(a, b), longer = std::max(a, b);
    if (shorter < DesktopOptions::kMinFrameShortSidePx || longer < DesktopOptions::kMinFrameLongSidePx ||
        longer > DesktopOptions::kMaxFrameSidePx)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

// The separator goes in front of a name once out has text, so A and B give "A, B" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

// A repeated option overwrites its earlier value, except for --avatar, --shirt and --score, which
// add another entry to startState.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions& out, std::string& error,
                         const std::vector<std::string>& sceneNames) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // This only looks at the next argument; a branch that uses it must step i past it, or the
        // value would be read again as an option. It is null when the option is the last argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still makes the call
            // fail.
            out.help = true;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--mute") {
            out.mute = true;
        } else if (arg == "--physics-debug") {
            out.physicsDebug = true;
        } else if (arg == "--trace") {
            out.trace = true;
        } else if (arg == "--software") {
            out.software = true;
        } else if (arg == "--report-fps") {
            out.reportFps = true;
        } else if (arg == "--frame") {
            if (!value || !parseFrame(value, out.frameWidthPx, out.frameHeightPx)) {
                error = "--frame needs WIDTHxHEIGHT in pixels, for example 1080x1920, at least " +
                        std::to_string(DesktopOptions::kMinFrameShortSidePx) + "x" +
                        std::to_string(DesktopOptions::kMinFrameLongSidePx) + " and at most " +
                        std::to_string(DesktopOptions::kMaxFrameSidePx) + " a side";
                return false;
            }
            out.frameGiven = true;
            ++i;
        } else if (arg == "--assets" || arg == "--start") {
            if (!value || !*value) {
                error = arg + (arg == "--assets" ? " needs a folder" : " needs a scene, for example PassGameScene");
                return false;
            }
            // An empty list means that the caller gave no names to check against, and any scene is
            // then taken as it is. Otherwise the match is exact, upper and lower case included.
            if (arg == "--start" && !sceneNames.empty() &&
                std::find(sceneNames.begin(), sceneNames.end(), value) == sceneNames.end()) {
                error = std::string("--start: no scene ") + value + "; the scenes are " + joined(sceneNames);
                return false;
            }
            (arg == "--assets" ? out.assets : out.start) = value;
            ++i;
        } else if (arg == "--avatar" || arg == "--shirt" || arg == "--score") {
            // The highest value allowed depends on the option: 3 for the avatar, 1 for the shirt,
            // 999999 for the score. The same number ends the error message.
            const long high = arg == "--avatar" ? 3 : arg == "--shirt" ? 1 : DesktopOptions::kMaxStartScore;
            char* end = nullptr;
            const long v = value ? std::strtol(value, &end, 10) : 0;
            // The null test on value comes first, as end is set only when strtol has run. After
            // that, *end refuses trailing text such as "2a", and end == value refuses a text
            // without digits.
            if (!value || !end || *end || end == value || v < 0 || v > high) {
                error = arg + " needs a whole number from 0 to " + std::to_string(high);
                return false;
            }
            // Dropping the two dashes gives the key, so "--avatar 2" is stored as the pair avatar
            // and 2. The pairs keep the order of the command line.
            out.startState.emplace_back(arg.substr(2), int(v));
            ++i;
        } else if (arg == "--seed") {
            char* end = nullptr;
            const long v = value ? std::strtol(value, &end, 10) : 0;
            // The seed is held to the range of int although it is stored as a long: 3000000000 is
            // refused even where long has 64 bits.
            if (!value || !end || *end || end == value || v < INT_MIN || v > INT_MAX) {
                error = "--seed needs a whole number";
                return false;
            }
            out.seed = v;
            // Needed beside the value, because --seed 0 leaves the same 0 in seed as no option at
            // all.
            out.seedGiven = true;
            ++i;
        } else if (arg == "--record") {
            if (!value || !*value) {
                error = "--record needs a file";
                return false;
            }
            out.record = value;
            ++i;
        } else if (arg == "--settings") {
            if (!value || !*value) {
                error = "--settings needs a file";
                return false;
            }
            out.settings = value;
            ++i;
        } else {
            error = "unknown option " + arg + " (pralvio --help lists them)";
            return false;
        }
    }
    return true;
}

// A missing driver counts as off-screen. For "dummy" the answer is true when nothing or another
// name was requested, and false when "dummy" itself was; a driver other than the two is false
// whatever was requested.
bool offScreenUnasked(const char* driver, const char* requested) {
    if (!driver) return true;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    return !requested || name != requested;
}

std::string desktopHelpText(const std::vector<std::string>& sceneNames) {
    // The scenes, wrapped like the other lines of the text.
    const std::string indent = "                   ";
    std::string scenes, line = indent + "the scenes:";
    for (size_t i = 0; i < sceneNames.size(); ++i) {
        // The comma is part of the name before its length is measured, so it cannot push a line
        // past the limit.
        const std::string name = sceneNames[i] + (i + 1 < sceneNames.size() ? "," : "");
        // The 1 is the space before the name. A line of 80 characters takes a name of 7 with its
        // comma (88 in all), but one of 8 starts a new line. A single name too long for a line is
        // not split.
        if (line.size() + 1 + name.size() > 88) {
            scenes += line + "\n";
            line = indent + name;
        } else {
            line += " " + name;
        }
    }
    // The loop leaves the last line unfinished in line, so it is added here; without scenes it
    // would be a bare heading and is left out.
    if (!sceneNames.empty()) scenes += line + "\n";
    // The score limit is taken from its constant, but the default and smallest frame and the
    // avatar and shirt ranges are plain text, so a change to those must be made here too.
    return "usage: pralvio [OPTION]...\n"
           "The game in a window; the mouse is the finger.\n"
           "\n"
           "  --fullscreen     start in fullscreen (F11 switches)\n"
           "  --mute           start with the sound off (M switches)\n"
           "  --frame WxH      the game's frame in pixels (default 1080x1920, at least 180x320);\n"
           "                   the picture is 9:16 inside it, with bars on other shapes; the window\n"
           "                   size of such a run is not kept\n"
           "  --start SCENE    open a screen of the career at once, for example PassGameScene\n" +
           scenes +
           "  --avatar N, --shirt N, --score N\n"
           "                   the player (0-3), the shirt (0 blue, 1 white) and the career score\n"
           "                   (0-" +
           std::to_string(DesktopOptions::kMaxStartScore) +
           ") that --start opens its screen with\n"
           "  --settings FILE  the game's settings (the share addresses), instead of\n"
           "                   ~/.config/pralvio/settings.json when that exists\n"
           "  --record FILE    record the session into FILE, a replay that pralvio-headless\n"
           "                   --replay FILE plays back exactly (send it with a fault report)\n"
           "  --seed N         the seed of the game's random choices (default: from the clock)\n"
           "  --assets DIR     the asset pack (default: the one built with the game)\n"
           "  --physics-debug  draw the outline of every physics shape\n"
           "  --trace          write a line on standard error for each change of screen, status,\n"
           "                   page, sound, background and audio pause, for each key, and when\n"
           "                   the screen goes still (nothing new to draw) or moves again\n"
           "  --software       draw with SDL's software renderer, as on a machine without a GPU\n"
           "  --report-fps     write the frames shown per second on standard error, every\n"
           "                   second and at exit\n"
           "  --help           this text\n"
           "\n"
           "Keys: Escape back (pause in a game), P pause, M sound, F11 fullscreen, Ctrl+Q quit;\n"
           "the arrows and Tab move between the buttons on screen, Enter presses the lit one.\n"
           "Window size, position, fullscreen and the sound switch are kept in settings.txt in\n"
           "the game's folder of SDL's preferences path (~/.local/share/Pralvio/pralvio/), and\n"
           "the career in progress in career.json beside it ($PRALVIO_SAVE_DIR instead when set):\n"
           "the next start offers to resume it.\n";
}

}  // namespace desktop
