/*
 * Checks the files of a finished pack and reports a line for each, with an exit status for the
 * whole. checkPack first takes the files one by one: sounds are held against their recipes, fonts
 * against their signature and source, particle files against their parser. Sounds that pass the
 * basic tests leave their loudness in a shared list, and only when that list is complete can the
 * rules that compare sounds with each other run: the window around the median and the distance to
 * the reference effect. The same list then feeds the Markdown tables, which syncDoc compares with
 * the document or writes into it.
 */
#include "Pack.h"

#include "Loudness.h"
#include "Particles.h"
#include "Sounds.h"
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace pralvio::packgen {

namespace {

// Full scale is 1; anything louder than this is treated as clipping.
constexpr float kClipLevel = 0.95f;
// Quieter than this at its loudest, a sound is as good as missing.
constexpr float kSilentLevel = 0.1f;
// A one-shot must start and end this close to silence (about -54 dBFS) or it clicks.
constexpr float kEdgeLevel = 0.002f;
// A loop's seam (last frame -> first frame) must look like an ordinary moment of the sound around it: its
// step may be no larger than this share of the steps within kSeamNeighbourhoodSec on either side, and its
// change of slope no larger than the largest one there. A hard edit stands out far beyond that.
constexpr double kSeamNeighbourhoodSec = 0.005;
constexpr double kSeamQuantile = 0.9;
// Steps smaller than this (-60 dBFS) cannot be heard as a click wherever they are.
constexpr double kInaudibleStep = 0.001;

// The seam of one channel, each measured value beside the limit it was held to, so that the report
// can print both.
struct SeamReport {
    double jump = 0, jumpLimit = 0, bend = 0, bendLimit = 0;
    bool smooth = true, startsAtZero = true;
};

// Takes a copy because nth_element reorders it. There is no interpolation, the position is rounded
// down: for 10 values and q 0.9, k is 8, the ninth smallest. v must not be empty, since size() - 1
// would wrap around.
double quantile(std::vector<double> v, double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Measures how one channel of a loop joins its end to its start, treating x as a ring. The limits
// come from the sound's own steps and bends near the seam, so a noisy loop is allowed a rougher
// join than a smooth one. x must not be empty, because positions are taken modulo its length.
SeamReport seamOf(const std::vector<float>& x) {
    SeamReport r;
    const long n = static_cast<long>(x.size());
    // The remainder of a negative number is negative in C++, hence the added n: with n 1000,
    // at(-1) is x[999], the last sample.
    auto at = [&](long i) { return static_cast<double>(x[static_cast<std::size_t>(((i % n) + n) % n)]); };
    auto step = [&](long i) { return std::fabs(at(i) - at(i - 1)); };
    auto bend = [&](long i) { return std::fabs(at(i + 1) - 2.0 * at(i) + at(i - 1)); };
    // step(0) goes from the last sample to the first. The bends centred on the first and on the
    // last sample are the two whose three points straddle the seam.
    r.jump = step(0);
    r.bend = std::max(bend(0), bend(-1));
    std::vector<double> steps, bends;
    const long reach = static_cast<long>(kSeamNeighbourhoodSec * kSampleRate);
    // Starting at 2 keeps the seam out of its own limits: bend(-1) is one of the values under
    // test, and with it in the list the largest bend could never be below it.
    for (long d = 2; d <= reach; ++d)
        for (long i : {d, -d}) {
            steps.push_back(step(i));
            bends.push_back(bend(i));
        }
    // The floor keeps a nearly silent passage from setting a limit close to zero, where a harmless
    // step would fail.
    r.jumpLimit = std::max(kInaudibleStep, quantile(steps, kSeamQuantile));
    r.bendLimit = std::max(kInaudibleStep, *std::max_element(bends.begin(), bends.end()));
    r.smooth = r.jump <= r.jumpLimit && r.bend <= r.bendLimit;
    r.startsAtZero = std::fabs(x[0]) <= kEdgeLevel;
    return r;
}

// A sound's loudness as the table prints it, for the window checks after every file is read.
struct HeardSound {
    std::string pack;
    // Of kind "sound" and not a bed. Only these enter the median and are held to the window around
    // it.
    bool effect = false;
    bool music = false;
    // Held to a rule of its own against the reference effect, and shown in bold in the table.
    bool carries = false;
    bool bed = false;
    int copies = 1;
    Loudness loudness;
    bool looped = false;  // a stereo loop, whose seam level was measured
    SeamLevel seam;
};

// Tests one sound file and builds its report text in detail, on success too. The sound joins heard
// once its format and peak are right, so one that fails later, at its seam or edges, still counts
// in the median and the tables.
bool checkSound(const fs::path& file, const PackEntry& e, std::string& detail, std::vector<HeardSound>& heard) {
    const SoundRecipe* recipe = findRecipe(soundStem(e.pack));
    if (!recipe) {
        detail = "no recipe for " + e.pack;
        return false;
    }
    WavInfo wav;
    if (!readWav(file.string(), wav, detail)) return false;
    char buf[256];
    const float peak = wav.audio.peak();
    const double seconds = static_cast<double>(wav.audio.frames()) / kSampleRate;
    std::snprintf(buf, sizeof buf, "%d ch %6.2f s peak %.3f", wav.channels, seconds, static_cast<double>(peak));
    detail = buf;
    bool ok = true;
    // Notes a reason and carries on, so that one run shows all the faults found up to the next
    // return.
    auto fail = [&](const std::string& why) {
        detail += "  FAIL: " + why;
        ok = false;
    };
    if (wav.sampleRate != kSampleRate) fail("sample rate " + std::to_string(wav.sampleRate));
    if (wav.channels != recipe->channels) fail("expected " + std::to_string(recipe->channels) + " channels");
    if (wav.audio.frames() != recipe->frames)
        fail("expected " + std::to_string(recipe->frames) + " frames, found " + std::to_string(wav.audio.frames()));
    if (peak >= kClipLevel) fail("clips");
    if (peak < kSilentLevel) fail("nearly silent");
    // The measurements below rely on the recipe's channels and length, and a file of the wrong
    // format or level must not shift the median for the others.
    if (!ok) return false;
    const Loudness loud = loudnessOf(wav.audio, recipe->copiesAtOnce);
    std::snprintf(buf, sizeof buf, "  loudness %6.1f dB, speaker %6.1f dB", loud.flatDb, loud.speakerDb);
    detail += buf;
    HeardSound h;
    h.pack = e.pack;
    h.effect = e.kind == "sound" && !recipe->bed;
    h.music = e.kind == "music";
    h.carries = recipe->carries;
    h.bed = recipe->bed;
    h.copies = recipe->copiesAtOnce;
    h.loudness = loud;
    heard.push_back(h);
    // The level across the seam is measured for stereo loops only; a mono loop still gets the
    // sample-by-sample test below. The results go to heard.back() because the list already holds
    // its own copy of h.
    if (recipe->loops && recipe->channels == 2) {
        const SeamLevel seam = seamLevelOf(wav.audio, recipe->barFrames);
        heard.back().looped = true;
        heard.back().seam = seam;
        std::snprintf(buf, sizeof buf,
                      "  seam level %+.1f dB (bars %+.1f), speaker %+.1f (%+.1f), bright %+.1f (%+.1f)",
                      seam.flat.jumpDb, seam.flat.usualDb, seam.speaker.jumpDb, seam.speaker.usualDb,
                      seam.bright.jumpDb, seam.bright.usualDb);
        detail += buf;
        // An empty text means that the rule is kept; windowProblem, carryProblem and musicProblem
        // are read the same way in checkPack.
        if (const std::string why = seamProblem(seam); !why.empty()) fail(why);
    }
    // Each channel is judged alone, so a click on one side is enough to fail. A loop may end at
    // any level that joins its start, but has to start near zero, since its first pass begins out
    // of silence. A one-shot needs both ends quiet.
    for (const auto& ch : wav.audio.channels) {
        if (recipe->loops) {
            const SeamReport s = seamOf(ch);
            std::snprintf(buf, sizeof buf, "  seam step %.4f (limit %.4f) bend %.4f (limit %.4f) start %.4f", s.jump,
                          s.jumpLimit, s.bend, s.bendLimit, static_cast<double>(ch[0]));
            detail += buf;
            if (!s.smooth) fail("the loop clicks at its seam");
            if (!s.startsAtZero) fail("the loop does not start at a zero crossing");
        } else if (std::fabs(ch.front()) > kEdgeLevel || std::fabs(ch.back()) > kEdgeLevel) {
            fail("does not start and end in silence");
        }
    }
    return ok;
}

// Passes a font by its first four bytes and, where the source file is present on this machine, by
// having the same size as it. The contents are not compared.
bool checkFont(const fs::path& file, const PackEntry& e, std::string& detail) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        detail = "missing";
        return false;
    }
    // Zeroed so that a file shorter than four bytes leaves zeros behind, which match none of the
    // signatures. One signature contains zero bytes itself, hence memcmp and not a string
    // comparison.
    char magic[4] = {};
    f.read(magic, 4);
    const bool sfnt = std::memcmp(magic, "OTTO", 4) == 0 || std::memcmp(magic, "\0\1\0\0", 4) == 0 ||
                      std::memcmp(magic, "true", 4) == 0;
    if (!sfnt) {
        detail = "not a TrueType or OpenType font";
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    detail = std::to_string(size) + " bytes";
    // A machine without the source file skips this comparison, and the signature alone decides.
    if (fs::exists(e.source, ec) && fs::file_size(e.source, ec) != size) {
        detail += "  FAIL: differs in size from " + e.source;
        return false;
    }
    return true;
}

// The tables of the loudness rules' figures, as docs/art-and-sound.md shows them between its markers.
std::string loudnessTables(const std::vector<HeardSound>& heard, const Loudness& median, const Loudness* reference) {
    // syncDoc compares this text byte for byte, so a change of wording, rounding or row order here
    // makes the document differ until it is written again.
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "Loudness in dB, flat and behind the speaker (a fourth-order %.0f Hz high-pass); the last column is "
                  "the gap to the %s behind the speaker.\n\n",
                  static_cast<double>(speakerHighPassHz), kReferenceEffect);
    out += line;
    out += "| sound | flat | speaker | against the whistle |\n|---|---:|---:|---:|\n";
    for (const HeardSound& h : heard) {
        std::string name = soundStem(h.pack);
        if (h.music) name += " (music)";
        if (h.bed) name += " (bed, outside the window)";
        if (h.copies > 1) name += " (" + std::to_string(h.copies) + " at once)";
        // Comes after the suffixes so that the bold marks enclose them too.
        if (h.carries) name.insert(0, "**").append("**");
        // Stays empty for music and when there is no reference. A sound at -20.0 dB against a
        // reference at -17.5 dB shows -2.5.
        char gap[32] = "";
        if (reference && !h.music) std::snprintf(gap, sizeof gap, "%+.1f", h.loudness.speakerDb - reference->speakerDb);
        std::snprintf(line, sizeof line, "| %s | %.1f | %.1f | %s |\n", name.c_str(), h.loudness.flatDb,
                      h.loudness.speakerDb, gap);
        out += line;
    }
    std::snprintf(line, sizeof line, "| median of the effects | %.1f | %.1f | |\n", median.flatDb, median.speakerDb);
    out += line;
    out +=
        "\nIn bold, the hits that must carry on a phone. Music seams: the level change at the seam, and in "
        "brackets the usual change at the loop's other bar lines (dB).\n\n";
    out += "| loop | flat | speaker | bright |\n|---|---:|---:|---:|\n";
    for (const HeardSound& h : heard) {
        if (!h.looped) continue;
        std::snprintf(line, sizeof line, "| %s | %+.1f (%+.1f) | %+.1f (%+.1f) | %+.1f (%+.1f) |\n",
                      soundStem(h.pack).c_str(), h.seam.flat.jumpDb, h.seam.flat.usualDb, h.seam.speaker.jumpDb,
                      h.seam.speaker.usualDb, h.seam.bright.jumpDb, h.seam.bright.usualDb);
        out += line;
    }
    return out;
}

// Both markers include their line end and have to stand in the document exactly so; with CRLF line
// ends they would not be found.
constexpr const char* kDocBegin = "<!-- loudness tables: written by pralvio-packgen --check --write-doc -->\n";
constexpr const char* kDocEnd = "<!-- end of the loudness tables -->\n";

// Puts tables between the doc's markers (writeDoc), or says whether they already stand there. 0 when the
// doc holds the tables (after writing, or as it is), 1 when it differs or cannot be read or written.
int syncDoc(const std::string& docFile, const std::string& tables, bool writeDoc) {
    std::ifstream in(docFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pralvio-packgen: cannot read %s\n", docFile.c_str());
        return 1;
    }
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t begin = doc.find(kDocBegin), end = doc.find(kDocEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        std::fprintf(stderr, "pralvio-packgen: %s has no loudness tables' markers\n", docFile.c_str());
        return 1;
    }
    // The tables fill the range from here up to the end marker; the markers themselves are never
    // replaced.
    const std::size_t from = begin + std::strlen(kDocBegin);
    // Tables that already match leave the file untouched, even when writing was asked for.
    if (doc.compare(from, end - from, tables) == 0) return 0;
    if (!writeDoc) {
        std::fprintf(stderr,
                     "pralvio-packgen: the loudness tables of %s differ from the pack's; write them again with "
                     "--write-doc\n",
                     docFile.c_str());
        return 1;
    }
    // Opening empties the file, which is possible because its whole text is already held in doc.
    std::ofstream outFile(docFile, std::ios::binary | std::ios::trunc);
    outFile << doc.substr(0, from) << tables << doc.substr(end);
    if (!outFile) {
        std::fprintf(stderr, "pralvio-packgen: cannot write %s\n", docFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int checkPack(const std::string& dir, const std::vector<PackEntry>& entries, const CheckOptions& options) {
    const std::string& reportFile = options.reportFile;
    // With a report file the whole table goes there and the console gets only what failed and the
    // summary, so a build that runs the check stays quiet until a sound breaks a rule.
    std::FILE* report = reportFile.empty() ? stdout : std::fopen(reportFile.c_str(), "w");
    if (!report) {
        std::fprintf(stderr, "pralvio-packgen: cannot write %s\n", reportFile.c_str());
        return 1;
    }
    auto emit = [&](bool ok, const std::string& text) {
        std::fputs(text.c_str(), report);
        if (!ok && report != stdout) std::fputs(text.c_str(), stdout);
    };
    char line[512];
    int passed = 0, failed = 0;
    std::vector<HeardSound> heard;
    for (const PackEntry& e : entries) {
        // Images are neither checked nor counted.
        if (e.kind == "image") continue;
        const fs::path file = fs::path(dir) / e.pack;
        std::string detail;
        // An entry of a kind not handled below keeps this value and is reported as failed.
        bool ok = false;
        if (e.kind == "sound" || e.kind == "music") {
            ok = checkSound(file, e, detail, heard);
        } else if (e.kind == "font") {
            ok = checkFont(file, e, detail);
        } else if (e.kind == "particles") {
            ok = checkParticleFile(file.string(), detail);
            if (ok) detail = "property list ok";
        }
        std::snprintf(line, sizeof line, "%s %-32s %s\n", ok ? "ok  " : "FAIL", e.pack.c_str(), detail.c_str());
        emit(ok, line);
        // Counts checks, not files: an effect that must carry is counted here, again in the window
        // and a third time against the reference.
        ++(ok ? passed : failed);
    }
    // The median needs all the effects, so the window can only be judged after the loop above has
    // ended.
    std::vector<EffectLoudness> effects;
    for (const HeardSound& h : heard)
        if (h.effect) effects.push_back({h.pack, h.loudness});
    const Loudness median = medianLoudness(effects);
    std::snprintf(line, sizeof line,
                  "loudness window: effects within %.0f dB of the median %.1f dB flat, %.1f dB behind a %.0f Hz "
                  "high-pass\n",
                  kEffectWindowDb, median.flatDb, median.speakerDb, static_cast<double>(speakerHighPassHz));
    emit(true, line);
    for (const EffectLoudness& e : effects) {
        const std::string why = windowProblem(e.loudness, median);
        std::snprintf(line, sizeof line, "%s %-32s %6.1f dB  speaker %6.1f dB%s%s\n", why.empty() ? "ok  " : "FAIL",
                      e.name.c_str(), e.loudness.flatDb, e.loudness.speakerDb,
                      why.empty() ? "" : "  FAIL: ", why.c_str());
        emit(why.empty(), line);
        ++(why.empty() ? passed : failed);
    }
    // Points into heard, which no longer grows from here on. If it stays null, each sound that
    // must carry fails below.
    const Loudness* reference = nullptr;
    for (const HeardSound& h : heard)
        if (soundStem(h.pack) == kReferenceEffect) reference = &h.loudness;
    // The carry rule comes first, so music marked as carrying would be held to it and not to the
    // music rule. Sounds with neither mark are passed over without being counted.
    for (const HeardSound& h : heard) {
        std::string why;
        if (h.carries)
            why = reference ? carryProblem(h.loudness, *reference)
                            : std::string("no ") + kReferenceEffect + " to hold it against";
        else if (h.music)
            why = musicProblem(h.loudness);
        else
            continue;
        std::snprintf(line, sizeof line, "%s %-32s speaker %6.1f dB, flat %6.1f dB%s%s\n",
                      why.empty() ? "ok  " : "FAIL", h.pack.c_str(), h.loudness.speakerDb, h.loudness.flatDb,
                      why.empty() ? "" : "  FAIL: ", why.c_str());
        emit(why.empty(), line);
        ++(why.empty() ? passed : failed);
    }
    // Runs before the summary so that a document out of step counts as one more failure.
    if (!options.docFile.empty() &&
        syncDoc(options.docFile, loudnessTables(heard, median, reference), options.writeDoc) != 0)
        ++failed;
    std::snprintf(line, sizeof line, "check: %d passed, %d failed\n", passed, failed);
    // Passed as a failure only to bring the summary to the console when the table goes to a report
    // file.
    emit(false, line);
    if (report != stdout) std::fclose(report);
    // Having passed nothing is a failure too, so an empty list or one of images alone does not
    // look like a good pack.
    return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace pralvio::packgen
