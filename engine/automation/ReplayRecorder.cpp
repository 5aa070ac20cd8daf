/*
 * Numbers the frames of a session and stamps each input with the count of frames done before it;
 * the writer does all file work and keeps the first failure.
 */
#include "automation/ReplayRecorder.h"

#include "automation/Checkpoint.h"
#include "base/Json.h"

namespace eng {

bool ReplayRecorder::open(const std::string& path, const Replay::Header& header, std::string& error) {
    frames_ = 0;
    sceneKey_ = Replay::sceneKey();
    return writer_.open(path, header, error);
}

void ReplayRecorder::input(const Json& command) {
    if (isRecording()) writer_.input(frames_, command);
}

void ReplayRecorder::frameDone() {
    if (!isRecording()) return;
    // Counts before checking, so the 60th call is the one that brings a periodic checkpoint.
    ++frames_;
    const uint64_t key = Replay::sceneKey();
    const bool changed = key != sceneKey_;
    sceneKey_ = key;
    if (Replay::checkpointDue(frames_, changed)) writer_.checkpoint(Checkpoint::capture(frames_));
}

bool ReplayRecorder::finish() {
    if (!isRecording()) return writer_.failure().empty();
    return writer_.finish(frames_);
}

}  // namespace eng
