// bench_frame: the frame time of every screen of the game, as a player meets it, on SDL's
// software renderer (the path of every machine without a GPU). Each screen the career table
// has is opened through the protocol's goto in the headless host, stepped with fixed frames
// of 1/60 s, and each frame's update and draw are timed apart. Every row reports the frame's
// p50 / p95 / p99 / max and the update's and the draw's p99, in milliseconds, at three frame
// sizes. Mini-games are measured twice: on their tutorial panel and in play.
//
//   build/bench/frame/bench_frame                      # every screen, every size
//   build/bench/frame/bench_frame --benchmark_filter=PassGameScene/play

#include "HeadlessHost.h"

#include "core/AppDelegate.h"
#include "core/Career.h"
#include "core/GameManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFramesMeasured = 240;  // four seconds of play
constexpr int kSettleFrames = 70;     // the 1-second scene change and a few frames more

struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1080, 1920}, {1080, 2400}, {720, 1280}};

// The screens, in career order, then the credits.
constexpr CareerScreen kScreens[] = {
    CareerScreen::MainMenu,   CareerScreen::PassGame,      CareerScreen::BounceGame,  CareerScreen::PressConference,
    CareerScreen::FirstScore, CareerScreen::DribblingGame, CareerScreen::PenaltyGame, CareerScreen::Match,
    CareerScreen::FinalScore, CareerScreen::Credits};

eng::Json command(const char* name) {
    eng::Json c = eng::Json::object();
    c.set("cmd", name);
    return c;
}

class Session {
public:
    explicit Session(FrameSize size) {
        GameManager::getInstance()->resetForTests();
        host::HeadlessOptions options;
        options.assetRoot = PRALVIO_ASSET_DIR;
        options.seed = 1;
        options.frameWidth = size.width;
        options.frameHeight = size.height;
        host_ = std::make_unique<host::HeadlessHost>(options, std::make_unique<AppDelegate>());
        ok_ = host_->start();
    }
    bool ok() const { return ok_; }
    eng::Json send(const eng::Json& c) {
        bool quit = false;
        eng::Json reply = host_->handle(c, quit);
        ok_ = ok_ && reply["ok"].asBool();
        return reply;
    }
    void step(int frames) {
        eng::Json c = command("step");
        c.set("frames", frames);
        send(c);
        // The event record grows with every sound and scene change; a long run keeps it empty.
        send(command("events"));
    }
    void open(CareerScreen screen) {
        step(2);
        eng::Json c = command("goto");
        c.set("scene", std::string(Career::sceneName(screen)));
        send(c);
        step(kSettleFrames);
    }
    /// Taps the visible "buttons.png" item showing rect, if there is one.
    bool tapButton(int x, int y, int w, int h) {
        const eng::Json nodes = send(command("tree"))["nodes"];
        for (const auto& n : nodes.items()) {
            const eng::Json& r = n["rect"];
            if (n["texture"].asString() != "buttons.png" || !n["visible"].asBool() || r.size() != 4) continue;
            if (int(r[0].asNumber()) != x || int(r[1].asNumber()) != y || int(r[2].asNumber()) != w ||
                int(r[3].asNumber()) != h)
                continue;
            const eng::Json& b = n["box"];
            const double cx = b[0].asNumber() + b[2].asNumber() / 2, cy = b[1].asNumber() + b[3].asNumber() / 2;
            for (const char* phase : {"began", "ended"}) {
                eng::Json t = command("touch");
                t.set("phase", phase);
                t.set("x", cx);
                t.set("y", cy);
                send(t);
            }
            return true;
        }
        return false;
    }
    /// Pages a tutorial panel to its end and closes it.
    void closeTutorial() {
        tapButton(2, 888, 371, 133);  // next
        step(1);
        tapButton(908, 888, 371, 133);  // close
        step(2);
    }
    host::HeadlessHost& host() { return *host_; }

private:
    std::unique_ptr<host::HeadlessHost> host_;
    bool ok_ = false;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))));
    return v[i];
}

void measure(benchmark::State& state, CareerScreen screen, FrameSize size, bool play) {
    Session s(size);
    s.open(screen);
    if (play) s.closeTutorial();
    if (!s.ok()) {
        state.SkipWithError("the screen could not be opened");
        return;
    }
    std::vector<double> update, draw, frame;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.step(1);
        const auto t1 = Clock::now();
        s.host().drawFrame();
        const auto t2 = Clock::now();
        const double u = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double d = std::chrono::duration<double, std::milli>(t2 - t1).count();
        update.push_back(u);
        draw.push_back(d);
        frame.push_back(u + d);
        state.SetIterationTime((u + d) / 1000.0);
    }
    state.counters["p50_ms"] = percentile(frame, 0.50);
    state.counters["p95_ms"] = percentile(frame, 0.95);
    state.counters["p99_ms"] = percentile(frame, 0.99);
    state.counters["max_ms"] = percentile(frame, 1.0);
    state.counters["update_p99_ms"] = percentile(update, 0.99);
    state.counters["draw_p99_ms"] = percentile(draw, 0.99);
}

bool isMiniGame(CareerScreen s) {
    return s == CareerScreen::PassGame || s == CareerScreen::BounceGame || s == CareerScreen::DribblingGame ||
           s == CareerScreen::PenaltyGame;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the screens that are part of the game; new ones get their rows as they land.
    for (const FrameSize size : kSizes)
        for (const CareerScreen screen : kScreens) {
            if (!Career::isAvailable(screen)) continue;
            const std::string base = std::string(Career::sceneName(screen)) + "/" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            const bool game = isMiniGame(screen);
            benchmark::RegisterBenchmark((base + (game ? "/tutorial" : "")).c_str(),
                                         [screen, size](benchmark::State& st) { measure(st, screen, size, false); })
                ->Iterations(kFramesMeasured)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            if (game)
                benchmark::RegisterBenchmark((base + "/play").c_str(),
                                             [screen, size](benchmark::State& st) { measure(st, screen, size, true); })
                    ->Iterations(kFramesMeasured)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
