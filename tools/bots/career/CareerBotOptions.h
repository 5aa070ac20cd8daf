#pragma once
// The career bot command's options: which career to play (a player and a shirt, won straight
// through, with levels lost on purpose, or with a share after a failed log-in) or a monkey
// session over every screen, the seed, the asset pack and where to record the session.

#include "career/CareerBot.h"

#include <string>

namespace careerbot {

struct CareerBotOptions {
    CareerPlan plan;
    long seed = 1;
    std::string assetRoot;      // empty: the pack the build made
    std::string recordPath;     // empty: nothing recorded
    std::string resumeSaveDir;  // not empty: quit and resume on every screen, the career kept here
    bool monkey = false;
    int monkeyActsPerScreen = 40;
    bool help = false;
};

/// Largest --lose: every life level lost ten times over.
constexpr int maxLoseLevels = 60;
/// Largest --monkey-acts, per screen.
constexpr int maxMonkeyActs = 100000;

/// Parses the command line (argv[0] skipped); false with a message in error on bad input.
bool parseCareerBotOptions(int argc, const char* const* argv, CareerBotOptions& out, std::string& error);

/// The options, one line each, for --help and for an error.
const char* careerBotUsage();

}  // namespace careerbot
