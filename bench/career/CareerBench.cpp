// bench_career: the whole career by the career bot in the headless host, without a
// screenshot, so without a frame drawn: the wall time it takes, the game time it covers and
// the factor of the two (the headless career is to run at least 200 times faster than real
// time on one core). The bots' own look at the game (`state`, `tree`) is part of the cost.
//
//   SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy taskset -c 0 build/bench/career/bench_career

#include "career/CareerBot.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HeadlessCareer(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        testsupport::GameHost game(1);
        const careerbot::CareerReport report = careerbot::playCareer(game, {});
        gameSeconds += double(report.frames) / 60;
        wallSeconds += report.wallSeconds;
    }
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["career_wall_s"] = benchmark::Counter(wallSeconds, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
}
// A career is a few seconds: three of them are enough, and keep it out of the way of CI.
BENCHMARK(BM_HeadlessCareer)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
