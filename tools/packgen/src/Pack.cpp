/*
 * Turns manifest entries into files under an output folder, one job per sound, music, font or
 * particle entry. Each job builds its own path, creates the parent folder, writes the file and
 * hands back a Made holding either a report line or an error. Sound and music jobs run on their
 * own threads, while font and particle jobs wait until their result is asked for. The results are
 * collected in entry order, so printing and failure counting happen on the calling thread alone.
 */
#include "Pack.h"

#include "Particles.h"
#include "Sounds.h"
#include "Wav.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

namespace fs = std::filesystem;

namespace pralvio::packgen {

std::string soundStem(const std::string& pack) {
    // The size test uses <= so that "sounds/.wav" (7 + 4 = 11 characters) is refused too: an
    // accepted name has a stem of at least one character, and empty can mean "not a sound".
    constexpr std::string_view dir = "sounds/", ext = ".wav";
    if (pack.size() <= dir.size() + ext.size() || pack.compare(0, dir.size(), dir) != 0 ||
        pack.compare(pack.size() - ext.size(), ext.size(), ext) != 0)
        return {};
    return pack.substr(dir.size(), pack.size() - dir.size() - ext.size());
}

namespace {

bool makeParent(const fs::path& file, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    // The error code decides, not the return value of create_directories, which is also false when
    // the folder already exists.
    return !ec;
}

float toDb(float level) {
    // Silence has no finite logarithm, so zero gets a floor of -120; a level of 0.5 gives about
    // -6.0.
    return level > 0.0f ? 20.0f * std::log10(level) : -120.0f;
}

// An empty error is what generatePack takes as success, so a failing job must leave text there;
// line is printed only then.
struct Made {
    std::string line;
    std::string error;
};

Made writeSound(const fs::path& out, const PackEntry& e) {
    Made m;
    const std::string stem = soundStem(e.pack);
    const SoundRecipe* recipe = findRecipe(stem);
    if (!recipe) {
        m.error = e.path + ": no synthesis recipe for pack file \"" + e.pack + "\" (expected sounds/<recipe>.wav)";
        return m;
    }
    const Audio audio = synthesise(*recipe);
    if (!makeParent(out, m.error) || !writeWav(out.string(), audio, m.error)) return m;
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-32s %s %6.2f s  peak %6.1f dBFS%s", e.pack.c_str(),
                  recipe->channels == 2 ? "stereo" : "mono  ", static_cast<double>(audio.frames()) / kSampleRate,
                  static_cast<double>(toDb(audio.peak())), recipe->loops ? "  loop" : "");
    m.line = buf;
    return m;
}

Made copyFont(const fs::path& outDir, const PackEntry& e) {
    Made m;
    const fs::path out = outDir / e.pack;
    std::error_code ec;
    if (!fs::is_regular_file(e.source, ec)) {
        m.error = e.path + ": font source " + e.source + " is missing; install the Debian package " + e.debian +
                  " (apt-get install -y " + e.debian + ")";
        return m;
    }
    if (!makeParent(out, m.error)) return m;
    fs::copy_file(e.source, out, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        m.error = e.path + ": cannot copy " + e.source + ": " + ec.message();
        return m;
    }
    // The fonts' licences ask for their notice to travel with every copy.
    const fs::path notice = fs::path("/usr/share/doc") / e.debian / "copyright";
    if (fs::is_regular_file(notice, ec)) {
        fs::path licence = out;
        licence.replace_extension(".copyright.txt");
        fs::copy_file(notice, licence, fs::copy_options::overwrite_existing, ec);
    }
    m.line = "  " + e.pack + "  <-  " + e.source + " (" + e.debian + ")";
    return m;
}

Made writeParticles(const fs::path& out, const PackEntry& e) {
    Made m;
    const auto* settings = findParticleDescription(e.path);
    if (!settings) {
        m.error = e.path + ": no particle description for this file";
        return m;
    }
    if (makeParent(out, m.error) && writeParticleFile(out.string(), *settings, m.error)) m.line = "  " + e.pack;
    return m;
}

}  // namespace

int generatePack(const std::string& outDir, const std::vector<PackEntry>& entries) {
    const auto started = std::chrono::steady_clock::now();
    const fs::path root(outDir);
    // Each file is independent, so they are made side by side; the report keeps the manifest's order.
    std::vector<std::future<Made>> jobs;
    // The lambdas hold e by reference to the caller's vector, which must stay unchanged until the
    // jobs are done; out is local to one pass and so is copied.
    for (const PackEntry& e : entries) {
        const fs::path out = root / e.pack;
        if (e.kind == "sound" || e.kind == "music")
            jobs.push_back(std::async(std::launch::async, [out, &e] { return writeSound(out, e); }));
        else if (e.kind == "font")
            jobs.push_back(std::async(std::launch::deferred, [root, &e] { return copyFont(root, e); }));
        else if (e.kind == "particles")
            jobs.push_back(std::async(std::launch::deferred, [out, &e] { return writeParticles(out, e); }));
    }
    int failures = 0;
    std::printf("pralvio-packgen: writing into %s\n", outDir.c_str());
    for (auto& job : jobs) {
        // A deferred job runs here, inside get(), on this thread; an async one is waited for.
        const Made m = job.get();
        if (!m.error.empty()) {
            // Flushing first keeps the error after the lines already printed when both streams
            // share a terminal or log.
            std::fflush(stdout);
            std::fprintf(stderr, "pralvio-packgen: %s\n", m.error.c_str());
            ++failures;
        } else {
            std::printf("%s\n", m.line.c_str());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("pralvio-packgen: %zu files, %d failed, %.2f s\n", jobs.size(), failures, seconds);
    return failures == 0 ? 0 : 1;
}

}  // namespace pralvio::packgen
