#pragma once

#include "Dsp.h"

#include <string_view>
#include <vector>

namespace pralvio::packgen {

// One sound of the pack: the recipe that synthesises it and what a correct file of it looks like.
// The generator writes it, the self-check holds the written file against the same entry.
struct SoundRecipe {
    const char* name;    // file stem under sounds/ in the pack ("whistle" -> sounds/whistle.wav)
    int channels;        // 1 for effects, 2 for music
    bool loops;          // the game plays it as a loop, so its end must flow into its start
    std::size_t frames;  // exact length in frames at kSampleRate
    float peak;          // mastering peak, full scale = 1
    Audio (*make)(std::size_t frames);
    int copiesAtOnce = 1;       // how many the game starts together: the loudness check hears them summed
    bool bed = false;           // a background bed under a scene, played quietly: outside the effects' window
    std::size_t barFrames = 0;  // a music loop's bar: its seam must sound like its other bar lines
    bool carries = false;       // a hit the player must hear on a phone: held near the whistle behind the speaker
};

// Every sound the pack can make.
const std::vector<SoundRecipe>& soundRecipes();

// The recipe of a pack stem, or null when there is none.
const SoundRecipe* findRecipe(std::string_view name);

// Runs a recipe and masters it: loops are made seamless, one-shots start and end in silence, then the
// whole is scaled to the recipe's peak.
Audio synthesise(const SoundRecipe& recipe);

}  // namespace pralvio::packgen
