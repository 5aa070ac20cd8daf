#include "render/PrefaultedBlock.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace eng {

namespace {
// SDL asks a little more than the pixels for its alignment (a pointer and up to two alignments).
constexpr size_t kAlignmentSlackBytes = 512;

// SDL's own allocation, which every block comes from and goes back to; read on any thread
// that allocates through SDL (the audio thread too).
std::atomic<SDL_malloc_func> sMalloc{nullptr};
std::atomic<void*> sOffered{nullptr};
std::atomic<size_t> sOfferedFrom{0}, sOfferedTo{0};
std::atomic<SDL_threadID> sOfferedThread{0};

void* SDLCALL allocate(size_t size) {
    // Only the thread that offered it, and only an allocation of the block's size, gets it.
    if (sOffered.load(std::memory_order_acquire) && sOfferedThread.load() == SDL_ThreadID() &&
        size >= sOfferedFrom.load() && size <= sOfferedTo.load())
        if (void* block = sOffered.exchange(nullptr)) return block;
    return sMalloc.load(std::memory_order_acquire)(size);
}

// The allocation is routed through allocate once; freeing, calloc and realloc stay SDL's,
// which is sound because every block handed out came from SDL's own allocation.
bool installed() {
    static const bool done = [] {
        SDL_malloc_func malloc = nullptr;
        SDL_calloc_func calloc = nullptr;
        SDL_realloc_func realloc = nullptr;
        SDL_free_func free = nullptr;
        SDL_GetMemoryFunctions(&malloc, &calloc, &realloc, &free);
        if (!malloc) return false;
        sMalloc.store(malloc, std::memory_order_release);
        return SDL_SetMemoryFunctions(allocate, calloc, realloc, free) == 0;
    }();
    return done;
}
}  // namespace

PrefaultedBlock::~PrefaultedBlock() {
    release();
}

bool PrefaultedBlock::reserve(size_t pixelBytes) {
    release();
    if (!installed()) return false;
    wanted_ = pixelBytes;
    size_ = pixelBytes + kAlignmentSlackBytes;
    touched_ = 0;
    block_ = sMalloc.load(std::memory_order_acquire)(size_);
    return block_ != nullptr;
}

bool PrefaultedBlock::touch(size_t bytes) {
    if (!block_) return false;
    const size_t n = std::min(bytes, size_ - touched_);
    std::memset(static_cast<char*>(block_) + touched_, 0, n);
    touched_ += n;
    return touched_ >= size_;
}

void PrefaultedBlock::offer() {
    if (!block_) return;
    sOfferedFrom.store(wanted_);
    sOfferedTo.store(size_);
    sOfferedThread.store(SDL_ThreadID());
    sOffered.store(block_, std::memory_order_release);
}

void PrefaultedBlock::withdraw() {
    void* left = sOffered.exchange(nullptr);
    // Taken: SDL frees it with the texture. Not taken (SDL allocated otherwise): ours to free.
    handedOver_ = block_ && left != block_;
    if (handedOver_) block_ = nullptr;
    release();
}

void PrefaultedBlock::release() {
    if (block_) SDL_free(block_);
    block_ = nullptr;
    size_ = wanted_ = touched_ = 0;
}

}  // namespace eng
