#pragma once
// The desktop window's rules, kept out of the main so the tests cover them: where the frame
// sits in the window (scaled to fit, centred, bars on the other axis) and which frame pixel
// a window pixel is; what each key does; and how the window's life (minimised, covered,
// focus) maps onto the game's background, the audio pause, a repaint and a pause of play.

#include <cstdint>

namespace desktop {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

/// Where a frame of frameW x frameH sits in an output of outW x outH pixels.
PixelRect letterbox(int outW, int outH, int frameW, int frameH);

/// The size a resized window takes to stay portrait: one made wider than tall gets the
/// game's 9:16 width for its height; the minimum size holds. A portrait size is kept.
PixelRect portraitWindowSize(int w, int h, int minW, int minH);

struct FramePoint {
    float x = 0, y = 0;
};
/// The frame pixel under window point (x, y) of a window of winW x winH points drawn into an
/// output of outW x outH pixels (high-DPI windows have more pixels than points).
FramePoint windowToFrame(float x, float y, int winW, int winH, int outW, int outH, int frameW, int frameH);

enum class KeyAction { None, Back, Pause, Sound, Fullscreen, Quit, FocusNext, FocusPrevious, Activate };

/// What a key press does: Escape back, P pause, M sound, F11 fullscreen, Ctrl+Q quit; the
/// arrows and Tab (Shift+Tab back) move the menus' focus and Enter presses the focused button.
/// Held keys repeating do nothing more, but for the arrows. keycode is SDL's (SDL_Keycode), mods its SDL_Keymod.
KeyAction keyAction(int32_t keycode, uint16_t mods, bool repeat);

// The window's life, fed with SDL's window events (SDL_WINDOWEVENT_*).
class WindowLife {
public:
    struct Reaction {
        bool repaint = false;          // present the last frame again
        bool enterBackground = false;  // the game's background, the audio paused
        bool leaveBackground = false;  // the game's foreground, the audio resumed
        bool pausePlay = false;        // the pause button's action, if play is on
    };
    /// The reaction to one window event.
    Reaction onWindowEvent(uint8_t windowEvent);
    bool inBackground() const { return background_; }

private:
    bool background_ = false;
};

}  // namespace desktop
