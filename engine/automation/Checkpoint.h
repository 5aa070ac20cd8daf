#pragma once
// A fingerprint of the game's state after one frame, as a replay records it: separate 64-bit
// FNV-1a hashes of every node's position, rotation, scale, opacity and visibility (the running
// scene in tree order, children in draw order), of every physics body's position and velocity
// (each world's own order), of the random generators, plus named whole values the game gives.
// Comparing two checkpoints names the quantities that differ.

#include "base/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Checkpoint {
public:
    /// The game's own values (its status, level, score...), in a fixed order.
    using Values = std::vector<std::pair<std::string, int64_t>>;
    using ValuesProvider = std::function<void(Values& out)>;

    /// The hashed quantities, in the order a difference names them.
    static const std::vector<const char*>& hashNames();

    /// Sets the provider of the game's values (null for none); the engine knows no game.
    static void setValuesProvider(ValuesProvider provider);
    /// The state after frame: the director's running scene, its worlds, srand48 and the emitters.
    static Checkpoint capture(int64_t frame);

    /// {"f":frame,"check":{"scene":..,hashes as 16 hex digits..,values..}}.
    Json toJson() const;
    /// Reads a checkpoint line's object; nothing (and why) when a key is missing or malformed.
    static std::optional<Checkpoint> fromJson(const Json& line, std::string& error);

    /// The names of what differs from other ("scene", hash names, value names); empty when equal.
    std::vector<std::string> differences(const Checkpoint& other) const;

    int64_t frame = 0;
    std::string scene;             // the class of the scene on show
    std::vector<uint64_t> hashes;  // one per hashNames()
    Values values;
};

}  // namespace eng
