#pragma once
// Records a desktop session as a replay: what the player does to the game (mouse touches in
// world points, the game's keys, menu focus and hover, the window's background and
// foreground, --start, the share plug-in's outcomes) becomes the automation protocol's
// commands, each with its frame, so pralvio-headless --replay plays the session back exactly.

#include "DesktopInput.h"

#include "automation/ReplayRecorder.h"
#include "base/Types.h"
#include "input/EventDispatcher.h"

#include <string>

namespace eng {
class Json;
}  // namespace eng

namespace desktop {

class SessionRecorder {
public:
    /// Starts the replay file; false with why when it cannot be written.
    bool open(const std::string& path, const eng::Replay::Header& header, std::string& error);
    bool isRecording() const { return recorder_.isRecording(); }

    /// A touch the game received, at point (world points).
    void touch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 point);
    /// A key the game saw: back, pause, sound and the focus moves; other actions are the window's.
    void key(KeyAction action);
    /// The mouse moved the highlight to the item under point.
    void hover(eng::Vec2 point);
    /// The window went to the background (true) or came back.
    void lifecycle(bool background);
    /// Any other protocol command the desktop applied (the goto of --start, a share's outcome).
    void command(const eng::Json& command);
    /// After each frame the game ran.
    void frameDone() { recorder_.frameDone(); }
    /// The end line; false when the file could not be written completely.
    bool finish() { return recorder_.finish(); }
    const std::string& failure() const { return recorder_.failure(); }

    /// The protocol's command for a touch (null Json for none).
    static eng::Json touchCommand(eng::EventDispatcher::TouchPhase phase, eng::Vec2 point);
    /// The protocol's command for a key action; null Json for the window's own (fullscreen, quit).
    static eng::Json keyCommand(KeyAction action);

private:
    eng::ReplayRecorder recorder_;
};

}  // namespace desktop
