#pragma once
// A monkey session: every screen the career has, in career order, opened with the protocol's
// goto, a seeded monkey's random moments on each, and the main menu at the end. For the career
// bot command's --monkey; the monkey test plays each screen on its own.

#include "support/GameHost.h"

#include <set>
#include <string>

namespace testsupport {

struct MonkeyReport {
    std::set<std::string> reached;  // scenes seen on the way
    long acts = 0, touches = 0, frames = 0;
};

/// Plays actsPerScreen random moments on every screen; throws BotStuck when the game sits on a
/// scene it does not have, a finger is answered wrongly, or it no longer changes screen.
MonkeyReport playMonkey(GameHost& game, unsigned short seed, int actsPerScreen);

}  // namespace testsupport
