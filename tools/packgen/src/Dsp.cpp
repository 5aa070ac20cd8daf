/*
 * Supplies the building blocks for rendering sounds offline: sources, filters and an envelope that
 * give one sample per call, then passes that mix and finish whole buffers in place. Oscillators,
 * filters and the random source carry state from call to call, so each needs its own instance per
 * signal and must be called once per sample in time order. The envelope keeps no state and is
 * computed from the time alone. Among the finishing passes order matters: softClip bends according
 * to level, so scaling before it changes the tone while scaling after it changes only loudness.
 */
#include "Dsp.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pralvio::packgen {

Audio Audio::silent(int channelCount, std::size_t frames) {
    assert(channelCount >= 1 && channelCount <= 2 && "audio needs one or two channels");
    Audio a;
    a.channels.assign(static_cast<std::size_t>(channelCount), std::vector<float>(frames, 0.0f));
    return a;
}

float Audio::peak() const {
    float p = 0.0f;
    for (const auto& ch : channels)
        for (float s : ch) p = std::max(p, std::fabs(s));
    return p;
}

float midiToHz(float midiNote) {
    // Twelve semitones double the frequency, and fractions of a note work too: 57 gives 440 * 2^-1
    // = 220 Hz.
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

Rng::Rng(std::uint32_t seed) {
    // splitmix32 spreads small consecutive seeds over the whole state space.
    std::uint32_t z = seed + 0x9e3779b9u;
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    z ^= z >> 16;
    // Zero must not be stored: the xorshift steps map zero to itself, so the generator would
    // return zero forever. From a nonzero state they never reach it.
    state_ = z ? z : 0x6d2b79f5u;
}

std::uint32_t Rng::nextU32() {
    std::uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return state_ = x;
}

float Rng::uniform() {
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216. Converting all 32 bits could round up to 1.0.
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Correction around a discontinuity of a naive waveform; t is the phase (0..1), dt the phase step.
float polyBlep(float t, float dt) {
    // Just after the jump the correction runs from -1 up to 0, and just before it from 0 up to +1.
    // With dt = 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace

float Oscillator::next(float freqHz, float pulseWidth) {
    // A step below 0.5 keeps the two polyBlep zones apart and lets a single subtraction wrap the
    // phase; a negative frequency holds the phase still.
    const float dt = std::clamp(freqHz / kSampleRate, 0.0f, 0.45f);
    float out = 0.0f;
    switch (shape_) {
        case Shape::Sine:
            out = std::sin(kTwoPi * phase_);
            break;
        case Shape::Saw:
            out = 2.0f * phase_ - 1.0f - polyBlep(phase_, dt);
            break;
        case Shape::Pulse: {
            out = phase_ < pulseWidth ? 1.0f : -1.0f;
            out += polyBlep(phase_, dt);
            // Phase elapsed since the falling edge, wrapped into 0..1 so polyBlep can treat that
            // edge as its own jump: width 0.4 at phase 0.1 gives -0.3, then 0.7.
            float down = phase_ - pulseWidth;
            if (down < 0.0f) down += 1.0f;
            out -= polyBlep(down, dt);
            out -= 2.0f * pulseWidth - 1.0f;  // an uneven pulse has a DC offset that would push the mix off centre
            break;
        }
        case Shape::Triangle:
            out = 1.0f - 4.0f * std::fabs(phase_ - 0.5f);
            break;
    }
    phase_ += dt;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return out;
}

// Changes only the coefficients and leaves the integrator state alone, so the cutoff can be swept
// while a sound is running. The clamp keeps the tangent away from its pole at Nyquist.
void Svf::set(float cutoffHz, float q) {
    const float fc = std::clamp(cutoffHz, 10.0f, 0.45f * kSampleRate);
    const float g = std::tan(kPi * fc / kSampleRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

Svf::Out Svf::process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    // The band output is not normalised: its gain at the cutoff is 1 / k_, which is Q, so raising
    // the resonance also makes it louder.
    return {v2, v1, x - k_ * v1 - v2};
}

void OnePole::set(float cutoffHz) {
    a_ = 1.0f - std::exp(-kTwoPi * cutoffHz / kSampleRate);
}

float adsr(float t, float gateSec, float attackSec, float decaySec, float sustainLevel, float releaseSec) {
    // Level while the note is held. A stage of zero length is skipped before its division is
    // reached.
    auto held = [&](float u) {
        if (u < attackSec) return u / attackSec;
        u -= attackSec;
        if (u < decaySec) return 1.0f - (1.0f - sustainLevel) * (u / decaySec);
        return sustainLevel;
    };
    if (t < 0.0f) return 0.0f;
    if (t < gateSec) return held(t);
    // Release starts from the level reached at the gate's end, even in mid-attack: a 0.05 s gate
    // with a 0.1 s attack releases from 0.5, and halfway through stands at 0.5 * 0.25 = 0.125.
    const float r = (t - gateSec) / releaseSec;
    if (r >= 1.0f) return 0.0f;
    // A squared release ends with zero slope, so the tail never ticks.
    return held(gateSec) * (1.0f - r) * (1.0f - r);
}

void mixInto(std::vector<float>& dst, const std::vector<float>& src, long offset, float gain, bool wrap) {
    const long n = static_cast<long>(dst.size());
    if (n == 0) return;
    for (std::size_t i = 0; i < src.size(); ++i) {
        long j = offset + static_cast<long>(i);
        if (wrap) {
            j %= n;
            // The remainder keeps the sign of a negative offset: with 100 frames, -3 stays -3 and
            // becomes 97. A source longer than the destination laps round and adds onto itself.
            if (j < 0) j += n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[static_cast<std::size_t>(j)] += gain * src[i];
    }
}

void mixPanned(Audio& dst, const std::vector<float>& voice, long offset, float gain, float pan, bool wrap) {
    assert(dst.channels.size() == 2 && "panning needs a stereo destination");
    // Maps pan to 0..pi/2, where the squares of cosine and sine sum to one; the centre gives each
    // side about 0.707.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
    mixInto(dst.channels[0], voice, offset, gain * std::cos(angle), wrap);
    mixInto(dst.channels[1], voice, offset, gain * std::sin(angle), wrap);
}

void normalise(Audio& audio, float targetPeak) {
    const float p = audio.peak();
    if (p <= 0.0f) return;
    // One gain for all channels keeps the stereo balance.
    const float g = targetPeak / p;
    for (auto& ch : audio.channels)
        for (float& s : ch) s *= g;
}

// Dividing by drive restores unit slope near zero but also caps the output below 1 / drive: at
// drive 3 a full-scale sample comes out near 0.33.
void softClip(Audio& audio, float drive) {
    for (auto& ch : audio.channels)
        for (float& s : ch) s = std::tanh(s * drive) / drive;
}

void fadeEdges(Audio& audio, float fadeInSec, float fadeOutSec) {
    const std::size_t n = audio.frames();
    // Each fade is cut to the clip's length. In a short clip the two may overlap, and their gains
    // then multiply.
    const std::size_t in = std::min(n, framesFor(fadeInSec));
    const std::size_t out = std::min(n, framesFor(fadeOutSec));
    for (auto& ch : audio.channels) {
        for (std::size_t i = 0; i < in; ++i)
            ch[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(in));
        for (std::size_t i = 0; i < out; ++i)
            ch[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(out));
    }
}

void makeSeamless(Audio& loop, float searchSec, float dipSec) {
    const std::size_t n = loop.frames();
    if (n < 4) return;
    // Pick the start (at or a little before the written start, so the downbeat is never cut) where every
    // channel is nearest zero and moving least.
    const std::size_t search = std::min(n - 1, framesFor(searchSec));
    std::size_t bestBack = 0;
    float bestLevel = 1e9f;
    for (std::size_t back = 0; back <= search; ++back) {
        const std::size_t idx = (n - back) % n;
        float level = 0.0f;
        for (const auto& ch : loop.channels)
            level = std::max(level, std::fabs(ch[idx]) + std::fabs(ch[idx] - ch[(idx + n - 1) % n]));
        // The strict comparison keeps the smallest shift among equals, so a silent loop is not
        // rotated.
        if (level < bestLevel) {
            bestLevel = level;
            bestBack = back;
        }
    }
    // All channels turn by the same amount and stay aligned: with 1000 frames and bestBack 3,
    // frame 997 becomes the first.
    for (auto& ch : loop.channels)
        std::rotate(ch.begin(), ch.begin() + static_cast<long>((n - bestBack) % n), ch.end());

    // What is left at the seam is removed with a raised-cosine bump centred on it; it is a very low, very
    // short correction, well below hearing.
    const std::size_t half = std::min(n / 2, std::max<std::size_t>(1, framesFor(dipSec)));
    for (auto& ch : loop.channels) {
        // Read before the loop, whose first pass sets ch[0] to zero.
        const float offset = ch[0];
        for (std::size_t d = 0; d < half; ++d) {
            const float w = 0.5f + 0.5f * std::cos(kPi * static_cast<float>(d) / static_cast<float>(half));
            ch[d] -= offset * w;
            // Frame 0 has no mirror image; n - 0 would lie past the end.
            if (d > 0) ch[n - d] -= offset * w;
        }
    }
}

}  // namespace pralvio::packgen
