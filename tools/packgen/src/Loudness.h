#pragma once

#include "Dsp.h"

#include <string>
#include <vector>

namespace pralvio::packgen {

// How loud the pack's sounds are heard, flat (headphones) and behind a small phone speaker, and whether a
// music loop's level jumps at its seam. The checker holds every generated sound to the windows below.

// A phone's speaker passes little below 500-800 Hz: a fourth-order high-pass here stands in for it.
constexpr float speakerHighPassHz = 600.0f;
// Loudness is the level of the loud part of a sound: mean square over blocks of this length (hop half of it),
// averaged over the blocks no more than kLoudnessGateDb under the loudest one (silence and tails do not count).
constexpr double kLoudnessBlockSec = 0.05;
constexpr double kLoudnessGateDb = 20.0;
// Every effect's loudness, flat and behind the speaker, within this many dB of the median effect's.
constexpr double kEffectWindowDb = 5.0;
// The sounds a player must hear over the game on a phone (the ball's hits, the footsteps, an intercept) stand
// behind the speaker within this many dB of the whistle, the sound every level starts with.
constexpr double kCarryWindowDb = 6.0;
constexpr const char* kReferenceEffect = "whistle";
// Behind the speaker a music loop loses at most this much of its flat loudness: what a phone plays of it is
// its tune and chords, not what is left of its bass.
constexpr double kMusicSpeakerLossDb = 5.0;
// A music loop's seam must sound like any other bar line of it: the level change across it (kSeamSpanSec after
// against as long before) may differ from the median change across the loop's other bar lines by kSeamJumpDb.
// Measured flat, behind the speaker and above kBrightHz, where a cymbal on the first beat stands out.
constexpr double kSeamSpanSec = 0.25;
constexpr double kSeamJumpDb = 2.0;
constexpr float kBrightHz = 5000.0f;

// Loudness of one sound, in dB relative to a full-scale square wave.
struct Loudness {
    double flatDb = 0;
    double speakerDb = 0;
};

// The sound through the phone-speaker high-pass.
std::vector<float> speakerFiltered(const std::vector<float>& x);
// Gated block loudness of a signal (see kLoudnessBlockSec); -120 for silence.
double gatedLoudnessDb(const std::vector<float>& x);
// Loudness of audio played `copies` times at once (channels summed to mono), flat and behind the speaker.
Loudness loudnessOf(const Audio& audio, int copies = 1);

// Level change across a loop's seam (after minus before) in dB, and the median change at its other bar lines.
struct SeamJump {
    double jumpDb = 0;
    double usualDb = 0;
};
// The seam's level change flat, behind the speaker and in the bright band.
struct SeamLevel {
    SeamJump flat, speaker, bright;
};
SeamLevel seamLevelOf(const Audio& loop, std::size_t barFrames);

// A named effect's loudness, for the window check.
struct EffectLoudness {
    std::string name;
    Loudness loudness;
};
// Median effect loudness (flat, speaker) of a list of effects.
Loudness medianLoudness(const std::vector<EffectLoudness>& effects);
// Why an effect leaves the window around the median (empty when it is inside).
std::string windowProblem(const Loudness& effect, const Loudness& median);
// Why an effect that must carry on a phone is not within kCarryWindowDb of the reference behind the speaker.
std::string carryProblem(const Loudness& effect, const Loudness& reference);
// Why a music loop loses too much behind the speaker (empty when it does not).
std::string musicProblem(const Loudness& music);
// Why a loop's seam jumps in level (empty when it does not).
std::string seamProblem(const SeamLevel& seam);

}  // namespace pralvio::packgen
