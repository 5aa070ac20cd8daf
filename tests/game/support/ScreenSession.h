#pragma once
// Helpers for scenario tests that open one screen of the career straight away (the protocol's
// goto) and then read its events and nodes: the story scenes and the score screens.

#include "support/GameHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace testsupport {

/// Frames of the 1-second scene change through black.
constexpr int kBlackFadeFrames = 60;

/// Opens scene with the career state given, through the normal scene change, and (unless told
/// not to) steps until the fade is over.
inline void openScreen(GameHost& game, const char* scene, int avatar, int shirt, int score, bool sound = true,
                       bool throughTheFade = true) {
    eng::Json go = eng::Json::object();
    go.set("cmd", "goto");
    go.set("scene", scene);
    go.set("avatar", avatar);
    go.set("shirt", shirt);
    go.set("score", score);
    go.set("sound", sound);
    game.send(go);
    if (!throughTheFade) return;
    game.step(kBlackFadeFrames + 2);
    EXPECT_EQ(game.state()["scene"].asString(), scene);
}

/// The events of one type, in order.
inline std::vector<eng::Json> eventsOf(const std::vector<eng::Json>& events, const std::string& type) {
    std::vector<eng::Json> out;
    for (const eng::Json& e : events)
        if (e["type"].asString() == type) out.push_back(e);
    return out;
}

/// The requests to replace the scene by to.
inline std::vector<eng::Json> changesTo(const std::vector<eng::Json>& events, const std::string& to) {
    std::vector<eng::Json> out;
    for (const eng::Json& e : eventsOf(events, "scene"))
        if (e["action"].asString() == "replace" && e["to"].asString() == to) out.push_back(e);
    return out;
}

/// The effects started, by path.
inline std::vector<std::string> soundsPlayed(const std::vector<eng::Json>& events) {
    std::vector<std::string> out;
    for (const eng::Json& e : eventsOf(events, "sfx"))
        if (e["action"].asString() == "play") out.push_back(e["path"].asString());
    return out;
}

inline std::vector<int> rectOf(const eng::Json& node) {
    std::vector<int> got;
    for (const auto& v : node["rect"].items()) got.push_back(int(std::lround(v.asNumber())));
    return got;
}

/// Frames the screen on show has been running, from its "elapsed" state key.
inline int runningFrames(GameHost& game) {
    return int(std::lround(game.state()["elapsed"].asNumber() * 60));
}

/// Steps one frame at a time until the screen on show has run frames frames (at most limit steps).
inline void stepUntilRunning(GameHost& game, int frames, int limit = 2000) {
    for (int i = 0; i < limit && runningFrames(game) < frames; ++i) game.step(1);
    ASSERT_EQ(runningFrames(game), frames);
}

}  // namespace testsupport
