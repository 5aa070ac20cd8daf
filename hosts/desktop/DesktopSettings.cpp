#include "DesktopSettings.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

bool parseInt(const std::string& text, long lo, long hi, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        int n = 0;
        bool good = eq != std::string::npos;
        if (!good) {
        } else if (key == "window-x" || key == "window-y") {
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
    if (s.windowX.has_value() != s.windowY.has_value()) {
        why = "the window's position needs both window-x and window-y";
        return false;
    }
    if ((s.windowWidthPx == 0) != (s.windowHeightPx == 0)) {
        why = "the window's size needs both window-width and window-height";
        return false;
    }
    out = s;
    return true;
}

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
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) return {};  // the first run
    if (type != std::filesystem::file_type::regular) {
        warning = "the settings file " + path + " is not a file; using the defaults";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        warning = "cannot read the settings file " + path + "; using the defaults";
        return {};
    }
    std::string text(DesktopSettings::kMaxFileBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) {
        warning = "cannot read the settings file " + path;
        return {};
    }
    text.resize(size_t(in.gcount()));
    DesktopSettings s;
    std::string why;
    if (text.size() > DesktopSettings::kMaxFileBytes)
        why = "it is too large";
    else if (text.find('\0') != std::string::npos)
        why = "it is not text";
    else if (parseDesktopSettings(text, s, why))
        return s;
    warning = "the settings file " + path + " is damaged (" + why + "); using the defaults";
    return {};
}

bool saveDesktopSettings(const std::string& path, const DesktopSettings& settings) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << formatDesktopSettings(settings);
        out.flush();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::shared_ptr<eng::SaveStore> careerSaveStore() {
    std::string folder;
    if (const char* dir = std::getenv("PRALVIO_SAVE_DIR"); dir && *dir) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        folder = std::string(dir) + "/";
    } else if (char* prefs = SDL_GetPrefPath("Pralvio", "pralvio")) {
        folder = prefs;
        SDL_free(prefs);
    }
    if (folder.empty()) return nullptr;
    return std::make_shared<eng::FileSaveStore>(folder + "career.json");
}

}  // namespace desktop
