#include "render/SdlMemory.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>

namespace eng {

namespace {
// SDL's own allocation and freeing, which every block comes from and goes back to; read on any
// thread that allocates through SDL (the audio thread, the image decoder's).
std::atomic<SDL_malloc_func> sMalloc{nullptr};
std::atomic<SDL_free_func> sFree{nullptr};
std::atomic<void*> sOffered{nullptr};
std::atomic<size_t> sOfferedFrom{0}, sOfferedTo{0};
std::atomic<SDL_threadID> sOfferedThread{0};
thread_local std::vector<void*>* tHeld = nullptr;

// Whether a freed block is held: only large ones, which glibc maps on their own and unmaps on
// freeing (see TextureCache::kMapBlocksFromBytes). A small one freed on another thread would
// take the lock of this thread's heap, which the main thread may then wait for.
bool holds(void* block) {
    if (!tHeld) return false;
#if defined(__GLIBC__)
    constexpr size_t kHeldFromBytes = size_t(128) << 10;
    return malloc_usable_size(block) >= kHeldFromBytes;
#else
    return true;
#endif
}

void* SDLCALL allocateRouted(size_t size) {
    // Only the thread that offered it, and only an allocation of the block's size, gets it.
    if (sOffered.load(std::memory_order_acquire) && sOfferedThread.load() == SDL_ThreadID() &&
        size >= sOfferedFrom.load() && size <= sOfferedTo.load())
        if (void* block = sOffered.exchange(nullptr)) return block;
    return sMalloc.load(std::memory_order_acquire)(size);
}

void SDLCALL releaseRouted(void* block) {
    sdlmemory::release(block);
}
}  // namespace

namespace sdlmemory {

bool install() {
    static const bool done = [] {
        SDL_malloc_func malloc = nullptr;
        SDL_calloc_func calloc = nullptr;
        SDL_realloc_func realloc = nullptr;
        SDL_free_func free = nullptr;
        SDL_GetMemoryFunctions(&malloc, &calloc, &realloc, &free);
        if (!malloc || !free) return false;
        sMalloc.store(malloc, std::memory_order_release);
        sFree.store(free, std::memory_order_release);
        // calloc and realloc stay SDL's: their blocks are its own allocator's, like the others.
        return SDL_SetMemoryFunctions(allocateRouted, calloc, realloc, releaseRouted) == 0;
    }();
    return done;
}

void* allocate(size_t bytes) {
    // Not named malloc: SDL's headers may define SDL_malloc as malloc.
    SDL_malloc_func own = sMalloc.load(std::memory_order_acquire);
    if (own) return own(bytes);
    return SDL_malloc(bytes);
}

void release(void* block) {
    if (!block) return;
    if (holds(block)) {
        tHeld->push_back(block);
        return;
    }
    SDL_free_func own = sFree.load(std::memory_order_acquire);
    if (own) {
        own(block);
        return;
    }
    SDL_free(block);
}

void offer(void* block, size_t fromBytes, size_t toBytes) {
    sOfferedFrom.store(fromBytes);
    sOfferedTo.store(toBytes);
    sOfferedThread.store(SDL_ThreadID());
    sOffered.store(block, std::memory_order_release);
}

void* withdraw() {
    return sOffered.exchange(nullptr);
}

}  // namespace sdlmemory

PixelBlock allocatePixels(size_t count) {
    return PixelBlock(static_cast<uint32_t*>(sdlmemory::allocate(count * sizeof(uint32_t))));
}

HeldFrees::HeldFrees() : outer_(tHeld) {
    sdlmemory::install();
    tHeld = &held_;
}

HeldFrees::~HeldFrees() {
    tHeld = outer_;
    // Whatever was not taken is freed now, here.
    freeAll(held_);
}

std::vector<void*> HeldFrees::take() {
    std::vector<void*> taken;
    taken.swap(held_);
    return taken;
}

void HeldFrees::freeAll(const std::vector<void*>& blocks) {
    for (void* block : blocks) sdlmemory::release(block);
}

}  // namespace eng
