// The protocol's reader on hostile lines: one object of N distinct keys, N from 10,000 to
// 80,000. The fitted complexity shows whether parsing stays linear (it was quadratic: 80,000
// keys took 4.6 s).

#include "base/Json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string manyKeys(long n) {
    std::string line = "{\"cmd\":\"state\"";
    for (long i = 0; i < n; ++i) line += ",\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
    return line + "}";
}

void BM_JsonParseDistinctKeys(benchmark::State& state) {
    const std::string line = manyKeys(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(eng::Json::parse(line));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_JsonParseDistinctKeys)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_JsonDump(benchmark::State& state) {
    const auto value = eng::Json::parse(manyKeys(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(value->dump());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonDump)->RangeMultiplier(2)->Range(10000, 80000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
