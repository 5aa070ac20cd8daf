// bench_scenechange: what a player meets at each scene change. The committed winning career is
// played in the headless host at 1080 × 1920 and 1440 × 2560, every frame stepped and drawn,
// and what each frame leaves of its 1/60 s is given to the image decoder's thread and the
// copies made ahead, as a host showing 60 frames a second gives it. Each row reports the main
// menu's first frame (its update and draw, from a started host; and from before the host is
// made to the end of that frame), the worst frame of each scene
// change (from the frame that asks for it to the end of its fade, named from → to), the worst
// of them all and how many frames of the career took 33 ms or more, in milliseconds, and the
// peak of resident memory over the career (peak_rss_mb, with the host's idle time). Run it on
// one core (taskset -c N): the decoder's thread then only has the time the frames leave.
//
//   taskset -c 3 build/bench/scenechange/bench_scenechange
//   PRALVIO_SLOW_FRAME_MS=20 taskset -c 3 build/bench/scenechange/bench_scenechange   # which frames

#include "HeadlessHost.h"

#include "base/EventLog.h"
#include "base/Json.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "wiring/AppDelegate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSec = 1.0 / 60;
constexpr double kSlowFrameMs = 33;  // two frames of 60 a second: a hitch anyone sees
constexpr int kChangeFrames = 62;    // the 1-second fade and the frame either side

struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1080, 1920}, {1440, 2560}};

// The replay's header, inputs and end frame, read line by line.
struct Career {
    eng::Json start;
    std::vector<std::pair<int64_t, eng::Json>> inputs;
    int64_t endFrame = 0;
};

bool readCareer(const std::string& path, Career& out) {
    std::ifstream in(path);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        auto j = eng::Json::parse(line);
        if (!j) return false;
        if (header) {
            out.start = (*j)["start"];
            header = false;
        } else if (j->has("cmd")) {
            eng::Json command = *j;
            out.inputs.emplace_back(int64_t((*j)["f"].asNumber()), command);
        } else if ((*j)["end"].asBool()) {
            out.endFrame = int64_t((*j)["f"].asNumber());
        }
    }
    return out.endFrame > 0;
}

// The process's peak of resident memory (VmHWM) in MB; clearPeak starts it again from now.
double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void clearPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string currentSceneName() {
    eng::Scene* scene = eng::Director::getInstance()->getCurrentScene();
    return scene ? scene->displayName() : "none";
}

void playCareer(benchmark::State& state, FrameSize size) {
    Career career;
    if (!readCareer(PRALVIO_CAREER_REPLAY, career)) {
        state.SkipWithError("the career replay cannot be read");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // PRALVIO_SLOW_FRAME_MS=N: every frame of N ms or more, with its number and screen, on stderr.
    const char* slowLog = std::getenv("PRALVIO_SLOW_FRAME_MS");
    const double slowLogMs = slowLog ? std::atof(slowLog) : 0;
    for (auto _ : state) {
        host::HeadlessOptions options;
        options.assetRoot = PRALVIO_ASSET_DIR;
        options.seed = 1;
        options.frameWidth = size.width;
        options.frameHeight = size.height;
        auto app = std::make_unique<AppDelegate>();
        std::string why;
        if (!app->applyReplayStartState(career.start, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        clearPeak();  // the row before is gone
        const auto started = Clock::now();
        host::HeadlessHost host(options, std::move(app));
        if (!host.start()) {
            state.SkipWithError("the host did not start");
            return;
        }
        eng::Director* director = eng::Director::getInstance();
        // Paced as the desktop host paces them, the copies made ahead leave room in each frame.
        if (eng::Renderer* r = director->getRenderer()) r->setAheadPacing(eng::Renderer::kAheadPacingNsPerFramePx);
        std::map<std::string, double> worstOfChange;
        std::vector<std::string> changeOrder;
        double firstFrameMs = 0, startToFirstFrameMs = 0, worstMs = 0;
        int slowFrames = 0;
        std::string shown = currentSceneName(), changeName;
        int64_t changeUntil = -1;
        size_t next = 0;
        while (host.frame() < career.endFrame) {
            bool quit = false;
            for (; next < career.inputs.size() && career.inputs[next].first <= host.frame(); ++next)
                host.handle(career.inputs[next].second, quit);
            const auto t0 = Clock::now();
            host.stepFrame();
            host.drawFrame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            eng::EventLog::shared().clear();
            if (host.frame() == 1) {
                firstFrameMs = ms;
                startToFirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            }
            if (slowLogMs > 0 && ms >= slowLogMs)
                std::fprintf(stderr, "%dx%d frame %lld (%s): %.1f ms\n", size.width, size.height,
                             static_cast<long long>(host.frame()), currentSceneName().c_str(), ms);
            worstMs = std::max(worstMs, ms);
            slowFrames += ms >= kSlowFrameMs;
            const std::string now = currentSceneName();
            if (now != shown) {
                changeName = shown;
                changeName += ">";
                changeName += now;
                if (!worstOfChange.contains(changeName)) changeOrder.push_back(changeName);
                changeUntil = host.frame() + kChangeFrames;
                shown = now;
            }
            // The frame that asked for the change belongs to it too: it built the next screen.
            if (host.frame() <= changeUntil) worstOfChange[changeName] = std::max(worstOfChange[changeName], ms);
            director->useIdleTime(
                t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSec)));
        }
        state.counters["first_menu_frame_ms"] = firstFrameMs;
        state.counters["start_to_first_frame_ms"] = startToFirstFrameMs;
        state.counters["worst_frame_ms"] = worstMs;
        state.counters["frames_over_33ms"] = slowFrames;
        state.counters["peak_rss_mb"] = peakResidentMb();
        for (const std::string& name : changeOrder) state.counters[name + "_ms"] = worstOfChange[name];
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const FrameSize size : kSizes)
        benchmark::RegisterBenchmark(
            ("DrawnCareer/" + std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(),
            [=](benchmark::State& st) { playCareer(st, size); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
