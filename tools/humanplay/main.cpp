// pralvio-humanplay: each mini-game's bot played through a model of a person's hand (every
// place off by a normal finger error, every touch a reaction time late, give or take), as
// first tries at each level, seeds 1 to N; prints the first-try wins as a table.
//   pralvio-humanplay [--seeds N] [--finger POINTS] [--timing SEC] [--reaction SEC] [GAME...]
// Exit 0, or 2 on bad options.

#include "human/HumanTrials.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

bool number(const char* text, float lo, float hi, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (!end || *end || end == text || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: pralvio-humanplay [--seeds N] [--finger POINTS] [--timing SEC] [--reaction SEC] "
                 "[pass|bounce|dribbling|penalty ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::HumanNoise noise;
    float seeds = 8;
    std::vector<std::string> games;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seeds" && hasValue) {
            if (!number(argv[++i], 1, 1000, seeds)) return usage();
        } else if (a == "--finger" && hasValue) {
            if (!number(argv[++i], 0, 100, noise.fingerSigma)) return usage();
        } else if (a == "--timing" && hasValue) {
            if (!number(argv[++i], 0, 5, noise.timingSigma)) return usage();
        } else if (a == "--reaction" && hasValue) {
            if (!number(argv[++i], 0, 5, noise.reactionSec)) return usage();
        } else {
            const auto& names = humanmodel::gameNames();
            if (std::find(names.begin(), names.end(), a) == names.end()) return usage();
            games.push_back(a);
        }
    }
    if (games.empty()) games = humanmodel::gameNames();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<humanmodel::GameTable> tables;
    try {
        for (const std::string& g : games) tables.push_back(humanmodel::measure(g, int(seeds), noise));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pralvio-humanplay: %s\n", e.what());
        return 1;
    }
    std::printf("%s", humanmodel::formatTables(tables, noise).c_str());
    return 0;
}
