#pragma once
// The game's entry object: the host calls it before the drawing context exists, when
// launching has finished, and when the game goes to the background and comes back. It
// keeps no state of its own.

#include "app/Application.h"

class AppDelegate : public eng::Application {
public:
    /// The design resolution of every screen, in points.
    static constexpr float kDesignWidth = 480, kDesignHeight = 320;
    /// The game picture's shape, width / height: every layout is made for a 9:16 portrait
    /// screen, so taller frames get bars above and below and wider ones bars at the sides.
    static constexpr float kPictureAspect = 9.0f / 16.0f;
    /// One frame, seconds (the single-precision value of 1/60).
    static constexpr float kFrameIntervalSec = 1.0f / 60.0f;

    eng::ContextAttributes contextAttributes() const override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    /// {"scene":"MainMenuScene","avatar","shirt","score","lives","sound"}: what a session launches with.
    eng::Json replayStartState() const override;
    /// Takes on the avatar, shirt, score, lives and sound switch of state; the scene must be the main menu.
    bool applyReplayStartState(const eng::Json& state, std::string& error) override;

    /// Content scale factor for a frame of this height in pixels: the large, medium or small
    /// display profile's height and width over the design's, whichever is smaller.
    static float contentScaleForFrameHeight(float frameHeightPx);
};
