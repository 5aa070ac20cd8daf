/*
 * Translates each input of a desktop session into a JSON command object and hands it to the replay
 * recorder. The two static builders make the touch and key commands without writing anything; the
 * member functions build or take a command and pass it on. The recorder has to be opened first,
 * and inputs belong before the frameDone call of the frame that follows them.
 */
#include "DesktopRecording.h"

#include "base/Json.h"

namespace desktop {

bool SessionRecorder::open(const std::string& path, const eng::Replay::Header& header, std::string& error) {
    return recorder_.open(path, header, error);
}

eng::Json SessionRecorder::touchCommand(eng::EventDispatcher::TouchPhase phase, eng::Vec2 point) {
    using Phase = eng::EventDispatcher::TouchPhase;
    // Any phase other than the first three is named "cancelled", so a command comes back whatever
    // the phase.
    const char* name = phase == Phase::Began   ? "began"
                       : phase == Phase::Moved ? "moved"
                       : phase == Phase::Ended ? "ended"
                                               : "cancelled";
    eng::Json c = eng::Json::object();
    c.set("cmd", "touch");
    c.set("phase", name);
    // The float the game got, exactly: the replay hands the same one back.
    c.set("x", double(point.x));
    // Widening a float to double loses nothing, so narrowing it again gives the same value.
    c.set("y", double(point.y));
    return c;
}

eng::Json SessionRecorder::keyCommand(KeyAction action) {
    eng::Json c = eng::Json::object();
    // Fills the shared object and returns it, so each case below is one line: Back gives cmd "key"
    // with key "back", FocusNext gives cmd "focus" with move "next".
    auto named = [&](const char* cmd, const char* key, const char* value) {
        c.set("cmd", cmd);
        c.set(key, value);
        return c;
    };
    switch (action) {
        case KeyAction::Back:
            return named("key", "key", "back");
        case KeyAction::Pause:
            return named("key", "key", "pause");
        case KeyAction::Sound:
            return named("key", "key", "sound");
        case KeyAction::FocusNext:
            return named("focus", "move", "next");
        case KeyAction::FocusPrevious:
            return named("focus", "move", "previous");
        case KeyAction::Activate:
            return named("focus", "move", "activate");
        case KeyAction::Fullscreen:
        case KeyAction::Quit:
        case KeyAction::None:
            break;
    }
    // Null rather than the empty object c, because key() uses isNull to decide that nothing is
    // recorded.
    return eng::Json();
}

void SessionRecorder::touch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 point) {
    recorder_.input(touchCommand(phase, point));
}

// The main loop passes every action through here, including None, so the filtering has to happen
// at this point.
void SessionRecorder::key(KeyAction action) {
    const eng::Json c = keyCommand(action);
    if (!c.isNull()) recorder_.input(c);
}

void SessionRecorder::hover(eng::Vec2 point) {
    eng::Json c = eng::Json::object();
    c.set("cmd", "hover");
    c.set("x", double(point.x));
    c.set("y", double(point.y));
    recorder_.input(c);
}

void SessionRecorder::lifecycle(bool background) {
    eng::Json c = eng::Json::object();
    c.set("cmd", "lifecycle");
    c.set("to", background ? "background" : "foreground");
    recorder_.input(c);
}

void SessionRecorder::command(const eng::Json& command) {
    recorder_.input(command);
}

}  // namespace desktop
