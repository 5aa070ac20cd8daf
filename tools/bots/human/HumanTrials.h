#pragma once
// HumanTrials: each mini-game's own bot played through a HumanHand, as a person's first try
// at a level: the levels before it are won by the bot's exact hand, then the hand turns
// human for the level measured. A table of first-try wins per game and level tells whether
// a person can finish the career; the human-model test and the pralvio-humanplay command
// share it.

#include "support/HumanHand.h"

#include <string>
#include <vector>

namespace humanmodel {

/// The games, in career order: "pass", "bounce", "dribbling", "penalty".
const std::vector<std::string>& gameNames();

/// Plays level (0 to 2) of game once, as a first try through a hand seeded seed; true when won.
bool firstTryWins(const std::string& game, int level, long seed, const testsupport::HumanNoise& noise);

/// First-try wins of each level of a game out of seeds 1 to seeds.
struct GameTable {
    std::string game;
    int seeds = 0;
    std::vector<int> wins;  // per level
};

GameTable measure(const std::string& game, int seeds, const testsupport::HumanNoise& noise);

/// The tables as one Markdown table: a row per game, a column per level.
std::string formatTables(const std::vector<GameTable>& tables, const testsupport::HumanNoise& noise);

}  // namespace humanmodel
