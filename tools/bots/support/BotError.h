#pragma once
// BotStuck: what a bot or a session throws when the game is not where it expected it (a
// button missing, a scene that never came, a command refused). The message says where, so a
// test fails with it and the career bot prints it.

#include <stdexcept>
#include <string>

namespace testsupport {

class BotStuck : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws BotStuck(where) unless ok.
inline void require(bool ok, const std::string& where) {
    if (!ok) throw BotStuck(where);
}

}  // namespace testsupport
