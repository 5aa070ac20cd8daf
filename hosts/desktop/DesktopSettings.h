#pragma once
// What the desktop game remembers between runs: the window's size, position and fullscreen
// state, and the sound switch (the career in progress is kept apart, see careerSaveStore). A small text file of
// "key=value" lines in the user's settings folder; a damaged or unreadable file gives one
// warning and the defaults, never a crash.

#include "platform/SaveStore.h"

#include <memory>
#include <optional>
#include <string>

namespace desktop {

struct DesktopSettings {
    /// The smallest window in which the game stays readable, portrait.
    static constexpr int kMinWindowWidthPx = 270, kMinWindowHeightPx = 480;
    static constexpr int kMaxWindowSidePx = 16384;
    /// A settings file larger than this is not ours.
    static constexpr size_t kMaxFileBytes = 4096;

    std::optional<int> windowX, windowY;        // unset: centred on the screen
    int windowWidthPx = 0, windowHeightPx = 0;  // 0: fitted to the screen
    bool fullscreen = false;
    bool sound = true;

    bool operator==(const DesktopSettings&) const = default;
};

/// Reads path: the defaults when it does not exist; the defaults and a warning (naming the
/// file and the fault) when it cannot be read or is damaged.
DesktopSettings loadDesktopSettings(const std::string& path, std::string& warning);
/// The file's text for settings.
std::string formatDesktopSettings(const DesktopSettings& settings);
/// Parses a file's text; false with the fault in why when any line is damaged.
bool parseDesktopSettings(const std::string& text, DesktopSettings& out, std::string& why);
/// Writes settings to path through a fresh temporary file beside it, renamed over it: a crash
/// never leaves half a file, and nothing planted at another name is written.
bool saveDesktopSettings(const std::string& path, const DesktopSettings& settings);

/// settings with a window that fits a display's usable area of usableWidthPx × usableHeightPx:
/// a larger one is scaled down keeping its shape (never below the smallest window); one that
/// fits, or no size at all, is kept; without an area (0) the size is dropped, to be fitted anew.
DesktopSettings fitWindowToDisplay(const DesktopSettings& settings, int usableWidthPx, int usableHeightPx);
/// The same for the display the window opens on: the one holding its saved place, else the
/// first; its usable area as SDL reports it (video must be initialised).
DesktopSettings fitWindowToItsDisplay(const DesktopSettings& settings);
/// Where the career in progress is kept: career.json in $PRALVIO_SAVE_DIR when it is set
/// (scripted sessions keep away from the player's own), else in SDL's preferences folder
/// beside settings.txt; null when there is neither.
std::shared_ptr<eng::SaveStore> careerSaveStore();

}  // namespace desktop
