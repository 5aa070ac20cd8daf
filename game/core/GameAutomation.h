#pragma once
// What the automation protocol's `state` reply tells about the game: the running screen's
// handler and status, the level, and the career's score, lives and choices. Screens with
// more to tell add their keys through describeState().

namespace eng {
class Json;
class Scene;
} // namespace eng

class MiniGameHandler;

class GameAutomation {
public:
    /// Registers the game's keys with the protocol's state reply (once per process is enough).
    static void registerState();
    /// The handler of scene's screen (a child of its layer), or null.
    static MiniGameHandler* handlerOf(eng::Scene* scene);
    /// Fills the game's keys into state.
    static void describe(eng::Json& state);
};
