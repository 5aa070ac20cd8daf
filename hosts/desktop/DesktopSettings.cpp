/*
 * Loads and saves the window and sound settings as key=value text, fits a remembered window size
 * to a display, and chooses where the career is stored. Loading reads the file and passes its text
 * to parseDesktopSettings, which builds a fresh struct and hands it over only when the whole text
 * is good; a caller therefore gets the file's settings or plain defaults, not a mixture. Saving is
 * the reverse path, and the formatter writes only what the parser accepts back.
 * fitWindowToItsDisplay asks SDL for the display and leaves the arithmetic to fitWindowToDisplay,
 * which needs no SDL.
 */
#include "DesktopSettings.h"

#include "base/RegularFile.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace desktop {

namespace {

// The whole text must be a number from lo to hi, and out is left alone otherwise. errno is cleared
// first because strtol sets it on overflow but does not reset it on success.
bool parseInt(const std::string& text, long lo, long hi, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Only the two digits that formatDesktopSettings writes are accepted; "true" or "01" makes the
// line damaged.
bool parseBool(const std::string& text, bool& out) {
    if (text == "0" || text == "1") {
        out = text == "1";
        return true;
    }
    return false;
}

}  // namespace

bool parseDesktopSettings(const std::string& text, DesktopSettings& out, std::string& why) {
    DesktopSettings s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    constexpr long kMaxSide = DesktopSettings::kMaxWindowSidePx;
    while (std::getline(in, line)) {
        ++number;
        // Keeps a file with Windows line ends readable: "sound=1" followed by a carriage return
        // would otherwise fail in parseBool.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The split is at the first equals sign. A line without one is a fault whatever it says,
        // while an unknown key with one is passed over.
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        int n = 0;
        bool good = eq != std::string::npos;
        if (!good) {
        } else if (key == "window-x" || key == "window-y") {
            // Negative positions are valid, as a display left of or above the main one has
            // negative coordinates. The number goes through n because the fields are optional; on
            // a failed parse the 0 stored from it is thrown away with s.
            good = parseInt(value, -kMaxSide, kMaxSide, n);
            (key == "window-x" ? s.windowX : s.windowY) = n;
        } else if (key == "window-width") {
            good = parseInt(value, DesktopSettings::kMinWindowWidthPx, kMaxSide, s.windowWidthPx);
        } else if (key == "window-height") {
            good = parseInt(value, DesktopSettings::kMinWindowHeightPx, kMaxSide, s.windowHeightPx);
        } else if (key == "fullscreen") {
            good = parseBool(value, s.fullscreen);
        } else if (key == "sound") {
            good = parseBool(value, s.sound);
        }
        // Unknown keys are a later version's: they are kept out, not a fault.
        if (!good) {
            why = "line " + std::to_string(number) + " is not a setting";
            return false;
        }
    }
    // The position is used only as a pair, so one half alone counts as damage.
    if (s.windowX.has_value() != s.windowY.has_value()) {
        why = "the window's position needs both window-x and window-y";
        return false;
    }
    // An accepted side is at least 270 or 480, so a 0 here can only mean that its line was absent.
    if ((s.windowWidthPx == 0) != (s.windowHeightPx == 0)) {
        why = "the window's size needs both window-width and window-height";
        return false;
    }
    out = s;
    return true;
}

// Place and size are written as pairs or left out, since the parser refuses half a pair and also
// refuses a written size of 0.
std::string formatDesktopSettings(const DesktopSettings& s) {
    std::string text = "# Pralvio: the window and the sound switch, as they were last time.\n";
    if (s.windowX && s.windowY)
        text += "window-x=" + std::to_string(*s.windowX) + "\nwindow-y=" + std::to_string(*s.windowY) + "\n";
    if (s.windowWidthPx > 0 && s.windowHeightPx > 0)
        text += "window-width=" + std::to_string(s.windowWidthPx) +
                "\nwindow-height=" + std::to_string(s.windowHeightPx) + "\n";
    text += std::string("fullscreen=") + (s.fullscreen ? "1" : "0") + "\n";
    text += std::string("sound=") + (s.sound ? "1" : "0") + "\n";
    return text;
}

DesktopSettings loadDesktopSettings(const std::string& path, std::string& warning) {
    warning.clear();
    const eng::file::ReadResult file = eng::file::readRegular(path, DesktopSettings::kMaxFileBytes);
    std::string why;
    switch (file.status) {
        case eng::file::ReadStatus::Missing:
            return {};  // the first run
        case eng::file::ReadStatus::NotRegular:
            warning = "the settings file " + path + " is not a file; using the defaults";
            return {};
        case eng::file::ReadStatus::Failed:
            warning = "cannot read the settings file " + path + " (" + file.problem + "); using the defaults";
            return {};
        case eng::file::ReadStatus::TooLarge:
            why = "it is too large";
            break;
        case eng::file::ReadStatus::Read:
            break;
    }
    DesktopSettings s;
    // An empty why means that the file was read. The text is searched for a NUL byte before it is
    // parsed, and whichever step fails leaves its reason for the one warning below.
    if (!why.empty()) {
    } else if (file.text.find('\0') != std::string::npos) {
        why = "it is not text";
    } else if (parseDesktopSettings(file.text, s, why)) {
        return s;
    }
    warning = "the settings file " + path + " is damaged (" + why + "); using the defaults";
    return {};
}

// The reason for a failure is dropped here; the caller learns only whether the file was replaced.
bool saveDesktopSettings(const std::string& path, const DesktopSettings& settings) {
    std::string why;
    return eng::file::replace(path, formatDesktopSettings(settings), why);
}

DesktopSettings fitWindowToDisplay(const DesktopSettings& settings, int usableWidthPx, int usableHeightPx) {
    DesktopSettings s = settings;
    if (s.windowWidthPx <= 0 || s.windowHeightPx <= 0) return s;
    if (usableWidthPx <= 0 || usableHeightPx <= 0) {
        s.windowWidthPx = s.windowHeightPx = 0;
        return s;
    }
    if (s.windowWidthPx <= usableWidthPx && s.windowHeightPx <= usableHeightPx) return s;
    // In whole numbers, so a size that scales to an exact pixel count gets it.
    const int64_t w = s.windowWidthPx, h = s.windowHeightPx, uw = usableWidthPx, uh = usableHeightPx;
    // Compares the scales uw / w and uh / h by cross-multiplying, so no fraction is rounded. A
    // 1080x1920 window on a usable area of 1920x1040 gives 3686400 against 1123200, so the height
    // binds: it becomes 1040 and the width 1080 * 1040 / 1920 = 585.
    const bool widthBinds = uw * h <= uh * w;
    const int64_t fitW = widthBinds ? uw : w * uh / h, fitH = widthBinds ? h * uw / w : uh;
    // The smallest window wins over the area: 540x960 on an area of 400x300 scales to 168x300 and
    // is then raised to 270x480, taller than the area.
    s.windowWidthPx = std::max(int(fitW), DesktopSettings::kMinWindowWidthPx);
    s.windowHeightPx = std::max(int(fitH), DesktopSettings::kMinWindowHeightPx);
    return s;
}

DesktopSettings fitWindowToItsDisplay(const DesktopSettings& settings) {
    // The first display stands when no place is saved or when no display holds it, for example
    // after a monitor was unplugged.
    int display = 0;
    if (settings.windowX && settings.windowY) {
        const SDL_Point place{*settings.windowX, *settings.windowY};
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&place, &bounds)) {
                display = i;
                break;
            }
        }
    }
    SDL_Rect usable{0, 0, 0, 0};
    // If the usable area cannot be had, the display's full bounds serve instead; if both calls
    // fail, the zero size makes fitWindowToDisplay drop the saved size.
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
        usable = {0, 0, 0, 0};
    return fitWindowToDisplay(settings, usable.w, usable.h);
}

std::shared_ptr<eng::SaveStore> careerSaveStore() {
    std::string folder;
    if (const char* dir = std::getenv("PRALVIO_SAVE_DIR"); dir && *dir) {
        std::error_code ec;
        // With the error_code argument a folder that cannot be created does not throw.
        std::filesystem::create_directories(dir, ec);
        folder = std::string(dir) + "/";
    } else if (char* prefs = SDL_GetPrefPath("Pralvio", "pralvio")) {
        // SDL returns this path with its separator at the end, so the file name can follow
        // directly. The string belongs to the caller and is copied before it is freed.
        folder = prefs;
        SDL_free(prefs);
    }
    if (folder.empty()) return nullptr;
    return std::make_shared<eng::FileSaveStore>(folder + "career.json");
}

}  // namespace desktop
