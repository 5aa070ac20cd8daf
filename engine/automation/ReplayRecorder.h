#pragma once
// Records a session as it is played: a host passes every state-changing command that
// succeeded and tells it when each frame is done; it writes them to a replay file with a
// checkpoint after every 60th frame and after every frame that changed the scene on show.
// Both hosts (and any in-process host, such as a bot's) use it the same way.

#include "automation/Replay.h"

#include <string>

namespace eng {

class Json;

class ReplayRecorder {
public:
    /// Starts the file with header; the frames counted from here on are the replay's.
    bool open(const std::string& path, const Replay::Header& header, std::string& error);
    bool isRecording() const { return writer_.isOpen(); }
    /// A command that changed the game, arrived before the next frame.
    void input(const Json& command);
    /// Call after each frame the host ran (or skipped, in the background): checkpoints when due.
    void frameDone();
    /// Frames done since open.
    int64_t frame() const { return frames_; }
    /// Writes the end line and closes the file; false (with failure()) when any write failed.
    bool finish();
    const std::string& failure() const { return writer_.failure(); }

private:
    Replay::Writer writer_;
    int64_t frames_ = 0;
    uint64_t sceneKey_ = 0;
};

}  // namespace eng
