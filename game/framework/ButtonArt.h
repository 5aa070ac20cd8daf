#pragma once
// Where the buttons every mini-game shares are drawn in "buttons.png", px of the art (x, y,
// width, height): the tutorial and result panels' four, the exit confirmation's two and the
// side panel's pause and sound buttons. The game builds them from here, and the bots and
// tests find them on screen by the same rectangles.

#include "base/Types.h"

struct ButtonArt {
    eng::Rect normalPx;
    eng::Rect pressedPx;
};

namespace buttonart {
inline constexpr ButtonArt kPanelExit{{456, 888, 371, 133}, {456, 744, 371, 133}};
inline constexpr ButtonArt kPanelNext{{2, 888, 371, 133}, {2, 744, 371, 133}};
inline constexpr ButtonArt kPanelPrevious{{1460, 744, 150, 150}, {1295, 744, 150, 150}};
inline constexpr ButtonArt kPanelClose{{908, 888, 371, 133}, {908, 744, 371, 133}};
inline constexpr ButtonArt kConfirmNo{{906, 591, 371, 133}, {906, 446, 371, 133}};
inline constexpr ButtonArt kConfirmYes{{1360, 591, 371, 133}, {1360, 446, 371, 133}};
inline constexpr ButtonArt kPause{{300, 1304, 134, 150}, {300, 1192, 134, 150}};
inline constexpr ButtonArt kSound{{150, 1325, 134, 134}, {150, 1202, 134, 134}};
}  // namespace buttonart
