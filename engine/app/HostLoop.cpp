/*
 * Turns measured real time into director frames of fixed length. Time gathers in pendingSec_,
 * advance spends it frame by frame through runFrame, and needsDraw_ stays set until draw, so
 * several frames can share one draw.
 */
#include "app/HostLoop.h"

#include "director/Director.h"

namespace eng {

HostLoop::HostLoop(float frameSec, int maxFramesPerTurn) : frameSec_(frameSec), maxFramesPerTurn_(maxFramesPerTurn) {}

int HostLoop::advance(Director& director, double elapsedSec, const std::function<void()>& frameDone) {
    pendingSec_ += elapsedSec;
    int frames = 0;
    for (; frames < maxFramesPerTurn_ && pendingSec_ >= frameSec_; ++frames) {
        pendingSec_ -= frameSec_;
        // The frame's time is already spent, so a stopped director builds up no backlog.
        if (!director.isAnimating()) continue;
        runFrame(director);
        if (frameDone) frameDone();
    }
    // With 1/60 s frames and a cap of 4, 0.1 s runs 4 and drops the last 0.033 s; less than a
    // frame is kept.
    if (pendingSec_ >= frameSec_) pendingSec_ = 0;
    return frames;
}

void HostLoop::runFrame(Director& director) {
    director.mainLoop(frameSec_);
    needsDraw_ = true;
}

void HostLoop::draw(Director& director) {
    director.drawScene();
    needsDraw_ = false;
}

bool HostLoop::frameChanged(const Director& director) const {
    return needsDraw_ && director.isFrameChanged();
}

std::chrono::steady_clock::time_point HostLoop::nextFrameDue() const {
    const std::chrono::duration<double> untilNext(secondsToNextFrame());
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(untilNext);
}

bool HostLoop::useIdleTime(Director& director, std::chrono::steady_clock::time_point deadline) {
    return director.useIdleTime(deadline);
}

}  // namespace eng
