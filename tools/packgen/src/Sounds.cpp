#include "Sounds.h"

#include "Effects.h"
#include "Music.h"

namespace pralvio::packgen {

namespace {

// Effects peak just under full scale; the confetti sound is started three times at once by the match
// scene (on top of the stadium cheer), so it is mastered low enough for the three to add up cleanly.
constexpr float kEffectPeak = 0.89f;
constexpr float kMusicPeak = 0.8f;
constexpr float kConfettiPeak = 0.3f;
// Pure tones carry their whole level in their peak: these are mastered lower to sit with the other effects.
constexpr float kToneEffectPeak = 0.5f;

}  // namespace

const std::vector<SoundRecipe>& soundRecipes() {
    static const std::vector<SoundRecipe> recipes = {
        {"whistle", 1, false, framesFor(0.9), kToneEffectPeak, makeWhistle},
        {"pallaColpita", 1, false, framesFor(0.35), kEffectPeak, makeKick, 1, false, 0, true},
        {"landed", 1, false, framesFor(0.4), kEffectPeak, makeLanded, 1, false, 0, true},
        {"intercettoAvversario", 1, false, framesFor(0.95), kEffectPeak, makeBlocked, 1, false, 0, true},
        {"stadium", 1, false, framesFor(4.2), kEffectPeak, makeStadium},
        {"cattivoRisultato", 1, false, framesFor(2.0), kEffectPeak, makeDefeat},
        {"suonoTasto", 1, false, framesFor(0.08), kEffectPeak, makeClick},
        {"bonus", 1, false, framesFor(1.0), kEffectPeak, makeBonus},
        {"spawn", 1, false, framesFor(0.6), kToneEffectPeak, makeSpawn},
        {"flashFotocamera", 1, false, framesFor(0.45), kEffectPeak, makeShutter},
        {"conferenzaStampa", 1, false, framesFor(12.0), kEffectPeak, makePressRoom, 1, true},
        {"goal", 1, false, framesFor(3.0 * kGoalPlaybackPitch), kEffectPeak, makeGoal},
        {"vittoria", 1, false, framesFor(2.7), kEffectPeak, makeFanfare},
        {"run", 1, true, kRunLoopFrames, kEffectPeak, makeRunLoop, 1, false, 0, true},
        {"coriandoli", 1, false, framesFor(2.2), kConfettiPeak, makeConfetti, 3},
        {"bgmenu", 2, true, kMenuLoopFrames, kMusicPeak, makeMenuMusic, 1, false, 4 * kMenuBeatFrames},
        {"bggame", 2, true, kGameLoopFrames, kMusicPeak, makeGameMusic, 1, false, 4 * kGameBeatFrames},
    };
    return recipes;
}

const SoundRecipe* findRecipe(std::string_view name) {
    for (const SoundRecipe& r : soundRecipes())
        if (name == r.name) return &r;
    return nullptr;
}

Audio synthesise(const SoundRecipe& recipe) {
    Audio audio = recipe.make(recipe.frames);
    if (recipe.loops)
        makeSeamless(audio, 0.03f, 0.01f);
    else
        fadeEdges(audio, 0.0005f, 0.006f);  // no click at either end, however the recipe ended
    normalise(audio, recipe.peak);
    return audio;
}

}  // namespace pralvio::packgen
