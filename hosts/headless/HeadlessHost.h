#pragma once
// The headless host: the engine on SDL's software renderer into an offscreen surface, no
// window and no audio device, frames of exactly 1/60 s, driven by the automation protocol
// (one JSON command per line, one JSON reply per line). Tests drive it in-process through
// handleLine(); the pralvio-headless program wires it to stdin and stdout.

#include "base/Json.h"

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {
class Application;
class Renderer;
} // namespace eng

namespace host {

struct HeadlessOptions {
    int frameWidth = 1080;
    int frameHeight = 1920;
    long seed = 0;
    std::string assetRoot;
    bool physicsDebug = false;
    bool exactNumbers = false;  // replies write every number to 17 digits (round-trip exact)
};

/// Parses --frame WxH, --seed N, --assets DIR, --physics-debug, --exact; false (with a message) on bad input.
bool parseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error);

class HeadlessHost {
public:
    /// Takes the application to run (owned).
    HeadlessHost(const HeadlessOptions& options, std::unique_ptr<eng::Application> app);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    /// Sets up the surface, renderer and director and launches the application.
    bool start();
    /// Answers one protocol line; sets quit when the line asked the host to stop.
    std::string handleLine(const std::string& line, bool& quit);
    /// Answers one parsed command.
    eng::Json handle(const eng::Json& command, bool& quit);
    /// Frames stepped since start.
    long frame() const { return frame_; }
    /// Draws the current frame and writes it as PNG (through a temporary file renamed over
    /// path; false when any write fails or path is not a regular file).
    bool screenshot(const std::string& path);
    /// Draws the current frame into the offscreen surface (what a screenshot would save).
    void drawFrame();

private:
    eng::Json step(const eng::Json& command);
    eng::Json touch(const eng::Json& command);
    eng::Json state();
    eng::Json lifecycle(const eng::Json& command);
    // Empty on success, otherwise why the screenshot could not be written.
    std::string writeScreenshot(const std::string& path);

    HeadlessOptions options_;
    std::unique_ptr<eng::Application> app_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
    long frame_ = 0;
    bool started_ = false;
};

/// The fixed frame time of the headless host, seconds.
constexpr float kHeadlessFrameSec = 1.0f / 60.0f;

} // namespace host
