#pragma once
// What a desktop player's keys do to the screen on show: the way back, the pause and the sound
// switch, each through the screen's own handler and buttons, so everything looks and sounds
// as after a tap. Nothing happens during a scene change. The protocol reaches them through
// its `key` command.

namespace eng {
class Json;
}  // namespace eng

class MiniGameHandler;

class GameKeys {
public:
    /// Escape: the screen's way back ("no" to an exit question, play again from the pause's
    /// panel, the pause in play...); false when it has none now.
    static bool back();
    /// P: the pause button's action while it is enabled, or back to play from the panel it
    /// showed; false otherwise.
    static bool pause();
    /// M: the sound switch, through the screen's sound button when it has one.
    static bool toggleSound();
    /// {"cmd":"key","key":"back"|"pause"|"sound"} → {"ok":true,"acted":B}.
    static eng::Json keyCommand(const eng::Json& command);

private:
    /// The running screen's handler, or null during a scene change.
    static MiniGameHandler* screenHandler();
};
