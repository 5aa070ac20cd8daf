// The pack checker's loudness rules on small made-up sounds: a bass-only thump, a too-loud tone, a hit far
// under the whistle on a phone, a loop that is all bass and loops whose level jumps at the seam must fail;
// sounds a phone can play, at one level, must pass.
#include "Loudness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pralvio::packgen;

namespace {

// A decaying sine at hz, `seconds` long, starting at amplitude `gain`.
Audio decayingTone(float hz, float gain, double seconds, float decaySec) {
    Audio a = Audio::silent(1, framesFor(seconds));
    for (std::size_t i = 0; i < a.frames(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        a.channels[0][i] = gain * std::exp(-t / decaySec) * std::sin(kTwoPi * hz * t);
    }
    return a;
}

// Deterministic white noise through a band around hz, decaying: a click with a mid-range body.
Audio decayingNoise(float hz, float gain, double seconds, float decaySec) {
    Audio a = Audio::silent(1, framesFor(seconds));
    Rng rng(5);
    Svf band(hz, 0.7f);
    for (std::size_t i = 0; i < a.frames(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        a.channels[0][i] = gain * std::exp(-t / decaySec) * band.process(rng.bipolar()).band;
    }
    return a;
}

constexpr double beatSec = 0.5;
constexpr int beats = 16;
const std::size_t barFrames = framesFor(4 * beatSec);

// A steady stereo loop of noise bursts on a beat, with an optional loud first beat (a cymbal crash).
Audio beatLoop(float firstBeatGain) {
    Audio a = Audio::silent(2, framesFor(beatSec * beats));
    for (int b = 0; b < beats; ++b) {
        const float gain = b == 0 ? firstBeatGain : 0.3f;
        const Audio hit = decayingNoise(b == 0 && firstBeatGain > 0.3f ? 7000.0f : 1500.0f, gain, 0.45, 0.1f);
        for (auto& ch : a.channels) mixInto(ch, hit.channels[0], static_cast<long>(framesFor(beatSec * b)), 1.0f, true);
    }
    return a;
}

std::vector<EffectLoudness> normalEffects() {
    constexpr int kEffects = 5;
    std::vector<EffectLoudness> v;
    v.reserve(kEffects);
    for (int i = 0; i < kEffects; ++i)
        v.push_back({"effect" + std::to_string(i),
                     loudnessOf(decayingNoise(800.0f + 400.0f * static_cast<float>(i), 0.5f, 0.4, 0.08f))});
    return v;
}

}  // namespace

TEST(Loudness, APhoneSpeakerLosesABassThumpButNotAClick) {
    const Loudness thump = loudnessOf(decayingTone(57.0f, 0.9f, 0.35, 0.07f));
    const Loudness click = loudnessOf(decayingNoise(2000.0f, 0.9f, 0.35, 0.07f));
    EXPECT_GT(thump.flatDb - thump.speakerDb, 20.0);
    EXPECT_LT(click.flatDb - click.speakerDb, 1.0);
}

TEST(Loudness, ThreeCopiesAtOnceAreNineAndAHalfDecibelsLouder) {
    const Audio a = decayingNoise(1500.0f, 0.2f, 0.4, 0.08f);
    EXPECT_NEAR(loudnessOf(a, 3).flatDb - loudnessOf(a, 1).flatDb, 20.0 * std::log10(3.0), 0.01);
}

TEST(Loudness, SilenceAndTailsDoNotLowerAnEffectsLoudness) {
    Audio shortHit = decayingNoise(1500.0f, 0.5f, 0.2, 0.05f);
    Audio longTail = shortHit;
    longTail.channels[0].resize(framesFor(2.0), 0.0f);
    EXPECT_NEAR(loudnessOf(shortHit).flatDb, loudnessOf(longTail).flatDb, 0.5);
}

TEST(Loudness, EffectsAtOneLevelAreInsideTheWindow) {
    const auto effects = normalEffects();
    const Loudness median = medianLoudness(effects);
    for (const EffectLoudness& e : effects) EXPECT_EQ(windowProblem(e.loudness, median), "") << e.name;
}

TEST(Loudness, ABassOnlyThumpFailsBehindTheSpeaker) {
    auto effects = normalEffects();
    // As loud as the others on headphones, nearly gone on a phone.
    Audio thump = decayingTone(57.0f, 1.0f, 0.35, 0.07f);
    const double flatGap = loudnessOf(thump).flatDb - effects[0].loudness.flatDb;
    for (float& s : thump.channels[0]) s *= static_cast<float>(std::pow(10.0, -flatGap / 20.0));
    effects.push_back({"thump", loudnessOf(thump)});
    const std::string why = windowProblem(effects.back().loudness, medianLoudness(effects));
    EXPECT_NE(why.find("behind the speaker"), std::string::npos) << why;
    EXPECT_EQ(why.find("flat"), std::string::npos) << why;
}

TEST(Loudness, AnEffectFarLouderThanTheOthersFails) {
    auto effects = normalEffects();
    effects.push_back({"whistle", loudnessOf(decayingTone(3000.0f, 0.9f, 0.8, 10.0f))});
    const std::string why = windowProblem(effects.back().loudness, medianLoudness(effects));
    EXPECT_NE(why.find("flat loudness"), std::string::npos) << why;
}

TEST(Loudness, AHitMustStandNearTheWhistleBehindTheSpeaker) {
    const Loudness whistle = loudnessOf(decayingTone(2850.0f, 0.3f, 0.8, 10.0f));
    const struct {
        const char* what;
        Audio sound;
        bool carries;
    } cases[] = {
        // A knock in the speaker's band at the whistle's level, and one a little under it.
        {"knock", decayingTone(1500.0f, 0.5f, 0.35, 0.07f), true},
        {"softer knock", decayingTone(1500.0f, 0.4f, 0.35, 0.07f), true},
        // A thump as loud on headphones, next to nothing on a phone; and a knock too quiet to hear.
        {"thump", decayingTone(120.0f, 0.5f, 0.35, 0.07f), false},
        {"faint knock", decayingTone(1500.0f, 0.1f, 0.35, 0.07f), false},
    };
    for (const auto& c : cases) {
        const std::string why = carryProblem(loudnessOf(c.sound), whistle);
        EXPECT_EQ(why.empty(), c.carries) << c.what << ": " << why;
        if (!c.carries) {
            EXPECT_NE(why.find("under the whistle"), std::string::npos) << why;
        }
    }
    // Far over the whistle is out of the window as well.
    const Loudness loud = {whistle.flatDb + 8, whistle.speakerDb + 8};
    EXPECT_NE(carryProblem(loud, whistle).find("over the whistle"), std::string::npos);
}

TEST(Loudness, MusicThatIsAllBassFailsBehindTheSpeaker) {
    // A bass line alone against the same with a tune an octave and more above the speaker's cut.
    Audio bass = Audio::silent(2, framesFor(2.0)), song = bass;
    for (std::size_t i = 0; i < bass.frames(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float low = 0.5f * std::sin(kTwoPi * 82.0f * t), tune = 0.35f * std::sin(kTwoPi * 1320.0f * t);
        for (std::size_t c = 0; c < 2; ++c) {
            bass.channels[c][i] = low;
            song.channels[c][i] = low + tune;
        }
    }
    EXPECT_NE(musicProblem(loudnessOf(bass)).find("behind the speaker"), std::string::npos);
    EXPECT_EQ(musicProblem(loudnessOf(song)), "");
}

TEST(Loudness, ASteadyLoopHasNoLevelJumpAtItsSeam) {
    EXPECT_EQ(seamProblem(seamLevelOf(beatLoop(0.3f), barFrames)), "");
}

TEST(Loudness, ALoopOpeningOnACrashJumpsAtItsSeam) {
    const std::string why = seamProblem(seamLevelOf(beatLoop(1.0f), barFrames));
    EXPECT_NE(why.find("at the seam"), std::string::npos) << why;
}

TEST(Loudness, ALoopThatFallsSilentAtItsSeamJumps) {
    Audio loop = beatLoop(0.3f);
    // The second half plays twice as loud: the restart is heard as a drop.
    for (auto& ch : loop.channels)
        for (std::size_t i = ch.size() / 2; i < ch.size(); ++i) ch[i] *= 3.0f;
    EXPECT_NE(seamProblem(seamLevelOf(loop, barFrames)), "");
}
