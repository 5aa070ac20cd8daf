/*
 * Measures how often a bot wins a mini-game level when its touches pass through a noisy hand. A
 * trial builds a new session from its seed, wins the earlier levels without that hand, installs
 * it, and plays the target level once. The per-game level functions share one shape, taking a
 * session and returning whether the level was won, so a single template can drive them all. Wins
 * are summed over seeds for each level, and the sums are then printed as a table.
 */
#include "human/HumanTrials.h"

#include "bounce/BounceBot.h"
#include "dribbling/DribblingBot.h"
#include "pass/PassBot.h"
#include "penalty/PenaltySession.h"

#include <cstdio>
#include <memory>

namespace humanmodel {

namespace {

using testsupport::GameHost;
using testsupport::HumanHand;
using testsupport::HumanNoise;
using testsupport::require;

// The hand's own generator is seeded apart from the game's, so the two never run in step.
constexpr uint32_t kHandSeedSalt = 7919;

// A state without a numeric status reads as -1.
int statusOf(GameHost& game) {
    return int(game.state()["status"].asNumber(-1));
}

bool isOver(int status) {
    return status == MiniGameHandlerStatusVictory || status == MiniGameHandlerStatusLose;
}

// Steps until the level is won or lost (at most seconds); whether it was won.
bool stepUntilOver(GameHost& game, float seconds) {
    // The status is checked before each step, so a level already decided costs no frames. At 60
    // frames a second, 20 seconds allows at most 1200 steps.
    for (int f = 0; f < int(seconds * 60) && !isOver(statusOf(game)); ++f) game.step(1);
    return statusOf(game) == MiniGameHandlerStatusVictory;
}

void humanHand(GameHost& game, long seed, const HumanNoise& noise) {
    // The product wraps in 32 bits, so any seed is accepted; seed 1 gives 7920.
    game.setHand(std::make_unique<HumanHand>(noise, uint32_t(seed) * kHandSeedSalt + 1));
}

bool passLevel(passtest::PassSession& s) {
    passtest::playLevel(s);
    return stepUntilOver(s.game, 20);
}

bool bounceLevel(bouncetest::BounceSession& s) {
    bouncetest::BounceBot bot(s);
    bot.playLevel();
    return stepUntilOver(s.game, 2);
}

bool dribblingLevel(dribblingtest::DribblingSession& s) {
    dribblingtest::DribblingBot bot(s);
    bot.playLevel();
    return stepUntilOver(s.game, 10);
}

bool penaltyLevel(penaltytest::PenaltySession& s) {
    for (int shot = 0; shot < 8 && s.status() == MiniGameHandlerStatusPlaying; ++shot) {
        s.shoot(s.planShot());
        // Through a hand the release reaches the game a moment later.
        for (int f = 0; f < 60 && s.status() == MiniGameHandlerStatusPlaying; ++f) s.game.step(1);
        s.stepUntilDecided();
        // The loop goes on only while the status is Playing, so an idle pause between shots has to
        // be waited out here or the remaining shots would never be taken.
        if (s.status() == MiniGameHandlerStatusIdle) s.stepUntilPlaying();
    }
    return stepUntilOver(s.game, 5);
}

// Wins the levels before level with the bot's own hand, then plays level through a human one.
template <class Session, class Play>
bool firstTry(Session& s, int level, long seed, const HumanNoise& noise, Play play) {
    // Levels count from 0: for level 2 this loop wins levels 0 and 1 first, and for level 0 it
    // does nothing.
    for (int before = 0; before < level; ++before) {
        require(play(s), "the bot lost level " + std::to_string(before + 1) + " on its way to the level measured");
        s.game.step(30);
        s.closeResult();
    }
    // Installed only after the loop, so the noise can't cost a win on the way to the measured
    // level.
    humanHand(s.game, seed, noise);
    const bool won = play(s);
    s.game.setHand(nullptr);
    return won;
}

}  // namespace

const std::vector<std::string>& gameNames() {
    static const std::vector<std::string> names{"pass", "bounce", "dribbling", "penalty"};
    return names;
}

bool firstTryWins(const std::string& game, int level, long seed, const HumanNoise& noise) {
    if (game == "pass") {
        passtest::PassSession s(seed);
        s.startPlaying();
        return firstTry(s, level, seed, noise, passLevel);
    }
    if (game == "bounce") {
        bouncetest::BounceSession s(seed);
        s.startPlaying();
        return firstTry(s, level, seed, noise, bounceLevel);
    }
    if (game == "dribbling") {
        dribblingtest::DribblingSession s(seed);
        s.startPlaying();
        return firstTry(s, level, seed, noise, dribblingLevel);
    }
    if (game == "penalty") {
        penaltytest::PenaltySession s(seed);
        s.startPlaying();
        return firstTry(s, level, seed, noise, penaltyLevel);
    }
    // An unknown name throws instead of counting as a loss.
    throw testsupport::BotStuck("no game called " + game);
}

GameTable measure(const std::string& game, int seeds, const HumanNoise& noise) {
    GameTable t;
    t.game = game;
    t.seeds = seeds;
    for (int level = 0; level < 3; ++level) {
        int wins = 0;
        // Each win adds 1. Every seed starts its own session, so level 2 replays the two levels
        // before it.
        for (long seed = 1; seed <= seeds; ++seed) wins += firstTryWins(game, level, seed, noise);
        t.wins.push_back(wins);
    }
    return t;
}

std::string formatTables(const std::vector<GameTable>& tables, const HumanNoise& noise) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "First-try wins, finger sigma %.1f points, timing sigma %.2f s, reaction %.2f s\n\n",
                  double(noise.fingerSigma), double(noise.timingSigma), double(noise.reactionSec));
    std::string out = line;
    out += "| game | level 1 | level 2 | level 3 |\n|---|---|---|---|\n";
    for (const GameTable& t : tables) {
        out += "| " + t.game;
        for (int w : t.wins) {
            // The buffer is reused for each cell, which works because out has already copied the
            // previous text.
            std::snprintf(line, sizeof line, " | %d/%d", w, t.seeds);
            out += line;
        }
        out += " |\n";
    }
    return out;
}

}  // namespace humanmodel
