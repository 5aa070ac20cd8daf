#include "render/LinearStretch.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A pixel's blue and red channels (lo) or green and alpha (hi) in the two 16-bit halves of a
// word: a blend of two rows by weights summing to 128 stays under 2^15 in each half.
uint32_t loPair(uint32_t argb) {
    return argb & 0x00FF00FFu;
}
uint32_t hiPair(uint32_t argb) {
    return (argb >> 8) & 0x00FF00FFu;
}
// The two halves moved into 32-bit lanes, where a second blend (up to 2^22) has room.
uint64_t widened(uint32_t pair) {
    return uint64_t(pair & 0xFFFFu) | (uint64_t(pair >> 16) << 32);
}
// The columns blended by keepW / fracW and truncated, both lanes at once.
uint32_t blendedPair(uint32_t a, uint32_t b, uint32_t keepW, uint32_t fracW) {
    const uint64_t v = widened(a) * keepW + widened(b) * fracW;
    return uint32_t((v >> (2 * kWeightBits)) & 0xFF) | (uint32_t((v >> (32 + 2 * kWeightBits)) & 0xFF) << 16);
}
// count channels of two rows stretched across blended down by keep / frac and truncated into
// bytes.
void blendDown(const uint16_t* top, const uint16_t* bottom, uint32_t keep, uint32_t frac, size_t count, uint8_t* out) {
    size_t k = 0;
#if defined(__SSE2__)
    // Sixteen channels a step: each top and bottom channel side by side, multiplied by
    // (keep, frac) and summed in 32 bits (the channels are under 2^15, the weights at most 128).
    const __m128i weights = _mm_set1_epi32(int(keep | frac << 16));
    auto blended = [&](__m128i t, __m128i b, bool high) {
        const __m128i pairs = high ? _mm_unpackhi_epi16(t, b) : _mm_unpacklo_epi16(t, b);
        return _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 2 * kWeightBits);
    };
    for (; k + 16 <= count; k += 16) {
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k + 8));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k + 8));
        const __m128i first = _mm_packs_epi32(blended(t0, b0, false), blended(t0, b0, true));
        const __m128i second = _mm_packs_epi32(blended(t1, b1, false), blended(t1, b1, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(first, second));
    }
#endif
    for (; k < count; ++k)
        out[k] = uint8_t((uint32_t(top[k]) * keep + uint32_t(bottom[k]) * frac) >> (2 * kWeightBits));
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
    // Pixels at either end sit on the edge column: the pair starting there, weighted all to one side.
    columns_.resize(size_t(std::max(dstW, 0)));
    for (int x = 0; x < dstW; ++x) {
        Column& c = columns_[size_t(x)];
        if (x < x_.leftPad) {
            c = {0, 0};
        } else if (x >= dstW - x_.rightPad) {
            c = {srcW - 2, kWeightOne};
        } else {
            c = {indexOf(x_.at(x)), weightOf(x_.at(x))};
        }
    }
    rowLo_.resize(size_t(std::max(srcW, 0)));
    rowHi_.resize(size_t(std::max(srcW, 0)));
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
    for (int i = rowFrom; i < rowTo; ++i) {
        int index = 0, fracH = 0;
        bool two = false;
        sourceRowOf(i, index, fracH, two);
        const uint32_t* row0 = src + std::ptrdiff_t(index - srcFirst) * srcW_;
        const uint32_t* row1 = two ? row0 + srcW_ : row0;
        const auto keepH = uint32_t(kWeightOne - fracH), wH = uint32_t(fracH);
        // The two rows are blended once per source column, then each pixel blends two columns.
        for (size_t x = 0; x < size_t(srcW_); ++x) {
            rowLo_[x] = loPair(row0[x]) * keepH + loPair(row1[x]) * wH;
            rowHi_[x] = hiPair(row0[x]) * keepH + hiPair(row1[x]) * wH;
        }
        uint32_t* out = dst + std::ptrdiff_t(i - rowFrom) * dstW_;
        for (size_t x = 0; x < size_t(dstW_); ++x) {
            const Column c = columns_[x];
            const auto at = size_t(c.index);
            const auto fracW = uint32_t(c.frac), keepW = uint32_t(kWeightOne - c.frac);
            const uint32_t lo = blendedPair(rowLo_[at], rowLo_[at + 1], keepW, fracW);
            const uint32_t hi = blendedPair(rowHi_[at], rowHi_[at + 1], keepW, fracW);
            out[x] = lo | (hi << 8);
        }
    }
}

const LinearStretch::Across& LinearStretch::across(const uint32_t* sourceRow, int colFrom, int colTo,
                                                   const Across* keep) const {
    for (const Across& a : across_)
        if (a.source == sourceRow && a.colFrom == colFrom && a.colTo == colTo) return a;
    Across& a = &across_[0] == keep ? across_[1] : across_[0];
    a.source = sourceRow;
    a.colFrom = colFrom;
    a.colTo = colTo;
    a.channels.resize(size_t(colTo - colFrom) * 4);
    uint16_t* out = a.channels.data();
    for (int x = colFrom; x < colTo; ++x) {
        const Column c = columns_[size_t(x)];
        const uint32_t p0 = sourceRow[c.index], p1 = sourceRow[c.index + 1];
        const auto fracW = uint32_t(c.frac), keepW = uint32_t(kWeightOne - c.frac);
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = uint16_t(((p0 >> shift) & 0xFF) * keepW + ((p1 >> shift) & 0xFF) * fracW);
    }
    return a;
}

void LinearStretch::stretchRowPart(const uint32_t* src, int srcPitchPx, int i, int colFrom, int colTo,
                                   uint32_t* dst) const {
    colFrom = std::max(colFrom, 0);
    colTo = std::min(colTo, dstW_);
    if (colFrom >= colTo) return;
    int index = 0, fracH = 0;
    bool two = false;
    sourceRowOf(i, index, fracH, two);
    // Each pixel is the four texels' weighted sum truncated once, whichever way it is summed:
    // across each source row first, then down, gives the pixels of the stretch down then across.
    const uint32_t* row0 = src + std::ptrdiff_t(index) * srcPitchPx;
    const Across& upper = across(row0, colFrom, colTo, nullptr);
    const uint16_t* top = upper.channels.data();
    const uint16_t* bottom = two ? across(row0 + srcPitchPx, colFrom, colTo, &upper).channels.data() : top;
    const auto keepH = uint32_t(kWeightOne - fracH), wH = uint32_t(fracH);
    const int n = colTo - colFrom;
    if constexpr (std::endian::native == std::endian::little) {
        // The channels in the order of a pixel's bytes in memory: one straight loop over bytes,
        // which the compiler turns into vector code.
        blendDown(top, bottom, keepH, wH, size_t(n) * 4, reinterpret_cast<uint8_t*>(dst));
    } else {
        for (int x = 0; x < n; ++x) {
            const uint16_t* t = top + ptrdiff_t(x) * 4;
            const uint16_t* b = bottom + ptrdiff_t(x) * 4;
            uint32_t px = 0;
            for (int c = 0; c < 4; ++c) px |= ((t[c] * keepH + b[c] * wH) >> (2 * kWeightBits)) << (8 * c);
            dst[x] = px;
        }
    }
}

}  // namespace eng
