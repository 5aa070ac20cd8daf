#include "render/LinearStretch.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace eng {

namespace {
// Sample places in 16.16 fixed point, blend weights in 7 bits, as SDL's stretch keeps them.
constexpr int kFixedOne = 1 << 16;
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

int indexOf(int64_t fp) {
    return int(fp >> 16);
}
int weightOf(int64_t fp) {
    return int((fp >> (16 - kWeightBits)) & (kWeightOne - 1));
}

// Each channel of the pixel between columns a and b of two rows: the rows blended by
// keepH / fracH (kept at 15 bits, not rounded), then the columns by keepW / fracW, truncated.
uint32_t blend(uint32_t a0, uint32_t b0, uint32_t a1, uint32_t b1, uint32_t keepH, uint32_t fracH, uint32_t keepW,
               uint32_t fracW) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t va = ((a0 >> shift) & 0xFF) * keepH + ((a1 >> shift) & 0xFF) * fracH;
        const uint32_t vb = ((b0 >> shift) & 0xFF) * keepH + ((b1 >> shift) & 0xFF) * fracH;
        out |= ((va * keepW + vb * fracW) >> (2 * kWeightBits)) << shift;
    }
    return out;
}
}  // namespace

LinearStretch::Axis::Axis(int srcN, int dstN) {
    step = int((int64_t(srcN) << 16) / dstN);
    // The first destination pixel's centre, half a step in, rounded; then back by half a
    // source pixel to the texel's origin.
    const int64_t half = kFixedOne / 2;
    start = int((int64_t(step) * half + 0x8000) >> 16) - int(half);
    for (int i = 0; i < dstN; ++i) {
        const int64_t fp = at(i);
        if (fp < 0)
            ++leftPad;
        else if (indexOf(fp) > srcN - 2)
            ++rightPad;
    }
}

bool LinearStretch::supports(int srcW, int srcH, int dstW, int dstH) {
    constexpr int kMaxSide = 32767;  // 16.16 positions of the source's far edge must fit
    return srcW >= 2 && srcH >= 2 && dstW >= 2 && dstH >= 2 && srcW <= kMaxSide && srcH <= kMaxSide &&
           dstW <= kMaxSide && dstH <= kMaxSide;
}

LinearStretch::LinearStretch(int srcW, int srcH, int dstW, int dstH)
    : srcW_(srcW), srcH_(srcH), dstW_(dstW), dstH_(dstH), x_(srcW, dstW), y_(srcH, dstH) {
    assert(supports(srcW, srcH, dstW, dstH) && "LinearStretch needs sides of 2 to 32767 pixels: check supports()");
}

void LinearStretch::sourceRowOf(int i, int& index, int& frac, bool& twoRows) const {
    twoRows = !(i < y_.leftPad || i > dstH_ - 1 - y_.rightPad);
    if (twoRows) {
        index = indexOf(y_.at(i));
        frac = weightOf(y_.at(i));
    } else {
        index = i < y_.leftPad ? 0 : srcH_ - 1;
        frac = 0;
    }
}

void LinearStretch::sourceRowsFor(int rowFrom, int rowTo, int& first, int& last) const {
    rowFrom = std::clamp(rowFrom, 0, dstH_);
    rowTo = std::clamp(rowTo, rowFrom, dstH_);
    if (rowFrom == rowTo) {
        first = last = 0;
        return;
    }
    int index = 0, frac = 0;
    bool two = false;
    sourceRowOf(rowFrom, index, frac, two);
    first = index;
    sourceRowOf(rowTo - 1, index, frac, two);
    last = index + (two ? 2 : 1);
}

void LinearStretch::stretchRows(const uint32_t* src, int srcFirst, uint32_t* dst, int rowFrom, int rowTo) const {
    const int middleFrom = x_.leftPad, middleTo = dstW_ - x_.rightPad;
    for (int i = rowFrom; i < rowTo; ++i) {
        int index = 0, fracH = 0;
        bool two = false;
        sourceRowOf(i, index, fracH, two);
        const uint32_t* row0 = src + std::ptrdiff_t(index - srcFirst) * srcW_;
        const uint32_t* row1 = two ? row0 + srcW_ : row0;
        const auto keepH = uint32_t(kWeightOne - fracH), wH = uint32_t(fracH);
        uint32_t* out = dst + std::ptrdiff_t(i - rowFrom) * dstW_;
        // Pixels at either end sit on the edge column: the pair starting there, weighted all to one side.
        auto pixel = [&](int ix, int fracW) {
            return blend(row0[ix], row0[ix + 1], row1[ix], row1[ix + 1], keepH, wH, uint32_t(kWeightOne - fracW),
                         uint32_t(fracW));
        };
        for (int x = 0; x < middleFrom; ++x) out[x] = pixel(0, 0);
        for (int x = middleFrom; x < middleTo; ++x) {
            const int64_t fp = x_.at(x);
            out[x] = pixel(indexOf(fp), weightOf(fp));
        }
        for (int x = std::max(middleTo, middleFrom); x < dstW_; ++x) out[x] = pixel(srcW_ - 2, kWeightOne);
    }
}

}  // namespace eng
