// bench_desktop: the desktop host's frames as its loop makes them, without a GPU (--software):
// the window's events, the game's frame, the draw into the frame surface and the present that
// stretches it into the window's own surface, on SDL's dummy video driver (the window's
// surface is memory; no X server copies it). Each screen the career table has is opened with
// --start, left to settle, then each turn of the loop (waiting for the next frame, then the
// frame's work) that runs a game frame is one iteration. Every row reports the frame's work
// p50 / p99 / max and the process's CPU time per frame shown (its image decoder's thread and
// the work between frames included), in milliseconds, the frames shown per second (a still
// screen shows none) and the process's CPU time in per cent of one core over the row. The two
// story scenes also have a row each for the whole scene in the loop, from the first frame after
// the menu's, which asks for it (its scene change included), to its end: the press
// conference's last flash growing over the frame and its white fade, the match's celebration.
//
//   build/bench/desktop/bench_desktop --benchmark_filter=MatchScene

#include "DesktopHost.h"

#include "core/GameManager.h"
#include "story/MatchSceneHandler.h"
#include "story/PressConferenceHandler.h"
#include "wiring/Career.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFramesMeasured = 240;  // four seconds of play
constexpr int kSettleFrames = 90;     // the menu's first frames, the scene change and a few more
// How long a row waits for the next game frame before it gives up on it, seconds: a turn of
// the loop woken a little early runs nothing, and the next one is due at once.
constexpr double kMaxWaitPerFrameSec = 0.5;

constexpr int kFadeFrames = 60;  // the 1-second scene change
constexpr double kFrameSec = 1.0 / 60;

struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1080, 1920}, {1440, 2560}};

// A whole story scene in frames: the scene change into it, the scene, and the white fade out
// of the press conference (the match cuts to the next screen).
int wholeSceneFrames(CareerScreen screen) {
    const auto frames = [](float sec) { return int(std::ceil(double(sec) / kFrameSec)); };
    if (screen == CareerScreen::PressConference)
        return kFadeFrames + frames(PressConferenceHandler::kDurationSec + PressConferenceHandler::kWhiteFadeSec);
    return kFadeFrames + frames(MatchSceneHandler::kCelebrationDelaySec + MatchSceneHandler::kCelebrationSec);
}

double processCpuSec() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))))];
}

/// Turns the loop until one more game frame has run; the wall time of the turn that ran it, ms.
double nextFrame(desktop::DesktopHost& host, bool& running) {
    const long before = host.framesRun();
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(kMaxWaitPerFrameSec));
    double ms = 0;
    while (running && host.framesRun() == before && std::chrono::steady_clock::now() < giveUp) {
        host.waitForNextFrame();
        const auto t0 = std::chrono::steady_clock::now();
        running = host.runFrame();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    return ms;
}

void measure(benchmark::State& state, const std::string& scene, FrameSize size, int settleFrames) {
    GameManager::getInstance()->resetForTests();
    const std::string frame = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::vector<std::string> args = {"pralvio", "--software", "--mute",   "--seed",         "1",
                                     "--frame", frame,        "--assets", PRALVIO_ASSET_DIR};
    if (scene != "MainMenuScene") args.insert(args.end(), {"--start", scene});
    std::vector<char*> argv(args.size());
    std::transform(args.begin(), args.end(), argv.begin(), [](std::string& a) { return a.data(); });
    desktop::DesktopHost host;
    int exitCode = 0;
    if (!host.start(int(argv.size()), argv.data(), exitCode)) {
        state.SkipWithError("the desktop host did not start");
        return;
    }
    bool running = true;
    for (int i = 0; i < settleFrames && running; ++i) nextFrame(host, running);
    std::vector<double> work;
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = processCpuSec();
    const long shown0 = host.framesShown();
    for (auto _ : state) {
        const double ms = nextFrame(host, running);
        work.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double cpuSec = processCpuSec() - cpu0;
    const double wallSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const long shown = host.framesShown() - shown0;
    host.shutdown();
    if (!running) state.SkipWithError("the desktop host stopped");
    state.counters["p50_ms"] = percentile(work, 0.50);
    state.counters["p99_ms"] = percentile(work, 0.99);
    state.counters["max_ms"] = percentile(work, 1.0);
    state.counters["cpu_ms_per_frame"] = shown > 0 ? cpuSec * 1000 / double(shown) : 0;
    state.counters["shown_per_s"] = wallSec > 0 ? double(shown) / wallSec : 0;
    state.counters["cpu_pct"] = wallSec > 0 ? 100 * cpuSec / wallSec : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A window shown nowhere, no sound device, and the settings and career a run writes kept
    // in a folder of its own, not the player's.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string home = (std::filesystem::temp_directory_path() / "pralvio-bench-desktop-XXXXXX").string();
    if (!mkdtemp(home.data())) return 1;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    for (const FrameSize size : kSizes)
        for (const CareerScreen screen : Career::screens()) {
            if (!Career::isAvailable(screen)) continue;
            const std::string scene(Career::sceneName(screen));
            benchmark::RegisterBenchmark(
                (scene + "/" + std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(),
                [=](benchmark::State& st) { measure(st, scene, size, kSettleFrames); })
                ->Iterations(kFramesMeasured)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    // The whole story scenes: the menu's first frame, then every frame of the scene.
    for (const FrameSize size : kSizes)
        for (const CareerScreen screen : {CareerScreen::PressConference, CareerScreen::Match}) {
            const std::string scene(Career::sceneName(screen));
            benchmark::RegisterBenchmark(
                (scene + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/whole").c_str(),
                [=](benchmark::State& st) { measure(st, scene, size, 1); })
                ->Iterations(wholeSceneFrames(screen))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
