#include "Music.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>
#include <string_view>

namespace pralvio::packgen {

namespace {

float secondsAt(std::size_t i) {
    return static_cast<float>(i) / kSampleRate;
}

// ---- Instruments: each renders one note into its own buffer, tail included. ----

std::vector<float> bassVoice(float hz, float gateSec, float velocity) {
    constexpr float releaseSec = 0.06f;
    std::vector<float> v(framesFor(gateSec + releaseSec));
    Oscillator saw(Oscillator::Shape::Saw), sub(Oscillator::Shape::Sine);
    Svf filter;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        if (i % 8 == 0) filter.set(220.0f + 1500.0f * velocity * std::exp(-t / 0.09f), 1.3f);
        const float x = 0.6f * saw.next(hz) + 0.7f * sub.next(hz);
        v[i] = adsr(t, gateSec, 0.004f, 0.15f, 0.7f, releaseSec) * filter.process(x).low;
    }
    return v;
}

// Electric-piano-like pluck: a sine with a touch of frequency modulation that dies away.
std::vector<float> keysVoice(float hz, float gateSec, float velocity) {
    constexpr float releaseSec = 0.25f;
    std::vector<float> v(framesFor(gateSec + releaseSec));
    float carrier = 0.0f, modulator = 0.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float index = (0.6f + 1.4f * velocity) * std::exp(-t / 0.12f);
        const float s = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
        v[i] = adsr(t, gateSec, 0.002f, 0.4f, 0.35f, releaseSec) * std::exp(-t / 1.2f) * s;
        carrier += hz / kSampleRate;
        modulator += 2.0f * hz / kSampleRate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
    }
    return v;
}

std::vector<float> padVoice(float hz, float gateSec, float detune, float startPhase) {
    constexpr float releaseSec = 0.5f;
    std::vector<float> v(framesFor(gateSec + releaseSec));
    Oscillator a(Oscillator::Shape::Saw, startPhase), b(Oscillator::Shape::Saw, 1.0f - startPhase);
    Svf filter(950.0f, 0.7f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float x = a.next(hz * (1.0f + detune)) + b.next(hz * (1.0f - 0.5f * detune));
        v[i] = adsr(t, gateSec, 0.25f, 0.4f, 0.75f, releaseSec) * filter.process(x).low;
    }
    return v;
}

std::vector<float> leadVoice(float hz, float gateSec, float velocity) {
    constexpr float releaseSec = 0.09f;
    std::vector<float> v(framesFor(gateSec + releaseSec));
    Oscillator pulse(Oscillator::Shape::Pulse), saw(Oscillator::Shape::Saw, 0.25f), vib(Oscillator::Shape::Sine);
    Svf filter;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        if (i % 8 == 0) filter.set(2200.0f + 2200.0f * velocity * std::exp(-t / 0.08f), 0.9f);
        // Vibrato only on held notes, after the attack, as a singer would.
        const float depth = 0.006f * std::clamp((t - 0.18f) / 0.2f, 0.0f, 1.0f);
        const float f = hz * (1.0f + depth * vib.next(5.5f));
        const float x = 0.6f * pulse.next(f, 0.35f) + 0.3f * saw.next(f);
        v[i] = adsr(t, gateSec, 0.008f, 0.12f, 0.75f, releaseSec) * filter.process(x).low;
    }
    return v;
}

std::vector<float> bellVoice(float hz, float velocity) {
    std::vector<float> v(framesFor(1.4f));
    float carrier = 0.0f, modulator = 0.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float index = 1.3f * velocity * std::exp(-t / 0.15f);
        const float s = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
        const float tail = std::min(1.0f, (1.4f - t) / 0.1f);  // reach silence before the buffer ends
        v[i] = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.45f) * tail * s;
        carrier += hz / kSampleRate;
        modulator += 3.5f * hz / kSampleRate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
    }
    return v;
}

std::vector<float> kickVoice() {
    std::vector<float> v(framesFor(0.32f));
    Oscillator body(Oscillator::Shape::Sine);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float hz = 46.0f + 120.0f * std::exp(-t / 0.028f);
        const float tail = std::min(1.0f, (0.32f - t) / 0.05f);
        v[i] = std::min(1.0f, t / 0.0006f) * std::exp(-t / 0.13f) * tail * body.next(hz);
    }
    return v;
}

std::vector<float> snareVoice(std::uint32_t seed) {
    std::vector<float> v(framesFor(0.26f));
    Rng rng(seed);
    Oscillator tone(Oscillator::Shape::Sine);
    Svf rattle(3800.0f, 0.6f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float tail = std::min(1.0f, (0.26f - t) / 0.04f);
        const float head = 0.55f * std::exp(-t / 0.04f) * tone.next(190.0f + 40.0f * std::exp(-t / 0.01f));
        const float wires = 0.9f * std::exp(-t / 0.075f) * rattle.process(rng.bipolar()).band;
        v[i] = std::min(1.0f, t / 0.0005f) * tail * (head + wires);
    }
    return v;
}

std::vector<float> clapVoice(std::uint32_t seed) {
    std::vector<float> v(framesFor(0.25f));
    Rng rng(seed);
    Svf band(1400.0f, 1.3f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        // Several hands a few milliseconds apart, then the room.
        float env = 0.0f;
        for (float at : {0.0f, 0.009f, 0.019f})
            if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.004f));
        if (t >= 0.027f) env = std::max(env, 0.7f * std::exp(-(t - 0.027f) / 0.06f));
        const float tail = std::min(1.0f, (0.25f - t) / 0.04f);
        v[i] = std::min(1.0f, t / 0.0004f) * tail * env * band.process(rng.bipolar()).band;
    }
    return v;
}

std::vector<float> hatVoice(std::uint32_t seed, float decaySec) {
    const float lengthSec = decaySec * 6.0f;
    std::vector<float> v(framesFor(lengthSec));
    Rng rng(seed);
    Svf high(7500.0f, 0.7f), band(10000.0f, 1.5f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float x = rng.bipolar();
        const float tail = std::min(1.0f, (lengthSec - t) / (lengthSec * 0.2f));
        v[i] = std::min(1.0f, t / 0.0004f) * std::exp(-t / decaySec) * tail *
               (0.7f * high.process(x).high + 0.5f * band.process(x).band);
    }
    return v;
}

std::vector<float> crashVoice(std::uint32_t seed) {
    std::vector<float> v(framesFor(1.6f));
    Rng rng(seed);
    Svf high(5000.0f, 0.5f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = secondsAt(i);
        const float tail = std::min(1.0f, (1.6f - t) / 0.3f);
        v[i] = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.45f) * tail * high.process(rng.bipolar()).high;
    }
    return v;
}

// ---- Score ----

// A note of a melody, placed and timed in beats.
struct Note {
    double beat;
    double beats;
    int midi;
};

// MIDI number of a note name such as "C5", "F#4" or "Bb3".
int noteNumber(std::string_view name) {
    static constexpr int letters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    assert(!name.empty() && name[0] >= 'A' && name[0] <= 'G' && "note names start with A..G");
    int semitone = letters[name[0] - 'A'];
    std::size_t i = 1;
    if (i < name.size() && name[i] == '#')
        semitone += 1, ++i;
    else if (i < name.size() && name[i] == 'b')
        semitone -= 1, ++i;
    int octave = 0;
    for (; i < name.size(); ++i) octave = octave * 10 + (name[i] - '0');
    return 12 * (octave + 1) + semitone;
}

// A melody written as "E5:1 G5:0.5 r:1 | ..." (note or rest, colon, length in beats; bars are for the eye),
// starting at startBeat.
std::vector<Note> phrase(double startBeat, std::string_view text) {
    std::vector<Note> notes;
    double beat = startBeat;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '|')) ++pos;
        if (pos >= text.size()) break;
        const std::size_t end = text.find_first_of(" |", pos);
        const std::string_view token =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end;
        const std::size_t colon = token.find(':');
        assert(colon != std::string_view::npos && "melody tokens are NOTE:BEATS");
        const double beats = std::stod(std::string(token.substr(colon + 1)));
        if (token.substr(0, colon) != "r") notes.push_back({beat, beats, noteNumber(token.substr(0, colon))});
        beat += beats;
    }
    return notes;
}

// A bar's harmony: the bass root and the three tones the keys and the pad play (MIDI numbers).
struct Chord {
    int bassRoot;
    std::array<int, 3> tones;
};

// The instrument groups, each mixed on its own stereo bus.
enum Bus { Drums, Bass, Keys, Pad, Lead, Bell, BusCount };

// A small room: parallel damped comb filters into two allpasses per side (the right side's delays a little
// longer, for width). Like the echo it runs around the loop twice, so the last bars ring into the first.
Audio roomOf(const Audio& send, float feedback, float damping) {
    constexpr std::size_t combFrames[4] = {1116, 1188, 1277, 1356};
    constexpr std::size_t allpassFrames[2] = {556, 441};
    constexpr std::size_t rightSpreadFrames = 23;
    constexpr float inputGain = 0.015f;  // the combs add up to a lot of gain; this keeps the tail at send level
    const std::size_t n = send.frames();
    Audio wet = Audio::silent(2, n);
    for (std::size_t c = 0; c < 2; ++c) {
        const std::size_t spread = c == 0 ? 0 : rightSpreadFrames;
        std::vector<std::vector<float>> combs, allpasses;
        for (std::size_t len : combFrames) combs.emplace_back(len + spread, 0.0f);
        for (std::size_t len : allpassFrames) allpasses.emplace_back(len + spread, 0.0f);
        std::vector<std::size_t> combAt(4, 0), allpassAt(2, 0);
        std::vector<float> lowpass(4, 0.0f);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < n; ++i) {
                const float x = inputGain * (send.channels[0][i] + send.channels[1][i]);
                float out = 0.0f;
                for (std::size_t k = 0; k < 4; ++k) {
                    auto& buf = combs[k];
                    const float y = buf[combAt[k]];
                    lowpass[k] = y * (1.0f - damping) + lowpass[k] * damping;
                    buf[combAt[k]] = x + feedback * lowpass[k];
                    combAt[k] = (combAt[k] + 1) % buf.size();
                    out += y;
                }
                for (std::size_t k = 0; k < 2; ++k) {
                    auto& buf = allpasses[k];
                    const float delayed = buf[allpassAt[k]];
                    buf[allpassAt[k]] = out + 0.5f * delayed;
                    out = delayed - out;
                    allpassAt[k] = (allpassAt[k] + 1) % buf.size();
                }
                if (pass == 1) wet.channels[c][i] = out;
            }
    }
    return wet;
}

// The loop being written: one stereo bus per instrument group, every note wrapped around the loop's end.
class Arrangement {
public:
    Arrangement(std::size_t beatFrames, std::size_t loopFrames) : beatFrames_(beatFrames) {
        for (auto& b : buses_) b = Audio::silent(2, loopFrames);
    }
    // Seconds in a number of beats.
    float seconds(double beats) const {
        return static_cast<float>(beats * static_cast<double>(beatFrames_) / kSampleRate);
    }
    // Adds a rendered note at a beat position.
    void add(Bus bus, const std::vector<float>& voice, double beat, float gain, float pan) {
        mixPanned(buses_[bus], voice, std::lround(beat * static_cast<double>(beatFrames_)), gain, pan, true);
    }
    // Echoes a bus, left and right alternately; the loop runs through the delay twice so the echoes of its
    // last notes land on its first beats.
    void echo(Bus bus, double delayBeats, float feedback, float wet) {
        Audio& b = buses_[bus];
        const std::size_t delay = static_cast<std::size_t>(delayBeats * static_cast<double>(beatFrames_));
        std::vector<float> left(delay, 0.0f), right(delay, 0.0f);
        OnePole darkenL(3500.0f), darkenR(3500.0f);
        Audio out = b;
        std::size_t tap = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < b.frames(); ++i) {
                const float el = left[tap], er = right[tap];
                left[tap] = 0.5f * (b.channels[0][i] + b.channels[1][i]) + feedback * darkenR.process(er);
                right[tap] = feedback * darkenL.process(el);
                tap = (tap + 1) % delay;
                if (pass == 1) {
                    out.channels[0][i] = b.channels[0][i] + wet * el;
                    out.channels[1][i] = b.channels[1][i] + wet * er;
                }
            }
        b = std::move(out);
    }
    // Sums the buses with their levels, sends some of each into a shared room, and rounds off the peaks.
    Audio master(const std::array<float, BusCount>& levels, const std::array<float, BusCount>& roomSends,
                 float roomLevel) const {
        const std::size_t n = buses_[0].frames();
        Audio mix = Audio::silent(2, n), send = Audio::silent(2, n);
        for (std::size_t bus = 0; bus < BusCount; ++bus)
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < n; ++i) {
                    const float s = buses_[bus].channels[c][i];
                    mix.channels[c][i] += levels[bus] * s;
                    send.channels[c][i] += roomSends[bus] * s;
                }
        const Audio room = roomOf(send, 0.8f, 0.3f);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < n; ++i) mix.channels[c][i] += roomLevel * room.channels[c][i];
        // A loop's mean is its DC offset; taking it away cannot disturb the seam.
        for (auto& ch : mix.channels) {
            double sum = 0.0;
            for (float s : ch) sum += s;
            const auto mean = static_cast<float>(sum / static_cast<double>(ch.size()));
            for (float& s : ch) s -= mean;
        }
        normalise(mix, 1.0f);
        softClip(mix, 1.4f);
        return mix;
    }

private:
    std::size_t beatFrames_;
    std::array<Audio, BusCount> buses_;
};

// Pre-rendered drum hits; the noisy ones come in a few variants so repeats do not sound stamped.
struct DrumKit {
    std::vector<float> kick = kickVoice();
    std::array<std::vector<float>, 4> snare, clap, closedHat, openHat, shaker;
    std::vector<float> crash = crashVoice(77);
    DrumKit() {
        for (std::uint32_t k = 0; k < 4; ++k) {
            snare[k] = snareVoice(10 + k);
            clap[k] = clapVoice(20 + k);
            closedHat[k] = hatVoice(30 + k, 0.018f);
            openHat[k] = hatVoice(40 + k, 0.09f);
            shaker[k] = hatVoice(50 + k, 0.01f);
        }
    }
};

void addMelody(Arrangement& song, Bus bus, const std::vector<Note>& notes, float gain, float pan, int transpose = 0) {
    for (const Note& n : notes) {
        const float hz = midiToHz(static_cast<float>(n.midi + transpose));
        // Downbeats a little stronger than the notes between them.
        const bool strong = std::fmod(n.beat, 1.0) < 1e-6;
        const float velocity = strong ? 0.9f : 0.7f;
        if (bus == Bell)
            song.add(bus, bellVoice(hz, velocity), n.beat, gain, pan);
        else
            song.add(bus, leadVoice(hz, song.seconds(n.beats * 0.85), velocity), n.beat, gain * velocity, pan);
    }
}

}  // namespace

Audio makeMenuMusic(std::size_t frames) {
    assert(frames == kMenuLoopFrames && "the menu loop is twelve bars long");
    constexpr int bars = 12;
    const Chord progression[4] = {{36, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}};
    Arrangement song(kMenuBeatFrames, frames);
    const DrumKit kit;
    for (int bar = 0; bar < bars; ++bar) {
        const double b0 = 4.0 * bar;
        const Chord& chord = progression[bar % 4];
        const auto v = static_cast<std::size_t>(bar % 4);
        // Drums: a relaxed pop beat, kick on one and three, clap on two and four, shaker in sixteenths.
        song.add(Drums, kit.kick, b0, 1.0f, 0.0f);
        song.add(Drums, kit.kick, b0 + 2.0, 0.9f, 0.0f);
        if (bar % 2 == 1) song.add(Drums, kit.kick, b0 + 2.5, 0.6f, 0.0f);
        song.add(Drums, kit.clap[v], b0 + 1.0, 0.7f, 0.05f);
        song.add(Drums, kit.clap[(v + 1) % 4], b0 + 3.0, 0.7f, 0.05f);
        for (int e = 0; e < 8; ++e)
            song.add(Drums, kit.closedHat[static_cast<std::size_t>(e) % 4], b0 + 0.5 * e, e % 2 ? 0.35f : 0.2f, 0.3f);
        for (int s = 0; s < 16; ++s)
            song.add(Drums, kit.shaker[static_cast<std::size_t>(s) % 4], b0 + 0.25 * s, s % 4 == 2 ? 0.2f : 0.1f,
                     -0.35f);
        // The fill closes the second phrase, not the loop: a fill just before the seam would mark every restart.
        if (bar == 7)
            for (int s = 0; s < 4; ++s)
                song.add(Drums, kit.snare[static_cast<std::size_t>(s)], b0 + 3.0 + 0.25 * s,
                         0.35f + 0.12f * static_cast<float>(s), 0.0f);
        // Bass: root, octave and fifth.
        const struct {
            double at, len;
            int interval;
        } bassLine[] = {{0, 0.9, 0}, {1.5, 0.45, 0}, {2, 0.9, 7}, {3, 0.45, 12}, {3.5, 0.45, 7}};
        for (const auto& n : bassLine)
            song.add(Bass,
                     bassVoice(midiToHz(static_cast<float>(chord.bassRoot + n.interval)), song.seconds(n.len), 0.8f),
                     b0 + n.at, 1.0f, 0.0f);
        // Keys: the chord broken into eighths, up and down, swaying between the speakers.
        const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e) {
            const int tone = arp[e] == 3 ? chord.tones[0] + 12 : chord.tones[static_cast<std::size_t>(arp[e])];
            song.add(Keys, keysVoice(midiToHz(static_cast<float>(tone)), song.seconds(0.45), e % 2 ? 0.6f : 0.8f),
                     b0 + 0.5 * e, 1.0f, e % 2 ? 0.35f : -0.35f);
        }
        // Pad: the chord held for the bar, an octave down, detuned left against right.
        for (std::size_t t = 0; t < 3; ++t) {
            const float hz = midiToHz(static_cast<float>(chord.tones[t] - 12));
            song.add(Pad, padVoice(hz, song.seconds(3.9), 0.004f, 0.1f * static_cast<float>(t)), b0, 1.0f, -0.6f);
            song.add(Pad, padVoice(hz, song.seconds(3.9), -0.004f, 0.5f + 0.1f * static_cast<float>(t)), b0, 1.0f,
                     0.6f);
        }
    }
    const char* tune[3] = {
        "E5:1 G5:0.5 E5:0.5 D5:1 C5:1 | D5:1.5 B4:0.5 G4:1 B4:1 | C5:1 E5:0.5 A5:0.5 G5:1 E5:1 | F5:1.5 E5:0.5 D5:1 "
        "r:1",
        "E5:0.5 E5:0.5 G5:1 C6:1 B5:0.5 A5:0.5 | G5:1.5 D5:0.5 B4:1 D5:1 | E5:1 C5:0.5 E5:0.5 A5:1 G5:0.5 E5:0.5 | "
        "F5:1 A5:1 G5:2",
        "C6:1 B5:0.5 A5:0.5 G5:1 E5:1 | D5:1 G5:1 B5:1 D6:1 | C6:1.5 B5:0.5 A5:1 E5:1 | F5:1 E5:1 D5:1 G4:1",
    };
    // The first four bars are sung by a bell, then the lead takes the tune, doubled by the bell at the end.
    addMelody(song, Bell, phrase(0, tune[0]), 0.8f, 0.15f);
    // The lead carries on softly under the bell, so the restart is not heard as the lead falling silent.
    addMelody(song, Lead, phrase(0, tune[0]), 0.55f, 0.0f);
    addMelody(song, Lead, phrase(16, tune[1]), 1.0f, 0.0f);
    addMelody(song, Lead, phrase(32, tune[2]), 1.0f, 0.0f);
    addMelody(song, Bell, phrase(32, tune[2]), 0.35f, -0.2f, 12);
    song.echo(Lead, 0.75, 0.3f, 0.3f);
    song.echo(Bell, 0.75, 0.35f, 0.35f);
    //                 drums  bass   keys   pad    lead   bell
    return song.master({0.8f, 0.5f, 0.28f, 0.12f, 0.75f, 0.3f}, {0.15f, 0.0f, 0.3f, 0.2f, 0.3f, 0.3f}, 0.5f);
}

Audio makeGameMusic(std::size_t frames) {
    assert(frames == kGameLoopFrames && "the game loop is sixteen bars long");
    constexpr int bars = 16;
    const Chord progression[4] = {{40, {55, 59, 64}}, {36, {55, 60, 64}}, {43, {55, 59, 62}}, {38, {54, 57, 62}}};
    Arrangement song(kGameBeatFrames, frames);
    const DrumKit kit;
    for (int bar = 0; bar < bars; ++bar) {
        const double b0 = 4.0 * bar;
        const Chord& chord = progression[bar % 4];
        const auto v = static_cast<std::size_t>(bar % 4);
        // Drums: four on the floor, claps on two and four, open hats on the off-beats, a fill every eight bars.
        for (int q = 0; q < 4; ++q) {
            song.add(Drums, kit.kick, b0 + q, 1.0f, 0.0f);
            song.add(Drums, kit.openHat[(v + static_cast<std::size_t>(q)) % 4], b0 + q + 0.5, 0.3f, 0.25f);
        }
        song.add(Drums, kit.clap[v], b0 + 1.0, 0.75f, 0.0f);
        song.add(Drums, kit.snare[v], b0 + 1.0, 0.35f, 0.0f);
        song.add(Drums, kit.clap[(v + 2) % 4], b0 + 3.0, 0.75f, 0.0f);
        song.add(Drums, kit.snare[(v + 1) % 4], b0 + 3.0, 0.35f, 0.0f);
        for (int s = 0; s < 16; ++s)
            song.add(Drums, kit.closedHat[static_cast<std::size_t>(s) % 4], b0 + 0.25 * s, s % 2 ? 0.14f : 0.22f,
                     -0.3f);
        // One crash, half-way: a crash on the first beat would be heard as the loop starting over.
        if (bar == 8) song.add(Drums, kit.crash, b0, 0.45f, -0.2f);
        if (bar == 7)
            for (int s = 0; s < 4; ++s)
                song.add(Drums, kit.snare[static_cast<std::size_t>(s)], b0 + 3.0 + 0.25 * s,
                         0.4f + 0.12f * static_cast<float>(s), 0.1f);
        // Bass: pumping eighths with octave jumps.
        const int bassLine[8] = {0, 0, 12, 0, 0, 12, 7, 12};
        for (int e = 0; e < 8; ++e)
            song.add(Bass,
                     bassVoice(midiToHz(static_cast<float>(chord.bassRoot + bassLine[e])), song.seconds(0.4),
                               e % 2 ? 0.6f : 0.9f),
                     b0 + 0.5 * e, 1.0f, 0.0f);
        // Keys: off-beat chord stabs.
        for (int q = 0; q < 4; ++q)
            for (std::size_t t = 0; t < 3; ++t)
                song.add(Keys, keysVoice(midiToHz(static_cast<float>(chord.tones[t])), song.seconds(0.22), 0.7f),
                         b0 + q + 0.5, 1.0f, -0.4f + 0.4f * static_cast<float>(t));
        for (std::size_t t = 0; t < 3; ++t) {
            const float hz = midiToHz(static_cast<float>(chord.tones[t]));
            song.add(Pad, padVoice(hz, song.seconds(3.9), 0.005f, 0.2f * static_cast<float>(t)), b0, 1.0f, -0.6f);
            song.add(Pad, padVoice(hz, song.seconds(3.9), -0.005f, 0.6f + 0.1f * static_cast<float>(t)), b0, 1.0f,
                     0.6f);
        }
    }
    const char* motif = "B5:1.5 G5:0.5 E5:2 | C6:1.5 G5:0.5 E5:2 | D6:1.5 B5:0.5 G5:2 | A5:1.5 F#5:0.5 D5:2";
    const char* verse =
        "B4:0.5 B4:0.5 E5:0.5 B4:0.5 G5:1 F#5:1 | E5:0.5 E5:0.5 G5:0.5 E5:0.5 C5:1 E5:1 | "
        "D5:0.5 D5:0.5 G5:0.5 D5:0.5 B5:1 A5:1 | A5:0.5 G5:0.5 F#5:0.5 E5:0.5 F#5:1 D5:1";
    const char* chorus =
        "G5:1 F#5:0.5 E5:0.5 B5:1.5 r:0.5 | C6:1 B5:0.5 A5:0.5 G5:1 E5:1 | D5:0.5 G5:0.5 B5:0.5 D6:0.5 B5:1 G5:1 | "
        "A5:1.5 F#5:0.5 D5:1 r:1";
    const char* lastVerse =
        "B4:0.5 B4:0.5 E5:0.5 B4:0.5 G5:1 F#5:1 | E5:0.5 E5:0.5 G5:0.5 E5:0.5 C5:1 E5:1 | "
        "D5:0.5 D5:0.5 G5:0.5 D5:0.5 B5:1 A5:1 | A5:0.5 B5:0.5 A5:0.5 F#5:0.5 D5:2";
    addMelody(song, Bell, phrase(0, motif), 0.8f, 0.2f);
    // The lead carries on softly under the bell, so the restart is not heard as the lead falling silent.
    addMelody(song, Lead, phrase(0, motif), 0.55f, 0.0f);
    addMelody(song, Lead, phrase(16, verse), 1.0f, 0.0f);
    addMelody(song, Lead, phrase(32, chorus), 1.0f, 0.0f);
    addMelody(song, Lead, phrase(48, lastVerse), 1.0f, 0.0f);
    addMelody(song, Bell, phrase(48, lastVerse), 0.3f, -0.25f, 12);
    song.echo(Lead, 0.75, 0.28f, 0.25f);
    song.echo(Bell, 0.75, 0.35f, 0.35f);
    //                 drums  bass   keys   pad    lead   bell
    return song.master({0.8f, 0.5f, 0.3f, 0.1f, 0.75f, 0.3f}, {0.1f, 0.0f, 0.25f, 0.2f, 0.25f, 0.3f}, 0.45f);
}

}  // namespace pralvio::packgen
