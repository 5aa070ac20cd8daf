#pragma once
// The desktop game's host: the steps of a run, each on its own (the options, the settings
// file, the window and its renderer, the game, the loop, the shutdown), around one function
// that does a frame's work (the window's events, whole 1/60 s frames of the game, the picture
// shown), so a host whose frames come from elsewhere (a browser's animation frames) calls it
// once a frame. The game is portrait: it draws into a frame of --frame pixels that is scaled
// and letterboxed into a resizable window; the mouse is one finger.

#include "DesktopInput.h"
#include "DesktopOptions.h"
#include "DesktopRecording.h"
#include "DesktopSettings.h"

#include "app/HostLoop.h"
#include "base/Types.h"
#include "render/NearestStretch.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Application;
class Renderer;
class DesktopSocialPlugin;
}  // namespace eng

namespace desktop {

class DesktopHost {
public:
    DesktopHost();
    ~DesktopHost();

    /// Everything up to the first frame: options, SDL, settings, window, renderer, audio, the
    /// game and the recording. False when the run ends here; exitCode then says how (0 for --help).
    bool start(int argc, char** argv, int& exitCode);
    /// One frame's work: the window's events, whole frames of game time, the picture shown
    /// (drawn and presented only when it changed or the window needs repainting). False once
    /// the player has quit (or --start failed).
    bool runFrame();
    /// The rest of the frame's time: the engine's work between frames, then a wait that ends
    /// early when an event arrives. Nothing when a picture is waiting to be shown.
    void waitForNextFrame();
    /// Saves the settings, finishes the recording and closes everything; the exit code.
    int shutdown();
    /// Frames shown since the start (a benchmark counts them).
    long framesShown() const { return framesShown_; }
    /// Frames drawn since the start: a still screen draws none.
    long framesDrawn() const { return framesDrawn_; }
    /// Game frames run since the start, drawn or not.
    long framesRun() const { return framesRun_; }

private:
    bool parseOptions(int argc, char** argv, int& exitCode);
    bool startSdl();
    void loadSettings();
    bool openWindow();
    bool startGame();
    bool startRecording();

    void handleEvent(const SDL_Event& e);
    void handleWindowEvent(const SDL_Event& e);
    void handleKey(const SDL_Event& e);
    /// Runs the game frames that are due; how many ran.
    int advanceGame();
    void openStartScreen();
    /// Draws the frame when it shows something new; true when it did.
    bool drawIfChanged();
    /// Counts the game frames that had nothing new to draw, for --trace.
    void noteStillness(bool drawn, int framesRun);
    void present();
    /// The software path's present: the frame surface stretched into the window's own surface.
    void presentOnWindowSurface(bool repaint);
    /// Tells the renderer which frame rows the window shows; a new choice needs the frame drawn.
    void chooseRowsShown();
    /// Whether the frame surface's last draw holds every row marked in rows (empty: every row).
    bool rowsHeldCover(const std::vector<uint8_t>& rows) const;
    /// Whether the picture at dst in the window's surface is stretched by stretch_ (not by SDL).
    bool ownsStretch(const SDL_Surface* window, const SDL_Rect& dst) const;
    /// The window's drawable size in pixels (its surface's where the frame is drawn in software).
    void outputSize(int& w, int& h) const;

    bool isFullscreen() const;
    void rememberNormalWindow();
    eng::Vec2 toPoint(int x, int y) const;
    void trace(const std::string& what) const;
    void reportFps();
    void saveSettings();
    /// Frees the game, the audio, the window and SDL, telling done (if set) after each.
    void closeAll(const std::function<void(const char*)>& done = {});

    DesktopOptions opt_;
    std::string prefs_;  // the settings file, empty where SDL has no preferences path
    DesktopSettings settings_;
    long seed_ = 0;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // the picture an accelerated renderer draws into
    // Without a GPU the game draws as in the headless host, into a surface of the frame's size
    // the renderer blends into itself, shown through the window's surface (no render target).
    SDL_Surface* frameSurface_ = nullptr;
    // The stretch of frameSurface_ into the window's surface, and the picture's height in the
    // window the renderer was told the frame rows of (0: every row).
    std::optional<eng::NearestStretch> stretch_;
    int rowsShownForHeight_ = -1;
    // The frame rows the renderer is told to draw, and those the frame surface holds from its
    // last draw (one byte a row; empty: every row).
    std::vector<uint8_t> rowsChosen_, rowsHeld_;
    SDL_Surface* barsPaintedOn_ = nullptr;  // the window surface whose bars are painted, at barsBox_
    SDL_Rect barsBox_{};
    std::unique_ptr<eng::Renderer> renderer_;  // freed before the SDL renderer whose textures it holds
    std::unique_ptr<eng::Application> app_;
    SessionRecorder recorder_;
    eng::DesktopSocialPlugin* socialPlugin_ = nullptr;

    bool running_ = true, mouseDown_ = false;
    bool present_ = false;  // the window needs the last picture again (exposed, resized, shown)
    bool redraw_ = false;   // the picture was lost with the renderer's targets: drawn again whatever changed
    WindowLife life_;
    int exitCode_ = 0;
    std::string lastTrace_;
    Uint64 last_ = 0;
    double freq_ = 1;
    eng::HostLoop loop_;
    bool firstFrameRun_ = false;
    long stillFrames_ = 0;  // game frames run since the last one drawn
    // The window size outside fullscreen, kept for the settings file.
    int normalW_ = 0, normalH_ = 0, normalX_ = 0, normalY_ = 0;
    bool normalPlaceKnown_ = false;
    bool presentedOnce_ = false;
    long framesShown_ = 0, framesDrawn_ = 0, framesRun_ = 0;
    // --report-fps: frames shown in the current second, and since the first.
    Uint64 fpsStart_ = 0, fpsSecondStart_ = 0;
    long fpsFrames_ = 0, fpsTotal_ = 0;
};

}  // namespace desktop
