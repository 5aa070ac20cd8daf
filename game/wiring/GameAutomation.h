#pragma once
// What the automation protocol's `state` reply tells about the game: the running screen's
// handler and status, the level, and the career's score, lives and choices. Screens with
// more to tell add their keys through describeState(). It also adds the `goto` command,
// which opens any screen of the career table with any career state, and the `key` command
// (GameKeys).

namespace eng {
class Json;
class Scene;
}  // namespace eng

class MiniGameHandler;

class GameAutomation {
public:
    /// Registers the game's keys with the protocol's state reply and the `goto` command (once per process is enough).
    static void registerState();
    /// {"cmd":"goto","scene":S,"avatar":A,"shirt":T,"score":N,"lives":L,"sound":B}: every key but
    /// scene optional; the change goes through the normal scene change. Anything invalid changes nothing.
    static eng::Json goTo(const eng::Json& command);
    /// The handler of scene's screen (a child of its layer), or null.
    static MiniGameHandler* handlerOf(eng::Scene* scene);
    /// Fills the game's keys into state.
    static void describe(eng::Json& state);
};
