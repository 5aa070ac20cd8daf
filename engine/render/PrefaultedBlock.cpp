#include "render/PrefaultedBlock.h"

#include "render/SdlMemory.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
// SDL asks a little more than the pixels for its alignment (a pointer and up to two alignments).
constexpr size_t kAlignmentSlackBytes = 512;
}  // namespace

PrefaultedBlock::~PrefaultedBlock() {
    release();
}

bool PrefaultedBlock::reserve(size_t pixelBytes) {
    release();
    if (!sdlmemory::install()) return false;
    wanted_ = pixelBytes;
    size_ = pixelBytes + kAlignmentSlackBytes;
    touched_ = 0;
    block_ = sdlmemory::allocate(size_);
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
    sdlmemory::offer(block_, wanted_, size_);
}

void PrefaultedBlock::withdraw() {
    void* left = sdlmemory::withdraw();
    // Taken: SDL frees it with the texture. Not taken (SDL allocated otherwise): ours to free.
    handedOver_ = block_ && left != block_;
    if (handedOver_) block_ = nullptr;
    release();
}

void PrefaultedBlock::release() {
    if (block_) sdlmemory::release(block_);
    block_ = nullptr;
    size_ = wanted_ = touched_ = 0;
}

}  // namespace eng
