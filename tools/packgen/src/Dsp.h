#pragma once

#include <cstdint>
#include <vector>

namespace pralvio::packgen {

constexpr int kSampleRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Planar audio: one vector of samples (-1..1) per channel, all the same length.
struct Audio {
    std::vector<std::vector<float>> channels;

    // Silent audio of the given channel count and length in frames.
    static Audio silent(int channelCount, std::size_t frames);
    // Number of frames (samples per channel).
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    // Largest absolute sample over every channel.
    float peak() const;
};

// Whole frames in a duration.
inline std::size_t framesFor(double seconds) {
    return static_cast<std::size_t>(seconds * kSampleRate + 0.5);
}

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
float midiToHz(float midiNote);

// Deterministic random source (xorshift32 seeded through splitmix) so every build writes the same bytes.
class Rng {
public:
    explicit Rng(std::uint32_t seed);
    // Next raw 32-bit value.
    std::uint32_t nextU32();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [-1, 1).
    float bipolar() { return uniform() * 2.0f - 1.0f; }
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint32_t state_;
};

// Band-limited oscillator (polyBLEP for the edges of saw and pulse) with its own phase.
class Oscillator {
public:
    enum class Shape { Sine, Saw, Pulse, Triangle };

    explicit Oscillator(Shape shape, float startPhase = 0.0f) : shape_(shape), phase_(startPhase) {}
    // Next sample at the given frequency; pulseWidth only matters for Pulse.
    float next(float freqHz, float pulseWidth = 0.5f);

private:
    Shape shape_;
    float phase_;
};

// Two-pole state-variable filter (trapezoidal form, stable at any cutoff) giving low, band and high pass at once.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    Svf() { set(1000.0f, 0.707f); }
    Svf(float cutoffHz, float q) { set(cutoffHz, q); }
    // New cutoff (Hz, clamped below Nyquist) and resonance Q (> 0).
    void set(float cutoffHz, float q);
    // Filters one sample.
    Out process(float x);

private:
    float k_ = 1.4f, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// One-pole low-pass smoother.
class OnePole {
public:
    explicit OnePole(float cutoffHz) { set(cutoffHz); }
    // New cutoff in Hz.
    void set(float cutoffHz);
    // Filters one sample.
    float process(float x) { return y_ += a_ * (x - y_); }

private:
    float a_ = 1.0f, y_ = 0.0f;
};

// Attack-decay-sustain-release level at time t (s) of a note held for gateSec; 0 once released.
float adsr(float t, float gateSec, float attackSec, float decaySec, float sustainLevel, float releaseSec);

// Adds src into dst starting at frame offset; past the end it wraps to the start when wrap is set, else is dropped.
void mixInto(std::vector<float>& dst, const std::vector<float>& src, long offset, float gain, bool wrap);

// Adds a mono voice into a stereo pair with constant-power panning (-1 left .. +1 right).
void mixPanned(Audio& dst, const std::vector<float>& voice, long offset, float gain, float pan, bool wrap);

// Scales every channel so the loudest sample reaches targetPeak (silence stays silence).
void normalise(Audio& audio, float targetPeak);

// Gentle tanh saturation that leaves small signals unchanged and rounds off peaks.
void softClip(Audio& audio, float drive);

// Raised-cosine fade from silence over the first fadeInSec and to silence over the last fadeOutSec.
void fadeEdges(Audio& audio, float fadeInSec, float fadeOutSec);

// Turns a loop into one that restarts without a click: rotates it by up to searchSec backwards so it starts
// where every channel is nearest zero and moving least, then pulls the seam exactly to zero with a smooth,
// symmetric dip of the remaining offset (zero slope at the seam, so the wrapped derivative stays continuous).
void makeSeamless(Audio& loop, float searchSec, float dipSec);

}  // namespace pralvio::packgen
