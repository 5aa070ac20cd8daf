// What the frame's clear costs under a full-screen background at 1080x1920: the frame filled
// first and the background's rows drawn over it, against the clear left to the frame queue,
// which writes the colour nowhere the background covers and blends a faded background onto the
// colour without reading the frame. Run with --benchmark_enable_random_interleaving=true on a
// shared machine, so that both ways see the same load.

#include "render/FrameQueue.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kFrameWidthPx = 1080;
constexpr int kFrameHeightPx = 1920;
constexpr uint32_t kClearPixel = 0xff000000u;
constexpr uint8_t kHalfFaded = 128;

// args: whether the background is faded (a fade between two shots), whether the queue clears.
void BM_FrameQueueBackground(benchmark::State& state) {
    const bool faded = state.range(0) != 0, clearInQueue = state.range(1) != 0;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidthPx, kFrameHeightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        if (frame) SDL_FreeSurface(frame);
        return;
    }
    std::vector<uint32_t> background(size_t(kFrameWidthPx) * kFrameHeightPx);
    for (size_t i = 0; i < background.size(); ++i) background[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
    const eng::Color4B color{255, 255, 255, faded ? kHalfFaded : uint8_t(255)};
    const eng::FrameQueue::Mode mode = faded ? eng::FrameQueue::Mode::Modulated : eng::FrameQueue::Mode::Copy;
    eng::FrameQueue queue;
    for (auto _ : state) {
        if (clearInQueue)
            queue.clearTo(kClearPixel);
        else
            SDL_FillRect(frame, nullptr, kClearPixel);
        for (int y = 0; y < kFrameHeightPx; ++y)
            queue.addRow(y, 0, kFrameWidthPx, background.data() + ptrdiff_t(y) * kFrameWidthPx, mode, color);
        queue.flush(sdl, frame);
        benchmark::DoNotOptimize(frame->pixels);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
}
BENCHMARK(BM_FrameQueueBackground)
    ->ArgNames({"faded", "clearInQueue"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
