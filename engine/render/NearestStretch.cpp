/*
 * Resizes a 32-bit picture by copying nearest pixels, without blending. The constructor works out
 * each destination column's source column once, for every row to reuse. rowsRead and stretch both
 * pick rows through sourceOf, so source rows left at 0 are never read.
 */
#include "render/NearestStretch.h"

#include <cstddef>

namespace eng {

namespace {
// A side of 65536 shifted left by 16 would wrap to 0 in 32 bits.
constexpr int kMaxSidePx = 65535;  // 16.16 steps
}  // namespace

bool NearestStretch::supports(int srcW, int srcH, int dstW, int dstH) {
    return srcW >= 1 && srcH >= 1 && dstW >= 1 && dstH >= 1 && srcW <= kMaxSidePx && srcH <= kMaxSidePx &&
           dstW <= kMaxSidePx && dstH <= kMaxSidePx;
}

int NearestStretch::sourceOf(int i, int srcSize, int dstSize) {
    // SDL steps in 32-bit unsigned 16.16 fixed point: the sum wraps as SDL's does.
    const uint32_t step = (uint32_t(srcSize) << 16) / uint32_t(dstSize);
    // The half step samples mid-pixel: from 4 to 2, step is 131072, so pixels 0 and 1 take 1 and
    // 3.
    return int((step / 2 + uint32_t(i) * step) >> 16);
}

NearestStretch::NearestStretch(int srcW, int srcH, int dstW, int dstH)
    : srcH_(srcH), dstW_(dstW), dstH_(dstH), columns_(size_t(dstW)) {
    for (int i = 0; i < dstW; ++i) columns_[size_t(i)] = sourceOf(i, srcW, dstW);
}

std::vector<uint8_t> NearestStretch::rowsRead() const {
    std::vector<uint8_t> rows(size_t(srcH_), 0);
    for (int j = 0; j < dstH_; ++j) {
        const int y = sourceOf(j, srcH_, dstH_);
        if (y >= 0 && y < srcH_) rows[size_t(y)] = 1;
    }
    return rows;
}

void NearestStretch::stretch(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch) const {
    const int* columns = columns_.data();
    for (int j = 0; j < dstH_; ++j) {
        // Pitches count bytes, so the row offset is applied to a byte pointer.
        const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                           ptrdiff_t(sourceOf(j, srcH_, dstH_)) * srcPitch);
        auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(j) * dstPitch);
        for (int i = 0; i < dstW_; ++i) out[i] = in[columns[i]];
    }
}

}  // namespace eng
