#pragma once
// One turn of a host's frame loop, so that a blocking loop (the desktop's) and a loop driven one
// callback per display frame (a browser's) share it: real time measured by the host becomes
// whole frames of exactly frameSec for the director (the game never sees the display's timing),
// a frame is drawn once one has run, and the time before the next frame goes to the engine's
// work between frames. The host keeps its own events, target and presenting around it.

#include <chrono>
#include <functional>

namespace eng {

class Director;

class HostLoop {
public:
    static constexpr float kDefaultFrameSec = 1.0f / 60.0f;
    /// After a stall (a dragged window, a hidden tab) at most this many frames catch up in one
    /// turn; the rest of the time is dropped.
    static constexpr int kDefaultMaxFramesPerTurn = 4;

    explicit HostLoop(float frameSec = kDefaultFrameSec, int maxFramesPerTurn = kDefaultMaxFramesPerTurn);

    /// Adds elapsedSec of real time and runs the whole frames it completes on director, calling
    /// frameDone after each; a stopped director lets the time pass without frames. The number
    /// of frames the time completed (run or not).
    int advance(Director& director, double elapsedSec, const std::function<void()>& frameDone = {});
    /// Runs one frame of frameSec at once, whatever the time (a host stepping on command).
    void runFrame(Director& director);
    /// Whether a frame ran since the last draw.
    bool needsDraw() const { return needsDraw_; }
    /// Draws the running scene into the renderer's target.
    void draw(Director& director);
    /// Whether a frame has run and shows something the last one drawn did not: when it has
    /// not, a host may skip drawing and presenting it (unless its window needs repainting).
    bool frameChanged(const Director& director) const;
    /// Real time left before the next frame is due, seconds.
    double secondsToNextFrame() const { return double(frameSec_) - pendingSec_; }
    /// When the next frame is due, from now: a blocking host idles, then sleeps, until then.
    std::chrono::steady_clock::time_point nextFrameDue() const;
    /// Gives the time until deadline to the engine's work between frames (memory of a screen
    /// that has gone, images being decoded, a copy made ahead). Whether none is left.
    bool useIdleTime(Director& director, std::chrono::steady_clock::time_point deadline);

    float frameSec() const { return frameSec_; }

private:
    float frameSec_;
    int maxFramesPerTurn_;
    double pendingSec_ = 0;  // real time not yet turned into frames
    bool needsDraw_ = true;  // the first turn shows the first frame
};

}  // namespace eng
