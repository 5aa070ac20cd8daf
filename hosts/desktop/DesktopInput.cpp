/*
 * Turns window sizes, SDL key codes and SDL window events into plain values that the main loop
 * acts on, without calling SDL itself. windowToFrame inverts the placement letterbox computes, so
 * a click matches the picture only while both get the same output and frame sizes. The one piece
 * of state is WindowLife's background flag, which reduces a run of events to single enter and
 * leave reactions.
 */
#include "DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace desktop {

// The smaller ratio lets the whole frame fit. A 1080x1920 frame in a 1920x1080 output gets s =
// 0.5625, so w = 607 (607.5 cut), h = 1080, x = 656 and y = 0.
PixelRect letterbox(int outW, int outH, int frameW, int frameH) {
    if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return {};
    const float s = std::min(float(outW) / float(frameW), float(outH) / float(frameH));
    const int w = int(float(frameW) * s), h = int(float(frameH) * s);
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

PixelRect portraitWindowSize(int w, int h, int minW, int minH) {
    constexpr float kPortraitAspect = 9.0f / 16.0f;
    h = std::max(h, minH);
    // Tested after the height is raised: with a 270x480 minimum, 400x300 becomes 400x480 and keeps
    // its width, while 1000x800 becomes 450x800.
    if (w > h) w = int(std::lround(float(h) * kPortraitAspect));
    return {0, 0, std::max(w, minW), h};
}

FramePoint windowToFrame(float x, float y, int winW, int winH, int outW, int outH, int frameW, int frameH) {
    if (winW <= 0 || winH <= 0) return {};
    const PixelRect box = letterbox(outW, outH, frameW, frameH);
    if (box.w <= 0 || box.h <= 0) return {};
    const float sx = float(outW) / float(winW), sy = float(outH) / float(winH);
    // A point in the bars comes out negative or past the frame's size; it is not clamped, so the
    // caller can tell it from a hit.
    return {(x * sx - float(box.x)) * float(frameW) / float(box.w),
            (y * sy - float(box.y)) * float(frameH) / float(box.h)};
}

KeyAction keyAction(int32_t keycode, uint16_t mods, bool repeat) {
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    switch (keycode) {
        case SDLK_RIGHT:
        case SDLK_DOWN:
            return KeyAction::FocusNext;
        case SDLK_LEFT:
        case SDLK_UP:
            return KeyAction::FocusPrevious;
        default:
            break;
    }
    // The arrows have already returned, so holding one walks the menu, while a held M or F11 does
    // not flip its switch at every repeat.
    if (repeat) return KeyAction::None;
    switch (keycode) {
        case SDLK_TAB:
            return (mods & KMOD_SHIFT) ? KeyAction::FocusPrevious : KeyAction::FocusNext;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyAction::Activate;
        case SDLK_ESCAPE:
            return KeyAction::Back;
        case SDLK_p:
            return ctrl ? KeyAction::None : KeyAction::Pause;
        case SDLK_m:
            return ctrl ? KeyAction::None : KeyAction::Sound;
        case SDLK_F11:
            return KeyAction::Fullscreen;
        case SDLK_q:
            return ctrl ? KeyAction::Quit : KeyAction::None;
        default:
            return KeyAction::None;
    }
}

WindowLife::Reaction WindowLife::onWindowEvent(uint8_t windowEvent) {
    Reaction r;
    switch (windowEvent) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // Whatever the game's state: other windows must not stay burnt into this one.
            r.repaint = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Read before the flag changes, so HIDDEN followed by MINIMIZED enters the background
            // once.
            r.enterBackground = !background_;
            background_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            r.leaveBackground = background_;
            r.repaint = true;
            background_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The game keeps running, so a covered window still shows the pause panel when seen.
            r.pausePlay = !background_;
            break;
        default:
            break;
    }
    return r;
}

}  // namespace desktop
