#pragma once
// A block of memory whose pages are touched a slice at a time over several frames, then handed
// to SDL for the pixels of the next texture of its size. SDL clears a new texture's pixels in
// one go; on fresh memory that one clearing takes a page fault per page, milliseconds for a
// full-screen picture, where on pages already touched it is a plain fill.

#include <cstddef>

namespace eng {

class PrefaultedBlock {
public:
    PrefaultedBlock() = default;
    ~PrefaultedBlock();
    PrefaultedBlock(const PrefaultedBlock&) = delete;
    PrefaultedBlock& operator=(const PrefaultedBlock&) = delete;

    /// Takes (untouched) memory for a texture of pixelBytes of pixels; false when there is none.
    bool reserve(size_t pixelBytes);
    /// Touches at most bytes more of it; true once every page has been touched.
    bool touch(size_t bytes);
    bool isTouched() const { return block_ && touched_ >= size_; }
    /// Bytes not touched yet.
    size_t untouched() const { return block_ ? size_ - touched_ : 0; }
    /// Calls make (which creates one texture of the reserved size) with the block offered to
    /// SDL's allocations of that size on this thread; afterwards it belongs to SDL or is freed.
    template <class Make>
    auto handOverDuring(Make&& make) {
        offer();
        auto made = make();
        withdraw();
        return made;
    }
    /// Whether the last handOverDuring gave the block to SDL.
    bool wasHandedOver() const { return handedOver_; }
    /// Frees the block if it was not handed over.
    void release();

private:
    void offer();
    void withdraw();

    void* block_ = nullptr;
    size_t size_ = 0, wanted_ = 0, touched_ = 0;
    bool handedOver_ = false;
};

}  // namespace eng
