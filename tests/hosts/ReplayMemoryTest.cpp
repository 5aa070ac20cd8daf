// A replay is played a line at a time: the heap it takes does not grow with the file's length.
// This program counts every C++ allocation (its own operator new), so the figure is the live
// heap at its highest, not the resident memory (bench_memory replay measures that).

#include "HeadlessHost.h"
#include "automation/Replay.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

std::atomic<long long> gLiveBytes{0}, gPeakBytes{0};

void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    const long long live = gLiveBytes += (long long)malloc_usable_size(p);
    long long peak = gPeakBytes.load();
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncount(void* p) {
    if (!p) return;
    gLiveBytes -= (long long)malloc_usable_size(p);
    std::free(p);
}

void* alignedAlloc(size_t size, std::align_val_t align) {
    void* p = nullptr;
    if (::posix_memalign(&p, std::max(sizeof(void*), size_t(align)), size ? size : 1) != 0) p = nullptr;
    return p;
}

}  // namespace

void* operator new(size_t size) {
    return counted(std::malloc(size ? size : 1));
}
void* operator new[](size_t size) {
    return counted(std::malloc(size ? size : 1));
}
void* operator new(size_t size, std::align_val_t align) {
    return counted(alignedAlloc(size, align));
}
void* operator new[](size_t size, std::align_val_t align) {
    return counted(alignedAlloc(size, align));
}
void operator delete(void* p) noexcept {
    uncount(p);
}
void operator delete[](void* p) noexcept {
    uncount(p);
}
void operator delete(void* p, size_t) noexcept {
    uncount(p);
}
void operator delete[](void* p, size_t) noexcept {
    uncount(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    uncount(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    uncount(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    uncount(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    uncount(p);
}

namespace {

namespace fs = std::filesystem;

// The replay of the session start, with count lines of a social outcome at frame 0 after it.
fs::path writeReplay(const std::string& name, long count) {
    fs::path path = fs::temp_directory_path() / ("pralvio-replay-memory-" + std::to_string(::getpid()) + name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << R"({"pralvioReplay":1,"build":"test","seed":4,"frame":[1080,1920],)"
        << R"("start":{"scene":"MainMenuScene","avatar":1,"shirt":0,"score":0,"lives":3,"sound":true}})" << '\n';
    const std::string line = "{\"f\":0,\"cmd\":\"social\"}\n";
    for (long i = 0; i < count; ++i) out << line;
    out << "{\"f\":0,\"end\":true}\n";
    return path;
}

// The highest live heap while the replay at path is verified, above what was live before.
long long peakWhileVerifying(const fs::path& path) {
    host::HeadlessOptions options;
    options.assetRoot = PRALVIO_ASSET_DIR;
    std::ostringstream out, err;
    const long long before = gLiveBytes.load();
    gPeakBytes = before;
    EXPECT_EQ(host::verifyReplay(path.string(), out, err, options), 0) << out.str() << err.str();
    return gPeakBytes.load() - before;
}

TEST(ReplayMemory, ALongReplayTakesNoMoreHeapThanAShortOne) {
    constexpr long kLongInputs = 60000;  // 1.4 MB of lines: held whole, 17 MB of heap
    const fs::path shortReplay = writeReplay("short.jsonl", 10), longReplay = writeReplay("long.jsonl", kLongInputs);
    const long long shortPeak = peakWhileVerifying(shortReplay);
    const long long longPeak = peakWhileVerifying(longReplay);
    fs::remove(shortReplay);
    fs::remove(longReplay);
    const long long fileBytes = kLongInputs * 23;
    std::printf("peak heap: %.1f MB for 10 inputs, %.1f MB for %ld (a file of %.1f MB)\n", double(shortPeak) / 1e6,
                double(longPeak) / 1e6, kLongInputs, double(fileBytes) / 1e6);
    // Held whole, the inputs took twelve times the file; a line at a time, a few megabytes of
    // buffers at most whatever the length.
    EXPECT_LT(longPeak - shortPeak, fileBytes / 4);
}

}  // namespace
