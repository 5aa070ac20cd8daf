#pragma once
// CareerBot: the whole career in one game, as a player finishes it: new game on the main menu
// with a shirt and a player, the four mini-games played by their own bots (a lost level is
// played again), the story scenes left to run, next on the first score screen and back on the
// final one, which leads to the main menu; or the same, quitting and resuming the career on
// every screen it reaches. The career bot command and the tests share it.

#include "support/GameHost.h"

#include <string>
#include <vector>

namespace careerbot {

/// How the career is played; the default wins it straight through.
struct CareerPlan {
    int avatar = 0;
    int shirt = 0;
    /// Levels lost on purpose, spread over the levels that cost a life (pass, then penalty).
    int loseLevels = 0;
    /// On the first score screen: a share whose log-in fails, then a log-in that works and a share.
    bool shareAfterFailedLogin = false;
};

struct GameScore {
    std::string game;
    int score = 0;  // the career score once its last level is won
};

/// What the career bot saw, for its report.
struct CareerReport {
    std::vector<GameScore> scoreAfter;
    int firstTier = -1, finalTier = -1;
    int retries = 0;  // lost levels played again, deliberate losses included
    int lostOnPurpose = 0;
    int livesLeft = -1;  // once the career is over
    int shares = 0;      // shares that reached the plug-in's dialog
    int resumes = 0;     // screens the career was resumed on after quitting the game
    long frames = 0;     // of game, from launch to the main menu at the end
    double wallSeconds = 0;
};

/// A level that is lost this many times in a row (besides the deliberate losses) means the
/// bot cannot win it: it gives up.
constexpr int maxRetriesPerLevel = 5;

/// Plays the career on game, which has just launched; throws testsupport::BotStuck saying
/// where the bot got stuck.
CareerReport playCareer(testsupport::GameHost& game, const CareerPlan& plan);

/// The same career, quitting the game on every screen of the career it reaches, launching a new
/// one on options (whose saveDir keeps the career), resuming from the start page and checking
/// the screen opens with the level, score, lives, player and shirt it was left with; at the end,
/// a last launch must offer nothing to resume. Throws testsupport::BotStuck saying where it failed.
CareerReport playCareerResumingEachScreen(const host::HeadlessOptions& options, const CareerPlan& plan);

/// The report as a few lines of text.
std::string formatReport(const CareerPlan& plan, const CareerReport& report);

}  // namespace careerbot
