#pragma once
// The headless host: the engine on SDL's software renderer into an offscreen surface, no
// window and no audio device, frames of exactly 1/60 s, driven by the automation protocol
// (one JSON command per line, one JSON reply per line). Tests drive it in-process through
// handleLine(); the pralvio-headless program wires it to stdin and stdout.

#include "app/HostLoop.h"
#include "automation/ReplayRecorder.h"
#include "base/Json.h"

#include <iosfwd>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {
class Application;
class Renderer;
}  // namespace eng

namespace host {

struct HeadlessOptions {
    int frameWidth = 1080;
    int frameHeight = 1920;
    long seed = 0;
    std::string assetRoot;
    bool physicsDebug = false;
    // Whether --seed or --frame was given: a replay refuses one that contradicts its header.
    bool exactNumbers = false;  // replies write every number to 17 digits (round-trip exact)
    bool seedGiven = false, frameGiven = false;
    /// Where to record the session (a replay file); empty for none. In-process hosts set it too.
    std::string recordPath;
    /// The replay to play back and verify instead of reading commands; empty for none.
    std::string replayPath;
    /// Played back, each frame is also drawn (as a window's host does): drawing must change nothing.
    bool replayDraws = false;
    /// Played back, a frame is drawn only when it shows something new (as the desktop host
    /// draws), in-process only: which frames are drawn must change nothing either.
    bool replayDrawsChanged = false;
    /// Played back, `tree` and `state` are also asked after each frame (in-process only): looking
    /// must change nothing either.
    bool replayInspects = false;
    /// The folder the career in progress is kept in (career.json, made when missing); empty keeps none.
    std::string saveDir;
    /// The longest start() waits for the first screen's art to be decoded before the first frame,
    /// in seconds; the pictures never depend on it (an image drawn undecoded is finished at once).
    double firstFrameDecodeWaitSec = 2.0;
};

/// Parses --frame WxH, --seed N, --assets DIR, --save-dir DIR, --physics-debug, --exact, --record FILE,
/// --replay FILE, --draw;
/// false (with a message) on bad input.
bool parseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error);

/// The fixed frame time of the headless host, seconds.
constexpr float kHeadlessFrameSec = 1.0f / 60.0f;

class HeadlessHost {
public:
    /// Takes the application to run (owned).
    HeadlessHost(HeadlessOptions options, std::unique_ptr<eng::Application> app);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    /// Sets up the surface, renderer and director, launches the application and, with a
    /// recordPath, starts the replay file; false (with startError()) when any of it fails.
    bool start();
    const std::string& startError() const { return startError_; }
    /// Writes the replay's end line (the destructor does it too); false when the file could not be written.
    bool finishRecording();
    /// Runs one frame of 1/60 s (recording its checkpoint when one is due).
    void stepFrame();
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
    /// The offscreen surface drawFrame() draws into; null before start.
    SDL_Surface* frameSurface() const { return surface_; }

private:
    eng::Json dispatch(const eng::Json& command, bool& quit);
    eng::Json step(const eng::Json& command);
    eng::Json touch(const eng::Json& command);
    eng::Json state();
    eng::Json lifecycle(const eng::Json& command);
    eng::Json focus(const eng::Json& command);
    eng::Json hover(const eng::Json& command);
    // Empty on success, otherwise why the screenshot could not be written.
    std::string writeScreenshot(const std::string& path);

    HeadlessOptions options_;
    std::unique_ptr<eng::Application> app_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
    long frame_ = 0;
    bool started_ = false;
    // Between lifecycle background and foreground: keys, focus moves and hovers reach nobody,
    // as on the desktop, whose window then takes no input.
    bool inBackground_ = false;
    std::string startError_;
    eng::ReplayRecorder recorder_;
    // Frames on command, of exactly kHeadlessFrameSec: the protocol's time, never the clock's.
    eng::HostLoop loop_{kHeadlessFrameSec};
};

/// Plays the replay at path back as fast as it can and compares every checkpoint: 0 when all
/// match (a one-line summary on out), 1 at the first difference (the frame and the values
/// that differ, on out), 2 when the file is malformed or contradicts options' --seed or
/// --frame (the reason on err). options gives the asset folder; the seed and frame come from
/// the file. Each checkpoint replayed is also written to checkpointsOut when given.
int verifyReplay(const std::string& path, std::ostream& out, std::ostream& err, const HeadlessOptions& options = {},
                 std::ostream* checkpointsOut = nullptr);

}  // namespace host
