#include "Effects.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pralvio::packgen {

namespace {

float secondsAt(std::size_t i) {
    return static_cast<float>(i) / kSampleRate;
}

std::vector<float>& mono(Audio& a) {
    return a.channels[0];
}

Audio monoOf(std::size_t frames) {
    return Audio::silent(1, frames);
}

// A falling-pitch sine thump (a ball or a foot hitting something), plus an optional band of noise for the
// surface it hits. Everything decays exponentially from startSec.
struct Thump {
    float startSec = 0.0f;
    float gain = 1.0f;
    float fromHz = 150.0f, toHz = 50.0f, pitchTauSec = 0.02f, ampTauSec = 0.08f;
    float noiseHz = 1500.0f, noiseQ = 0.8f, noiseGain = 0.5f, noiseTauSec = 0.01f;
    std::uint32_t seed = 1;
};

void addThump(std::vector<float>& out, const Thump& p) {
    Oscillator body(Oscillator::Shape::Sine);
    Svf band(p.noiseHz, p.noiseQ);
    Rng rng(p.seed);
    const std::size_t start = framesFor(p.startSec);
    const std::size_t len = framesFor(std::max(p.ampTauSec, p.noiseTauSec) * 9.0f);
    for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = secondsAt(i);
        const float hz = p.toHz + (p.fromHz - p.toHz) * std::exp(-t / p.pitchTauSec);
        const float attack = std::min(1.0f, t / 0.0008f);
        float s = body.next(hz) * std::exp(-t / p.ampTauSec);
        s += p.noiseGain * band.process(rng.bipolar()).band * std::exp(-t / p.noiseTauSec);
        out[start + i] += p.gain * attack * s;
    }
}

// A crowd shout: many voices (a buzzy source through two vowel formants) that swell, hold and fade, each a
// little out of step with the others, over a bed of broadband roar.
struct Crowd {
    int voices = 20;
    float startSec = 0.0f, riseSec = 0.3f, holdSec = 1.5f, fallSec = 1.0f;
    float lowHz = 150.0f, highHz = 380.0f;
    float glideSemitones = 2.0f;  // how far each voice's pitch rises over the shout
    float formant1Hz = 750.0f, formant2Hz = 1200.0f;
    float roarGain = 0.5f;
    float distanceHz = 2600.0f;  // what the distance leaves of the voices' top end; higher is nearer, airier
    float presence = 0.0f;       // level of a third formant near 3 kHz: the edge of voices shouting close by
    std::uint32_t seed = 7;
};

// Where the presence formant of a shouting voice sits.
constexpr float kPresenceHz = 3000.0f;
// Constants of the voices' spread: up to this late, and this much longer rises and holds than asked.
constexpr float kCrowdMaxLagSec = 0.18f;
constexpr float kCrowdMaxRiseStretch = 1.3f;
constexpr float kCrowdMaxHoldStretch = 1.1f;

// When the last voice of a crowd has faded out.
[[maybe_unused]] float crowdEndSec(const Crowd& c) {
    return c.startSec + kCrowdMaxLagSec + c.riseSec * kCrowdMaxRiseStretch + c.holdSec * kCrowdMaxHoldStretch +
           c.fallSec;
}

void addCrowd(std::vector<float>& out, const Crowd& c, float gain) {
    assert(framesFor(crowdEndSec(c)) <= out.size() && "the sound is too short for its crowd to fade out");
    Rng rng(c.seed);
    const float totalSec = c.riseSec + c.holdSec + c.fallSec;
    for (int v = 0; v < c.voices; ++v) {
        const float lag = rng.range(0.0f, kCrowdMaxLagSec);
        const float rise = c.riseSec * rng.range(0.6f, kCrowdMaxRiseStretch);
        const float hold = c.holdSec * rng.range(0.6f, kCrowdMaxHoldStretch);
        const float fall = c.fallSec * rng.range(0.5f, 1.0f);
        const float baseHz = rng.range(c.lowHz, c.highHz);
        const float vibHz = rng.range(4.0f, 7.0f);
        const float vibDepth = rng.range(0.006f, 0.02f);
        const float level = rng.range(0.4f, 1.0f);
        Oscillator src(Oscillator::Shape::Saw, rng.uniform());
        Oscillator vib(Oscillator::Shape::Sine, rng.uniform());
        Svf f1(c.formant1Hz * rng.range(0.85f, 1.15f), 4.0f);
        Svf f2(c.formant2Hz * rng.range(0.85f, 1.15f), 5.0f);
        Svf f3(kPresenceHz * rng.range(0.9f, 1.1f), 3.0f);
        Rng breath(c.seed * 131u + static_cast<std::uint32_t>(v));
        OnePole distance(c.distanceHz);
        const std::size_t start = framesFor(c.startSec + lag);
        const float voiceSec = rise + hold + fall;
        const std::size_t len = framesFor(voiceSec);
        for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
            const float t = secondsAt(i);
            float env = t < rise ? t / rise : (t < rise + hold ? 1.0f : 1.0f - (t - rise - hold) / fall);
            env = std::max(0.0f, env);
            env *= env;
            const float glide = std::exp2(c.glideSemitones / 12.0f * std::min(1.0f, t / voiceSec));
            const float hz = baseHz * glide * (1.0f + vibDepth * vib.next(vibHz));
            const float x = src.next(hz) + 0.3f * breath.bipolar();
            const float s =
                distance.process(f1.process(x).band + 0.6f * f2.process(x).band + c.presence * f3.process(x).band);
            out[start + i] += gain * level * env * s * (1.0f / std::sqrt(static_cast<float>(c.voices)));
        }
    }
    // The roar: what thousands of voices further away blur into.
    Svf roar(900.0f, 0.6f);
    OnePole far1(c.distanceHz * 0.85f), far2(c.distanceHz * 0.85f);
    Rng rng2(c.seed ^ 0xabcdefu);
    const float phaseA = rng2.range(0.0f, kTwoPi);
    const float phaseB = rng2.range(0.0f, kTwoPi);
    const std::size_t start = framesFor(c.startSec);
    const std::size_t len = framesFor(totalSec);
    for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = secondsAt(i);
        float env = t < c.riseSec ? t / c.riseSec
                                  : (t < c.riseSec + c.holdSec ? 1.0f : 1.0f - (t - c.riseSec - c.holdSec) / c.fallSec);
        env = std::max(0.0f, env);
        // The roar rises and falls a little as parts of the stand join in.
        const float swell =
            1.0f + 0.25f * std::sin(kTwoPi * 0.7f * t + phaseA) + 0.15f * std::sin(kTwoPi * 1.9f * t + phaseB);
        const float r = far2.process(far1.process(roar.process(rng2.bipolar()).band));
        out[start + i] += gain * c.roarGain * env * swell * r;
    }
}

// A sine bell made by frequency modulation at an inharmonic ratio; its brightness dies away before its body.
void addBell(std::vector<float>& out, float startSec, float hz, float gain, float ratio, float index, float decaySec) {
    const std::size_t start = framesFor(startSec);
    const std::size_t len = framesFor(decaySec * 7.0f);
    float carrier = 0.0f, modulator = 0.0f;
    for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = secondsAt(i);
        const float idx = index * std::exp(-t / (decaySec * 0.3f));
        const float s = std::sin(kTwoPi * carrier + idx * std::sin(kTwoPi * modulator));
        const float env = std::min(1.0f, t / 0.002f) * std::exp(-t / decaySec);
        out[start + i] += gain * env * s;
        carrier += hz / kSampleRate;
        modulator += hz * ratio / kSampleRate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
    }
}

// A burst of band-passed noise with an exponential tail: clicks, claps, crackles.
void addNoiseBurst(std::vector<float>& out, float startSec, float hz, float q, float gain, float tauSec, Rng& rng) {
    Svf band(hz, q);
    const std::size_t start = framesFor(startSec);
    const std::size_t len = framesFor(tauSec * 8.0f);
    for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = secondsAt(i);
        const float env = std::min(1.0f, t / 0.0004f) * std::exp(-t / tauSec);
        out[start + i] += gain * env * band.process(rng.bipolar()).band;
    }
}

}  // namespace

Audio makeWhistle(std::size_t frames) {
    // The pea inside the whistle rattles about 27 times a second and flips the tone between two pitches.
    constexpr float blastSec = 0.74f;
    constexpr float lowHz = 2650.0f, highHz = 3050.0f;
    constexpr float trillHz = 27.0f;
    Audio a = monoOf(frames);
    Rng rng(101);
    Oscillator tone(Oscillator::Shape::Sine), overtone(Oscillator::Shape::Sine), trill(Oscillator::Shape::Sine);
    OnePole jitter(8.0f);
    Svf breath(2850.0f, 2.5f);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = secondsAt(i);
        const float env = adsr(t, blastSec, 0.025f, 0.12f, 0.85f, 0.09f);
        if (env <= 0.0f && t > blastSec) break;
        const float flip = std::tanh(4.0f * trill.next(trillHz * (1.0f + 3.0f * jitter.process(rng.bipolar()))));
        const float droop = 1.0f - 0.05f * std::max(0.0f, (t - 0.55f) / 0.3f);
        const float hz = (0.5f * (lowHz + highHz) + 0.5f * (highHz - lowHz) * flip) * droop;
        const float body = 0.8f * tone.next(hz) + 0.12f * overtone.next(2.0f * hz);
        const float air = 0.22f * breath.process(rng.bipolar()).band;
        mono(a)[i] = env * ((0.8f + 0.2f * flip) * body + air);
    }
    return a;
}

// The mid-range of an impact: under the weight (which only headphones carry) a body and a click; the knock
// below carries what a small speaker, passing little below 500-800 Hz, plays of it.
void addImpactBody(std::vector<float>& out, float startSec, float gain, float bodyHz, float clickHz,
                   std::uint32_t seed) {
    addThump(out, {.startSec = startSec,
                   .gain = 0.55f * gain,
                   .fromHz = bodyHz * 1.6f,
                   .toHz = bodyHz,
                   .pitchTauSec = 0.006f,
                   .ampTauSec = 0.03f,
                   .noiseHz = clickHz,
                   .noiseQ = 1.1f,
                   .noiseGain = 1.6f,
                   .noiseTauSec = 0.004f,
                   .seed = seed});
    Rng rng(seed * 7u + 1u);
    addNoiseBurst(out, startSec, bodyHz * 1.8f, 1.3f, 0.9f * gain, 0.018f, rng);
}

// What a phone speaker carries of an impact: a hollow knock of a few inharmonic partials between
// 1 and 4 kHz and a sharp click on its front, so the hit keeps its level behind a 600 Hz high-pass.
void addKnock(std::vector<float>& out, float startSec, float gain, float hz, float clickHz, std::uint32_t seed) {
    constexpr float partialRatios[] = {1.0f, 1.58f, 2.37f};
    constexpr float partialGains[] = {1.0f, 0.6f, 0.35f};
    constexpr float partialTauSec[] = {0.045f, 0.03f, 0.018f};
    const std::size_t start = framesFor(startSec);
    const std::size_t len = framesFor(0.2f);
    float phase[3] = {0, 0, 0};
    for (std::size_t i = 0; i < len && start + i < out.size(); ++i) {
        const float t = secondsAt(i);
        const float attack = std::min(1.0f, t / 0.0005f);
        float s = 0.0f;
        for (int p = 0; p < 3; ++p) {
            s += partialGains[p] * std::exp(-t / partialTauSec[p]) * std::sin(kTwoPi * phase[p]);
            phase[p] += hz * partialRatios[p] / kSampleRate;
            phase[p] -= std::floor(phase[p]);
        }
        out[start + i] += gain * attack * s;
    }
    Rng rng(seed);
    addNoiseBurst(out, startSec, clickHz, 1.4f, 1.4f * gain, 0.003f, rng);
}

Audio makeKick(std::size_t frames) {
    Audio a = monoOf(frames);
    addThump(mono(a), {.gain = 0.3f,
                       .fromHz = 200.0f,
                       .toHz = 60.0f,
                       .pitchTauSec = 0.018f,
                       .ampTauSec = 0.06f,
                       .noiseHz = 1900.0f,
                       .noiseQ = 0.9f,
                       .noiseGain = 1.6f,
                       .noiseTauSec = 0.009f,
                       .seed = 11});
    // The hollow "pock" of an inflated ball and the slap of the leather.
    addThump(mono(a), {.gain = 0.6f,
                       .fromHz = 700.0f,
                       .toHz = 520.0f,
                       .pitchTauSec = 0.01f,
                       .ampTauSec = 0.035f,
                       .noiseGain = 0.0f,
                       .seed = 12});
    addImpactBody(mono(a), 0.0f, 0.9f, 520.0f, 3400.0f, 13);
    addKnock(mono(a), 0.0f, 0.5f, 1150.0f, 3000.0f, 14);
    // As for a landing: the first crack rounded off so the knock comes up to its level.
    normalise(a, 1.0f);
    softClip(a, 3.0f);
    return a;
}

Audio makeLanded(std::size_t frames) {
    Audio a = monoOf(frames);
    addThump(mono(a), {.gain = 0.4f,
                       .fromHz = 140.0f,
                       .toHz = 55.0f,
                       .pitchTauSec = 0.025f,
                       .ampTauSec = 0.06f,
                       .noiseHz = 2600.0f,
                       .noiseQ = 0.5f,
                       .noiseGain = 0.9f,
                       .noiseTauSec = 0.035f,
                       .seed = 21});
    addImpactBody(mono(a), 0.0f, 1.0f, 420.0f, 2800.0f, 23);
    addKnock(mono(a), 0.0f, 0.5f, 980.0f, 2600.0f, 25);
    // A small rebound a sixth of a second later.
    addThump(mono(a), {.startSec = 0.16f,
                       .gain = 0.2f,
                       .fromHz = 120.0f,
                       .toHz = 60.0f,
                       .pitchTauSec = 0.02f,
                       .ampTauSec = 0.05f,
                       .noiseHz = 2600.0f,
                       .noiseQ = 0.5f,
                       .noiseGain = 0.6f,
                       .noiseTauSec = 0.02f,
                       .seed = 22});
    addImpactBody(mono(a), 0.16f, 0.35f, 450.0f, 2800.0f, 24);
    addKnock(mono(a), 0.16f, 0.2f, 1040.0f, 2600.0f, 26);
    // Rounding the first crack off lets the body, what a listener hears as weight, come up to its level.
    normalise(a, 1.0f);
    softClip(a, 3.0f);
    return a;
}

Audio makeBlocked(std::size_t frames) {
    constexpr float kBlockedDrive = 2.0f;
    Audio a = monoOf(frames);
    addThump(mono(a), {.gain = 0.35f,
                       .fromHz = 150.0f,
                       .toHz = 45.0f,
                       .pitchTauSec = 0.02f,
                       .ampTauSec = 0.11f,
                       .noiseHz = 700.0f,
                       .noiseQ = 0.7f,
                       .noiseGain = 1.2f,
                       .noiseTauSec = 0.03f,
                       .seed = 31});
    addKnock(mono(a), 0.0f, 0.6f, 760.0f, 2200.0f, 33);
    // The crowd's disappointed "ooh", falling in pitch.
    addCrowd(mono(a),
             {.voices = 14,
              .startSec = 0.06f,
              .riseSec = 0.14f,
              .holdSec = 0.18f,
              .fallSec = 0.3f,
              .lowHz = 170.0f,
              .highHz = 300.0f,
              .glideSemitones = -4.0f,
              .formant1Hz = 330.0f,
              .formant2Hz = 850.0f,
              .roarGain = 0.25f,
              .distanceHz = 4000.0f,
              .presence = 0.8f,
              .seed = 32},
             0.55f);
    // The thud's first crack rounded off, as for a landing, so the knock and the voices come up.
    normalise(a, 1.0f);
    softClip(a, kBlockedDrive);
    return a;
}

Audio makeStadium(std::size_t frames) {
    Audio a = monoOf(frames);
    auto& out = mono(a);
    // Half the crowd shouts "ah", half "eh".
    addCrowd(out,
             {.voices = 16,
              .startSec = 0.0f,
              .riseSec = 0.35f,
              .holdSec = 2.0f,
              .fallSec = 1.3f,
              .lowHz = 180.0f,
              .highHz = 420.0f,
              .glideSemitones = 2.0f,
              .formant1Hz = 760.0f,
              .formant2Hz = 1180.0f,
              .roarGain = 0.6f,
              .distanceHz = 7000.0f,
              .presence = 0.9f,
              .seed = 41},
             1.0f);
    addCrowd(out,
             {.voices = 14,
              .startSec = 0.05f,
              .riseSec = 0.3f,
              .holdSec = 2.1f,
              .fallSec = 1.2f,
              .lowHz = 200.0f,
              .highHz = 460.0f,
              .glideSemitones = 3.0f,
              .formant1Hz = 520.0f,
              .formant2Hz = 1750.0f,
              .roarGain = 0.3f,
              .distanceHz = 7000.0f,
              .presence = 0.9f,
              .seed = 42},
             0.9f);
    // Clapping: a Poisson rain of short claps, densest while the cheer is at its height.
    Rng rng(43);
    for (float t = 0.15f; t < 3.3f; t += -std::log(1.0f - rng.uniform() * 0.999f) / 28.0f)
        addNoiseBurst(out, t, rng.range(1400.0f, 3200.0f), 1.0f, rng.range(0.3f, 0.7f), 0.006f, rng);
    // The air of an open stadium: the hiss of breath and far claps that a muffled crowd lacks.
    Svf air(4500.0f, 0.6f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = secondsAt(i);
        const float env = std::min(1.0f, t / 0.3f) * std::clamp((3.6f - t) / 1.2f, 0.0f, 1.0f);
        out[i] += 0.3f * env * air.process(rng.bipolar()).high;
    }
    // Two fans whistling with their fingers.
    for (float start : {0.5f, 1.7f}) {
        Oscillator w(Oscillator::Shape::Sine);
        const std::size_t s0 = framesFor(start);
        const std::size_t len = framesFor(0.5f);
        for (std::size_t i = 0; i < len && s0 + i < out.size(); ++i) {
            const float t = secondsAt(i);
            const float hz = 2100.0f + 700.0f * std::sin(kPi * std::min(1.0f, t / 0.5f));
            out[s0 + i] += 0.08f * adsr(t, 0.4f, 0.03f, 0.1f, 0.8f, 0.1f) * w.next(hz);
        }
    }
    return a;
}

Audio makeDefeat(std::size_t frames) {
    // The classic sad trombone: three short notes a semitone apart and a long last one with a wobble.
    struct Wah {
        float startSec, lengthSec;
        int midi;
    };
    constexpr Wah notes[] = {{0.0f, 0.3f, 58}, {0.36f, 0.3f, 57}, {0.72f, 0.3f, 56}, {1.08f, 0.72f, 55}};
    Audio a = monoOf(frames);
    for (const Wah& n : notes) {
        Oscillator saw(Oscillator::Shape::Saw), pulse(Oscillator::Shape::Pulse), vib(Oscillator::Shape::Sine);
        Svf mute;
        const std::size_t s0 = framesFor(n.startSec);
        const std::size_t len = framesFor(n.lengthSec + 0.12f);
        const bool last = n.midi == 55;
        for (std::size_t i = 0; i < len && s0 + i < frames; ++i) {
            const float t = secondsAt(i);
            // The player's hand opens the mute at the start of each note, then closes it.
            const float wah = (1.0f - std::exp(-t / 0.04f)) * std::exp(-t / (last ? 0.5f : 0.2f));
            mute.set(320.0f + 1500.0f * wah, 2.2f);
            const float depth = last ? 0.03f * std::min(1.0f, t / 0.3f) : 0.004f;
            const float hz = midiToHz(static_cast<float>(n.midi)) * (1.0f + depth * vib.next(last ? 6.0f : 5.0f));
            const float x = 0.6f * saw.next(hz) + 0.4f * pulse.next(hz, 0.4f);
            mono(a)[s0 + i] += adsr(t, n.lengthSec, 0.02f, 0.1f, 0.8f, 0.1f) * mute.process(x).low;
        }
    }
    return a;
}

Audio makeClick(std::size_t frames) {
    Audio a = monoOf(frames);
    Rng rng(61);
    Oscillator tock(Oscillator::Shape::Sine);
    Svf hiss(6000.0f, 0.7f);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = secondsAt(i);
        const float hz = 700.0f + 1100.0f * std::exp(-t / 0.006f);
        mono(a)[i] = 0.85f * std::exp(-t / 0.009f) * tock.next(hz) +
                     0.3f * std::exp(-t / 0.0015f) * hiss.process(rng.bipolar()).high;
    }
    return a;
}

Audio makeBonus(std::size_t frames) {
    Audio a = monoOf(frames);
    constexpr int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    constexpr float stepSec = 0.055f;
    for (int i = 0; i < 4; ++i) {
        const float hz = midiToHz(static_cast<float>(notes[i]));
        addBell(mono(a), stepSec * static_cast<float>(i), hz, 0.45f, 3.5f, 0.9f, 0.22f + 0.04f * static_cast<float>(i));
        addBell(mono(a), stepSec * static_cast<float>(i), hz * 2.0f, 0.12f, 1.0f, 0.3f, 0.1f);
    }
    return a;
}

Audio makeSpawn(std::size_t frames) {
    Audio a = monoOf(frames);
    auto& out = mono(a);
    Oscillator sine(Oscillator::Shape::Sine), octave(Oscillator::Shape::Sine), twelfth(Oscillator::Shape::Sine);
    Oscillator flutter(Oscillator::Shape::Sine);
    constexpr float sweepSec = 0.26f;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = secondsAt(i);
        const float hz = 480.0f * std::exp2(2.1f * std::min(1.0f, t / sweepSec));
        const float f = hz * (1.0f + 0.03f * flutter.next(32.0f));
        const float env = adsr(t, sweepSec, 0.006f, 0.05f, 0.8f, 0.16f);
        out[i] += env * (0.5f * sine.next(f) + 0.3f * octave.next(2.0f * f) + 0.1f * twelfth.next(3.0f * f));
    }
    // Sparkles on top as the sweep arrives.
    constexpr int sparkles[] = {100, 103, 107};  // E7 G7 B7
    for (int k = 0; k < 3; ++k)
        addBell(out, 0.2f + 0.065f * static_cast<float>(k), midiToHz(static_cast<float>(sparkles[k])), 0.22f, 2.0f,
                0.6f, 0.06f);
    return a;
}

Audio makeShutter(std::size_t frames) {
    Audio a = monoOf(frames);
    auto& out = mono(a);
    Rng rng(81);
    // Opening and closing of the shutter, each a bright click with a softer echo of the mechanism.
    addNoiseBurst(out, 0.0f, 3800.0f, 1.4f, 1.0f, 0.004f, rng);
    addNoiseBurst(out, 0.012f, 2400.0f, 1.6f, 0.5f, 0.005f, rng);
    addNoiseBurst(out, 0.085f, 3100.0f, 1.4f, 0.85f, 0.004f, rng);
    addNoiseBurst(out, 0.096f, 1900.0f, 1.6f, 0.45f, 0.006f, rng);
    addThump(out, {.startSec = 0.085f,
                   .gain = 0.35f,
                   .fromHz = 260.0f,
                   .toHz = 170.0f,
                   .pitchTauSec = 0.01f,
                   .ampTauSec = 0.015f,
                   .noiseGain = 0.0f,
                   .seed = 82});
    // The flash recharging: a thin rising whine.
    Oscillator whine(Oscillator::Shape::Sine);
    const std::size_t s0 = framesFor(0.12f);
    for (std::size_t i = 0; s0 + i < frames; ++i) {
        const float t = secondsAt(i);
        const float hz = 3000.0f + 2200.0f * std::min(1.0f, t / 0.3f);
        out[s0 + i] += 0.16f * adsr(t, 0.22f, 0.08f, 0.05f, 0.9f, 0.08f) * whine.next(hz);
    }
    return a;
}

Audio makePressRoom(std::size_t frames) {
    // A room of journalists talking among themselves: each talker strings syllables (a buzz through two
    // gliding vowel formants) into phrases, with pauses between them.
    struct Vowel {
        float f1, f2;
    };
    constexpr Vowel vowels[] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}, {440, 1020}};
    constexpr int talkers = 10;
    constexpr int formantUpdateFrames = 16;  // formant coefficients move smoothly enough at this rate
    Audio a = monoOf(frames);
    auto& out = mono(a);
    const float totalSec = secondsAt(frames);
    for (int k = 0; k < talkers; ++k) {
        Rng rng(900u + static_cast<std::uint32_t>(k));
        const float baseHz = rng.range(95.0f, 230.0f);
        const float level = rng.range(0.35f, 1.0f);
        Oscillator glottis(Oscillator::Shape::Saw, rng.uniform());
        Svf f1, f2;
        OnePole f1Glide(12.0f), f2Glide(12.0f), pitchGlide(3.0f), levelGlide(30.0f);
        Svf hiss(4000.0f, 1.0f);
        float t = rng.range(-2.0f, 0.5f);  // some are already mid-sentence when we walk in
        std::size_t i = 0;
        float target1 = 500.0f, target2 = 1500.0f, targetPitch = baseHz, syllableEnd = 0.0f, phraseEnd = 0.0f;
        float syllableStart = 0.0f, syllableLevel = 0.0f;
        bool talking = false;
        for (; i < frames; ++i, t += 1.0f / kSampleRate) {
            if (t >= phraseEnd) {
                talking = !talking;
                phraseEnd = t + (talking ? rng.range(1.2f, 3.8f) : rng.range(0.3f, 1.8f));
                targetPitch = baseHz * rng.range(1.0f, 1.2f);
            }
            if (t >= syllableEnd) {
                syllableStart = t;
                syllableEnd = t + rng.range(0.11f, 0.26f);
                const Vowel& v = vowels[rng.nextU32() % 6];
                target1 = v.f1 * rng.range(0.9f, 1.1f);
                target2 = v.f2 * rng.range(0.9f, 1.1f);
                syllableLevel = talking ? rng.range(0.5f, 1.0f) : 0.0f;
                targetPitch *= rng.range(0.96f, 1.02f);  // sentences drift downwards
            }
            if (i % formantUpdateFrames == 0) {
                f1.set(f1Glide.process(target1), 5.0f);
                f2.set(f2Glide.process(target2), 6.0f);
            }
            const float u = (t - syllableStart) / (syllableEnd - syllableStart);
            const float shape = std::sin(kPi * std::clamp(u, 0.0f, 1.0f));
            const float amp = levelGlide.process(syllableLevel * shape * shape);
            const float consonant = u < 0.12f ? 0.25f * syllableLevel : 0.0f;
            const float x = glottis.next(pitchGlide.process(targetPitch));
            const float voice = f1.process(x).band + 0.5f * f2.process(x).band;
            out[i] += level * (amp * voice + consonant * hiss.process(rng.bipolar()).band);
        }
    }
    // The room itself: a low hum of air and distance, and the far wall softening everything.
    Rng room(999);
    OnePole wall1(2800.0f), wall2(2800.0f), air(300.0f);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = wall2.process(wall1.process(out[i])) + 0.4f * air.process(room.bipolar());
    fadeEdges(a, 0.6f, std::min(1.2f, totalSec / 4.0f));
    return a;
}

namespace {

// Plays `in` faster by `factor` (pitch and speed together, as a tape would), band-limited first so the
// raised pitch does not fold back below Nyquist.
std::vector<float> speedUp(std::vector<float> in, float factor, std::size_t frames) {
    const float cutoffHz = 0.45f * kSampleRate / factor;
    Svf first(cutoffHz, 0.54f), second(cutoffHz, 1.31f);  // fourth-order Butterworth as two sections
    for (float& x : in) x = second.process(first.process(x).low).low;
    std::vector<float> out(frames, 0.0f);
    auto at = [&](long i) {
        return i >= 0 && i < static_cast<long>(in.size()) ? in[static_cast<std::size_t>(i)] : 0.0f;
    };
    for (std::size_t i = 0; i < frames; ++i) {
        // Four-point Hermite interpolation between the input frames around the read position.
        const double pos = static_cast<double>(i) * factor;
        const long k = static_cast<long>(pos);
        const float u = static_cast<float>(pos - static_cast<double>(k));
        const float xm = at(k - 1), x0 = at(k), x1 = at(k + 1), x2 = at(k + 2);
        const float c1 = 0.5f * (x1 - xm), c2 = xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2,
                    c3 = 0.5f * (x2 - xm) + 1.5f * (x0 - x1);
        out[i] = ((c3 * u + c2) * u + c1) * u + x0;
    }
    return out;
}

}  // namespace

Audio makeGoal(std::size_t frames) {
    // What the player hears: the ball thumping into the net, the mesh swishing and rattling, the crowd
    // roaring. The penalty game plays this file at kGoalPlaybackPitch, so it is stored that much faster.
    const std::size_t heardFrames = static_cast<std::size_t>(static_cast<float>(frames) / kGoalPlaybackPitch);
    std::vector<float> heard(heardFrames, 0.0f);
    addThump(heard, {.gain = 0.8f,
                     .fromHz = 170.0f,
                     .toHz = 55.0f,
                     .pitchTauSec = 0.02f,
                     .ampTauSec = 0.09f,
                     .noiseHz = 1500.0f,
                     .noiseGain = 0.9f,
                     .noiseTauSec = 0.01f,
                     .seed = 121});
    Rng rng(122);
    Svf mesh;
    Oscillator rattle(Oscillator::Shape::Sine);
    const std::size_t netLen = std::min(heardFrames, framesFor(0.6f));
    for (std::size_t i = 0; i < netLen; ++i) {
        const float t = secondsAt(i);
        // The swish darkens as the mesh stretches and rattles as it springs back.
        mesh.set(1800.0f + 3200.0f * std::exp(-t / 0.12f), 1.1f);
        const float env = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.14f);
        heard[i] += 0.7f * env * (0.75f + 0.25f * rattle.next(19.0f)) * mesh.process(rng.bipolar()).band;
    }
    addCrowd(heard,
             {.voices = 18,
              .startSec = 0.05f,
              .riseSec = 0.25f,
              .holdSec = 1.3f,
              .fallSec = 0.9f,
              .lowHz = 190.0f,
              .highHz = 440.0f,
              .glideSemitones = 3.0f,
              .formant1Hz = 780.0f,
              .formant2Hz = 1200.0f,
              .roarGain = 0.7f,
              .seed = 123},
             1.0f);
    Audio a = monoOf(frames);
    mono(a) = speedUp(std::move(heard), 1.0f / kGoalPlaybackPitch, frames);
    return a;
}

Audio makeFanfare(std::size_t frames) {
    // Brass section: detuned saws through a filter that opens as each note is blown, playing
    // G G G C | E G | a held C major chord, with timpani and a cymbal under the big entries.
    struct Blow {
        float startSec, lengthSec;
        int midi;
        float gain;
    };
    constexpr Blow notes[] = {
        {0.00f, 0.11f, 67, 0.7f}, {0.14f, 0.11f, 67, 0.7f},  {0.28f, 0.11f, 67, 0.75f}, {0.42f, 0.32f, 72, 0.9f},
        {0.78f, 0.14f, 76, 0.8f}, {0.95f, 0.14f, 79, 0.85f}, {1.12f, 1.2f, 72, 0.7f},   {1.12f, 1.2f, 76, 0.6f},
        {1.12f, 1.2f, 79, 0.6f},  {1.12f, 1.2f, 84, 0.55f},  {1.12f, 1.2f, 60, 0.5f},
    };
    Audio a = monoOf(frames);
    auto& out = mono(a);
    for (const Blow& n : notes) {
        Oscillator s1(Oscillator::Shape::Saw), s2(Oscillator::Shape::Saw, 0.37f), vib(Oscillator::Shape::Sine);
        Svf bell;
        const float hz = midiToHz(static_cast<float>(n.midi));
        const std::size_t s0 = framesFor(n.startSec);
        const std::size_t len = framesFor(n.lengthSec + 0.2f);
        for (std::size_t i = 0; i < len && s0 + i < frames; ++i) {
            const float t = secondsAt(i);
            const float env = adsr(t, n.lengthSec, 0.018f, 0.08f, 0.8f, 0.16f);
            if (i % 8 == 0) bell.set(400.0f + 3200.0f * std::min(1.0f, t / 0.05f) * (0.6f + 0.4f * env), 0.9f);
            const float f = hz * (1.0f + 0.004f * std::min(1.0f, t / 0.4f) * vib.next(5.5f));
            const float x = s1.next(f * 1.003f) + s2.next(f * 0.997f);
            out[s0 + i] += n.gain * 0.5f * env * bell.process(x).low;
        }
    }
    addThump(out, {.startSec = 0.42f,
                   .gain = 0.6f,
                   .fromHz = 110.0f,
                   .toHz = 82.0f,
                   .pitchTauSec = 0.05f,
                   .ampTauSec = 0.25f,
                   .noiseHz = 400.0f,
                   .noiseGain = 0.3f,
                   .noiseTauSec = 0.03f,
                   .seed = 131});
    addThump(out, {.startSec = 1.12f,
                   .gain = 0.8f,
                   .fromHz = 90.0f,
                   .toHz = 65.0f,
                   .pitchTauSec = 0.05f,
                   .ampTauSec = 0.4f,
                   .noiseHz = 400.0f,
                   .noiseGain = 0.3f,
                   .noiseTauSec = 0.03f,
                   .seed = 132});
    Rng rng(133);
    Svf sizzle(7000.0f, 0.5f);
    const std::size_t c0 = framesFor(1.12f);
    for (std::size_t i = 0; c0 + i < frames; ++i) {
        const float t = secondsAt(i);
        out[c0 + i] += 0.14f * std::exp(-t / 0.5f) * sizzle.process(rng.bipolar()).high;
    }
    return a;
}

Audio makeRunLoop(std::size_t frames) {
    assert(frames == kRunLoopFrames && "the running loop is eight whole steps long");
    Audio a = monoOf(frames);
    auto& out = mono(a);
    std::vector<float> step(framesFor(0.5f));  // long enough for every tail; it overlaps the next step
    for (int k = 0; k < 8; ++k) {
        Rng rng(200u + static_cast<std::uint32_t>(k));
        std::fill(step.begin(), step.end(), 0.0f);
        const bool leftFoot = (k % 2) == 0;
        const float weight = (leftFoot ? 1.0f : 0.86f) * rng.range(0.92f, 1.0f);
        addThump(step, {.gain = 0.5f * weight,
                        .fromHz = 95.0f,
                        .toHz = 48.0f,
                        .pitchTauSec = 0.012f,
                        .ampTauSec = 0.035f,
                        .noiseHz = 2300.0f,
                        .noiseQ = 0.7f,
                        .noiseGain = 1.3f,
                        .noiseTauSec = 0.022f,
                        .seed = 210u + static_cast<std::uint32_t>(k)});
        addImpactBody(step, 0.0f, 0.8f * weight, leftFoot ? 380.0f : 350.0f, 2500.0f,
                      220u + static_cast<std::uint32_t>(k));
        addKnock(step, 0.0f, 0.4f * weight, leftFoot ? 900.0f : 840.0f, 2400.0f, 230u + static_cast<std::uint32_t>(k));
        // The toe pushing off a moment after the heel lands, tearing a little grass.
        addNoiseBurst(step, 0.028f, leftFoot ? 3200.0f : 2900.0f, 0.8f, 0.55f * weight, 0.025f, rng);
        addNoiseBurst(step, 0.03f, 6000.0f, 0.6f, 0.12f * weight, 0.04f, rng);
        const long jitter = static_cast<long>(rng.range(-250.0f, 250.0f));  // a few milliseconds, not a machine
        const long start = static_cast<long>(static_cast<std::size_t>(k) * kRunStepFrames) + jitter;
        mixInto(out, step, start, 1.0f, true);
    }
    // As for a landing: the heel's crack rounded off so the step's body comes up to the others' level.
    normalise(a, 1.0f);
    softClip(a, 3.0f);
    return a;
}

Audio makeConfetti(std::size_t frames) {
    Audio a = monoOf(frames);
    auto& out = mono(a);
    Rng rng(141);
    // The popper's bang: a broadband crack on a low puff of air.
    // It is kept small next to the paper: the bang's peak sets the master level, and the paper is what must
    // be heard over the stadium cheer it plays with.
    addNoiseBurst(out, 0.0f, 2500.0f, 0.4f, 0.5f, 0.012f, rng);
    addNoiseBurst(out, 0.006f, 900.0f, 0.5f, 0.25f, 0.03f, rng);
    // Then the paper: a thinning rain of tiny crackles and a soft hiss of paper settling.
    const float endSec = secondsAt(frames) - 0.1f;
    for (float t = 0.06f; t < endSec;) {
        const float density = 320.0f * std::exp(-t / 0.8f) + 20.0f;
        const float fade = std::exp(-t / 1.3f);
        addNoiseBurst(out, t, rng.range(2500.0f, 8000.0f), 2.0f, rng.range(0.3f, 0.6f) * fade,
                      rng.range(0.002f, 0.005f), rng);
        t += -std::log(1.0f - rng.uniform() * 0.999f) / density;
    }
    Svf hiss(5000.0f, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = secondsAt(i);
        out[i] += 0.2f * std::min(1.0f, t / 0.05f) * std::exp(-t / 1.0f) * hiss.process(rng.bipolar()).high;
    }
    // The crackles' peaks set the master level: rounding them off lets the flutter be heard over the cheer.
    normalise(a, 1.0f);
    softClip(a, 3.0f);
    return a;
}

}  // namespace pralvio::packgen
