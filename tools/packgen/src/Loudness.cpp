/*
 * Measures how loud sounds are and turns measurements that fall outside the limits into messages.
 * Audio is first folded to mono, then measured both as it is and through high-pass filters.
 * Effects and music get a gated block level, while loops get the level change across their wrap
 * point, set beside the change at their inner bar lines. The problem functions only compare
 * numbers measured earlier, and an empty string from them means the limit is kept.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pralvio::packgen {

namespace {

constexpr double kSilenceDb = -120.0;

// The floor meets the formula: a mean square of 1e-12 is exactly -120 dB. A NaN also fails the
// comparison and yields the floor.
double toDb(double meanSquare) {
    return meanSquare > 1e-12 ? 10.0 * std::log10(meanSquare) : kSilenceDb;
}

double meanSquare(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

std::vector<float> monoSum(const Audio& audio, int copies) {
    // Copies add in amplitude, as if started on the same frame: two copies double the samples and
    // raise the level by about 6 dB.
    std::vector<float> out(audio.frames(), 0.0f);
    // Channels of a stereo mix are summed at half power each, so a centred sound keeps its level.
    const float gain = static_cast<float>(copies) / std::sqrt(static_cast<float>(audio.channels.size()));
    for (const auto& ch : audio.channels)
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += gain * ch[i];
    return out;
}

// Level after minus level before `at` over kSeamSpanSec each, reading the loop around its wrap.
double jumpAt(const std::vector<float>& x, std::size_t at) {
    // At most half the loop, so the stretches before and after never overlap.
    const std::size_t n = x.size(), span = std::min(n / 2, framesFor(kSeamSpanSec));
    double before = 0, after = 0;
    for (std::size_t i = 0; i < span; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: at 0 with
        // i = 0 it reads frame n - 1, the loop's last.
        const double b = x[(at + n - 1 - i) % n], c = x[(at + i) % n];
        before += b * b;
        after += c * c;
    }
    return toDb(after / static_cast<double>(span)) - toDb(before / static_cast<double>(span));
}

// The seam's jump, and the median jump across the loop's other bar lines (none when it has no bars).
SeamJump seamJumpOf(const std::vector<float>& x, std::size_t barFrames) {
    SeamJump j;
    j.jumpDb = jumpAt(x, 0);
    std::vector<double> bars;
    // The half-bar margin keeps the loop's end from counting as a bar line, even if the length is
    // a few frames over. Twelve bars give eleven inner lines. A barFrames of 0 must not enter, as
    // the position would never advance.
    for (std::size_t at = barFrames; barFrames > 0 && at + barFrames / 2 < x.size(); at += barFrames)
        bars.push_back(jumpAt(x, at));
    if (!bars.empty()) {
        std::sort(bars.begin(), bars.end());
        j.usualDb = bars[bars.size() / 2];
    }
    return j;
}

// A filter run over the loop twice, keeping the second pass: it starts settled, as the game's replay would.
template <typename Filter>
std::vector<float> loopFiltered(const std::vector<float>& x, Filter filter) {
    std::vector<float> twice(x);
    twice.insert(twice.end(), x.begin(), x.end());
    // Both passes go through in one call, because the filters here start with fresh state each
    // time they are called.
    std::vector<float> out = filter(twice);
    out.erase(out.begin(), out.begin() + static_cast<long>(x.size()));
    return out;
}

std::vector<float> brightFiltered(const std::vector<float>& x) {
    Svf first(kBrightHz, 0.54f), second(kBrightHz, 1.31f);
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = second.process(first.process(x[i]).high).high;
    return out;
}

}  // namespace

std::vector<float> speakerFiltered(const std::vector<float>& x) {
    // Fourth-order Butterworth as two state-variable sections.
    Svf first(speakerHighPassHz, 0.54f), second(speakerHighPassHz, 1.31f);
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = second.process(first.process(x[i]).high).high;
    return out;
}

double gatedLoudnessDb(const std::vector<float>& x) {
    // A sound shorter than a block is measured as one block of its own length, so levels is never
    // empty below.
    const std::size_t block = std::min(x.size(), framesFor(kLoudnessBlockSec));
    if (block == 0) return kSilenceDb;
    std::vector<double> levels;
    // The hop is at least one frame, or a one-frame block would loop forever.
    for (std::size_t at = 0; at + block <= x.size(); at += std::max<std::size_t>(1, block / 2))
        levels.push_back(meanSquare(x, at, at + block));
    const double loudest = *std::max_element(levels.begin(), levels.end());
    // With a 20 dB gate this is a hundredth of the loudest block's power. For blocks of 0.1, 0.05
    // and 0.0005 the gate is 0.001, the last is dropped, and the mean 0.075 gives about -11.2 dB.
    const double gate = loudest * std::pow(10.0, -kLoudnessGateDb / 10.0);
    double sum = 0.0;
    int counted = 0;
    // The loudest block passes its own gate, so counted is at least 1, even for silence, where
    // gate and levels are all 0.
    for (double l : levels)
        if (l >= gate) {
            sum += l;
            ++counted;
        }
    // Against a full-scale square wave (mean square 1), so 0 dB is the loudest a file can be.
    return toDb(sum / counted);
}

Loudness loudnessOf(const Audio& audio, int copies) {
    const std::vector<float> heard = monoSum(audio, copies);
    return {gatedLoudnessDb(heard), gatedLoudnessDb(speakerFiltered(heard))};
}

SeamLevel seamLevelOf(const Audio& loop, std::size_t barFrames) {
    const std::vector<float> flat = monoSum(loop, 1);
    return {seamJumpOf(flat, barFrames), seamJumpOf(loopFiltered(flat, speakerFiltered), barFrames),
            seamJumpOf(loopFiltered(flat, brightFiltered), barFrames)};
}

// The flat and speaker medians are taken separately and may come from different effects. An even
// count averages the middle two: -14, -12, -10 and -8 give -11. An empty list gives 0.
Loudness medianLoudness(const std::vector<EffectLoudness>& effects) {
    auto median = [&](auto pick) {
        std::vector<double> v;
        v.reserve(effects.size());
        for (const EffectLoudness& e : effects) v.push_back(pick(e.loudness));
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };
    return {median([](const Loudness& l) { return l.flatDb; }), median([](const Loudness& l) { return l.speakerDb; })};
}

std::string windowProblem(const Loudness& effect, const Loudness& median) {
    char buf[160];
    std::string why;
    if (std::fabs(effect.flatDb - median.flatDb) > kEffectWindowDb) {
        std::snprintf(buf, sizeof buf, "flat loudness %.1f dB is more than %.0f dB from the effects' median %.1f dB",
                      effect.flatDb, kEffectWindowDb, median.flatDb);
        why += buf;
    }
    if (std::fabs(effect.speakerDb - median.speakerDb) > kEffectWindowDb) {
        std::snprintf(buf, sizeof buf, "%sbehind the speaker %.1f dB is more than %.0f dB from the median %.1f dB",
                      why.empty() ? "" : "; ", effect.speakerDb, kEffectWindowDb, median.speakerDb);
        why += buf;
    }
    return why;
}

std::string carryProblem(const Loudness& effect, const Loudness& reference) {
    // Either direction counts: -20 dB against a reference of -12 is reported as 8.0 dB under.
    const double gap = effect.speakerDb - reference.speakerDb;
    if (std::fabs(gap) <= kCarryWindowDb) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf, "behind the speaker %.1f dB is %.1f dB %s the %s (at most %.0f dB)",
                  effect.speakerDb, std::fabs(gap), gap < 0 ? "under" : "over", kReferenceEffect, kCarryWindowDb);
    return buf;
}

std::string musicProblem(const Loudness& music) {
    // Signed on purpose of the limit: music that measures louder behind the speaker has a negative
    // loss and passes.
    const double loss = music.flatDb - music.speakerDb;
    if (loss <= kMusicSpeakerLossDb) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "loses %.1f dB behind the speaker (at most %.0f dB): little above its bass reaches it", loss,
                  kMusicSpeakerLossDb);
    return buf;
}

std::string seamProblem(const SeamLevel& seam) {
    std::string why;
    char buf[120];
    for (auto [name, j] : {std::pair{"flat", seam.flat}, {"behind the speaker", seam.speaker}, {"bright", seam.bright}})
        if (std::fabs(j.jumpDb - j.usualDb) > kSeamJumpDb) {
            std::snprintf(buf, sizeof buf, "%sthe level jumps %+.1f dB %s at the seam (%+.1f dB at other bar lines)",
                          why.empty() ? "" : "; ", j.jumpDb, name, j.usualDb);
            why += buf;
        }
    return why;
}

}  // namespace pralvio::packgen
