#pragma once
// What every mini-game's session taps the same way: menu items found by the picture they show
// (a texture and its rectangle), on screen only, and the tutorial and result panels' buttons,
// whose rectangles are the game's own (framework/ButtonArt.h).

#include "support/BotError.h"
#include "support/GameHost.h"

#include "framework/ButtonArt.h"

#include <string>
#include <vector>

namespace testsupport {

/// A rectangle of the art as the tree reports it: x, y, width and height in whole px.
inline std::vector<int> pxOf(const eng::Rect& r) {
    return {int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)};
}

// The shared buttons as they look when not pressed, in "buttons.png".
inline const std::vector<int> kPanelNext = pxOf(buttonart::kPanelNext.normalPx);
inline const std::vector<int> kPanelClose = pxOf(buttonart::kPanelClose.normalPx);
inline const std::vector<int> kPanelExit = pxOf(buttonart::kPanelExit.normalPx);
inline const std::vector<int> kConfirmYes = pxOf(buttonart::kConfirmYes.normalPx);
inline const std::vector<int> kPauseButton = pxOf(buttonart::kPause.normalPx);

/// The texture rectangle a node of the tree shows, px.
inline std::vector<int> rectOf(const eng::Json& node) {
    std::vector<int> got;
    for (const auto& v : node["rect"].items()) got.push_back(int(v.asNumber()));
    return got;
}

/// Whether a node's centre is in the view: on the default 1080 x 1920 frame, x 150 to 330.
inline bool onScreen(const eng::Json& node) {
    const float x = GameHost::centre(node).x;
    return x > 150 && x < 330;
}

/// The visible on-screen item showing rect of texture, or null Json.
inline eng::Json findItem(GameHost& game, const std::string& texture, const std::vector<int>& rect) {
    for (auto& n : game.visibleNodes("MenuItemImage", texture))
        if (rectOf(n) == rect && onScreen(n)) return n;
    return eng::Json();
}

/// Taps the visible on-screen item showing rect of texture; false when there is none.
inline bool tapItem(GameHost& game, const std::string& texture, const std::vector<int>& rect) {
    eng::Json n = findItem(game, texture, rect);
    if (n.isNull()) return false;
    game.tapNode(n);
    return true;
}

/// Pages a tutorial to its end and closes it, then steps framesAfter frames; who names the
/// game in a failure ("pass game").
inline void closeTutorialPanel(GameHost& game, const std::string& who, int framesAfter) {
    require(tapItem(game, "buttons.png", kPanelNext), who + ": no next button on the tutorial");
    game.step(1);
    require(tapItem(game, "buttons.png", kPanelClose), who + ": no close button on the tutorial");
    game.step(framesAfter);
}

/// Closes the victory or defeat panel on show and steps two frames.
inline void closeResultPanel(GameHost& game, const std::string& who) {
    require(tapItem(game, "buttons.png", kPanelClose), who + ": no close button on the result panel");
    game.step(2);
}

}  // namespace testsupport
