#pragma once
// SDL's allocations, routed through the engine once: a block can be offered to the next
// allocation of its size on one thread (PrefaultedBlock), and what SDL frees on one thread can
// be held to be freed later on another (HeldFrees). Every block still comes from SDL's own
// allocator and goes back to it, so memory of either kind may be freed by either.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

namespace sdlmemory {
/// Routes SDL's allocation and freeing through the engine, once; false when SDL refuses.
bool install();
/// SDL's own allocation and freeing, around the routing.
void* allocate(size_t bytes);
void release(void* block);
/// Offers block to the next allocation of fromBytes to toBytes asked on this thread.
void offer(void* block, size_t fromBytes, size_t toBytes);
/// Withdraws the offer; the block when no allocation took it, null when one did.
void* withdraw();
}  // namespace sdlmemory

/// Frees, through SDL's own freeing, a block from SDL's allocation.
struct SdlFree {
    void operator()(void* block) const { sdlmemory::release(block); }
};
/// Pixels (32-bit) in a block from SDL's allocation, so that HeldFrees holds them too.
using PixelBlock = std::unique_ptr<uint32_t[], SdlFree>;
/// count pixels, not cleared; null when there is no memory.
PixelBlock allocatePixels(size_t count);

class HeldFrees {
public:
    /// From now until destroyed, what SDL frees on this thread (and PixelBlocks freed) is held.
    HeldFrees();
    ~HeldFrees();
    HeldFrees(const HeldFrees&) = delete;
    HeldFrees& operator=(const HeldFrees&) = delete;
    /// The blocks held so far; whoever takes them frees them (freeAll, on any thread).
    std::vector<void*> take();
    /// Frees blocks through SDL's own freeing.
    static void freeAll(const std::vector<void*>& blocks);

private:
    std::vector<void*> held_;
    std::vector<void*>* outer_ = nullptr;
};

}  // namespace eng
