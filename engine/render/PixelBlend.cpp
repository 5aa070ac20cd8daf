#include "render/PixelBlend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::pixelblend {

namespace {
// x / 255 rounded down, exact for every x up to 65535 (products of two bytes).
constexpr uint32_t div255(uint32_t x) {
    return (x * 0x8081u) >> 23;
}
}  // namespace

uint32_t overPixel(uint32_t dst, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
        // SDL weighs the source's own alpha by 255, and divides each product by 256.
        const uint32_t weight = shift == 24 ? 255 : a;
        uint32_t v = ((s * weight) >> 8) + ((d * (255 - a)) >> 8);
        if (v > 255) v = 255;
        out |= v << shift;
    }
    return out;
}

uint32_t overModulatedPixel(uint32_t dst, uint32_t src, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint32_t sa = div255((src >> 24) * a);
    const uint32_t mod[3] = {b, g, r};
    uint32_t out = (sa + div255((255 - sa) * (dst >> 24))) << 24;
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;
        const uint32_t s = div255(div255(((src >> shift) & 255) * mod[c]) * sa);
        out |= (s + div255((255 - sa) * ((dst >> shift) & 255))) << shift;
    }
    return out;
}

uint32_t addModulatedPixel(uint32_t dst, uint32_t src, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint32_t sa = div255((src >> 24) * a);
    const uint32_t mod[3] = {b, g, r};
    uint32_t out = dst & 0xff000000u;  // adding leaves the frame's alpha as it is
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;
        // SDL weighs the tinted colour by the faded alpha only below 255, where it would change nothing.
        const uint32_t s = div255(div255(((src >> shift) & 255) * mod[c]) * sa);
        out |= std::min(255u, s + ((dst >> shift) & 255)) << shift;
    }
    return out;
}

uint32_t fadeTowardsPixel(uint32_t dst, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const int colour[3] = {b, g, r};
    uint32_t out = 0xff000000u;
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;
        const int d = int((dst >> shift) & 255);
        // SDL moves each channel by the difference times a / 256, rounded down (towards minus
        // infinity when the colour is darker).
        out |= uint32_t(d + (((colour[c] - d) * int(a)) >> 8)) << shift;
    }
    return out;
}

void copy(uint32_t* dst, const uint32_t* src, int n) {
    if (n > 0) std::memcpy(dst, src, size_t(n) * sizeof(uint32_t));
}

#if defined(__SSE2__)

namespace {
// x / 255 rounded down in each 16-bit lane, exact for products of two bytes.
inline __m128i div255Lanes(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7);
}
// Each pixel's alpha lane (its fourth) spread over its four 16-bit lanes.
inline __m128i spreadAlpha(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// A tint (r, g, b) and fade a for two pixels, a lane each in the order of a pixel's bytes.
inline __m128i tintLanes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return _mm_set_epi16(short(a), short(r), short(g), short(b), short(a), short(r), short(g), short(b));
}

// Over dst, or onto pixels that all hold below without reading them (kOnto).
template <bool kOnto>
void overRow(uint32_t* dst, const uint32_t* src, int n, uint32_t below) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i belowLanes = _mm_set1_epi32(int(below));
    // In each pixel's four 16-bit lanes, the alpha lane of the source's weight is 255.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xffff) {
            if (kOnto) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), belowLanes);
            continue;
        }
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
        if (_mm_movemask_epi8(opaque) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = kOnto ? belowLanes : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        auto half = [&](__m128i s8, __m128i d8) {
            // Two pixels, a channel in each 16-bit lane; each pixel's alpha spread over its lanes.
            const __m128i s16 = s8, d16 = d8;
            const __m128i a16 = spreadAlpha(s16);
            const __m128i weight = _mm_or_si128(a16, alphaLane);
            const __m128i inverse = _mm_sub_epi16(full, a16);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, weight), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d16, inverse), 8));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        // Opaque pixels are the source's, transparent ones stay as they were.
        const __m128i clearMask = _mm_cmpeq_epi32(alpha, zero);
        out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
        out = _mm_or_si128(_mm_and_si128(clearMask, d), _mm_andnot_si128(clearMask, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < n; ++i) dst[i] = overPixel(kOnto ? below : dst[i], src[i]);
}

template <bool kOnto>
void overModulatedRow(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                      uint32_t below) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i mod = tintLanes(r, g, b, a);
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // Untinted opaque pixels faded by a: every channel, alpha too, is s a / 255 + d (255 - a) / 255
    // (the faded shots, whose pictures are mostly opaque).
    const bool untinted = r == 255 && g == 255 && b == 255;
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const __m128i fade = _mm_set1_epi16(short(a)), keep = _mm_set1_epi16(short(255 - a));
    const __m128i belowLanes = _mm_set1_epi32(int(below));
    // Onto one colour, what is kept of it is the same for every opaque pixel.
    const __m128i keptBelow = div255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(belowLanes, zero), keep));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = kOnto ? belowLanes : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        if (untinted && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xffff) {
            auto faded = [&](__m128i s16, __m128i d16) {
                const __m128i kept = kOnto ? keptBelow : div255Lanes(_mm_mullo_epi16(d16, keep));
                return _mm_add_epi16(div255Lanes(_mm_mullo_epi16(s16, fade)), kept);
            };
            const __m128i lo = faded(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = faded(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
            continue;
        }
        auto half = [&](__m128i s16, __m128i d16) {
            // Tinted and faded: the alpha lane is the faded alpha.
            const __m128i t = div255Lanes(_mm_mullo_epi16(s16, mod));
            const __m128i sa = spreadAlpha(t);
            // Colours weighed by the faded alpha, the alpha lane kept as it is.
            const __m128i weighted = div255Lanes(_mm_mullo_epi16(t, sa));
            const __m128i source = _mm_or_si128(_mm_and_si128(alphaLane, t), _mm_andnot_si128(alphaLane, weighted));
            return _mm_add_epi16(source, div255Lanes(_mm_mullo_epi16(_mm_sub_epi16(full, sa), d16)));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) dst[i] = overModulatedPixel(kOnto ? below : dst[i], src[i], r, g, b, a);
}

}  // namespace

void over(uint32_t* dst, const uint32_t* src, int n) {
    overRow<false>(dst, src, n, 0);
}

void overOnto(uint32_t* dst, const uint32_t* src, int n, uint32_t below) {
    overRow<true>(dst, src, n, below);
}

void overModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    overModulatedRow<false>(dst, src, n, r, g, b, a, 0);
}

void overModulatedOnto(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                       uint32_t below) {
    overModulatedRow<true>(dst, src, n, r, g, b, a, below);
}

void addModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = tintLanes(r, g, b, a);
    const __m128i colours = _mm_set1_epi32(0x00ffffff);
    auto half = [&](__m128i s16) {
        // Tinted and faded, the alpha lane the faded alpha; the colours weighed by it.
        const __m128i t = div255Lanes(_mm_mullo_epi16(s16, mod));
        return div255Lanes(_mm_mullo_epi16(t, spreadAlpha(t)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i added = _mm_and_si128(
            _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero)), half(_mm_unpackhi_epi8(s, zero))), colours);
        // Bytes added with saturation: at most 255 a channel, the frame's alpha plus nothing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, added));
    }
    for (; i < n; ++i) dst[i] = addModulatedPixel(dst[i], src[i], r, g, b, a);
}

void fadeTowards(uint32_t* dst, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // d + (c - d) a / 256 rounded down is (d (256 - a) + c a) / 256 rounded down, which never
    // leaves 16 bits: one multiply and one add a channel. Blue and red sit in the low bytes of
    // a pixel's two 16-bit lanes, green and alpha in the high ones.
    const __m128i keep = _mm_set1_epi16(short(256 - int(a)));
    const __m128i blueRed = _mm_set1_epi32(int(uint32_t(b) * a | uint32_t(r) * a << 16));
    const __m128i greenAlpha = _mm_set1_epi32(int(uint32_t(g) * a));
    const __m128i lowBytes = _mm_set1_epi16(0x00ff), highBytes = _mm_set1_epi16(short(0xff00));
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i br = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), keep), blueRed), 8);
        const __m128i ga =
            _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), keep), greenAlpha), highBytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_or_si128(br, ga), alphaMask));
    }
    for (; i < n; ++i) dst[i] = fadeTowardsPixel(dst[i], r, g, b, a);
}

#else

void fadeTowards(uint32_t* dst, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (int i = 0; i < n; ++i) dst[i] = fadeTowardsPixel(dst[i], r, g, b, a);
}

void over(uint32_t* dst, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = overPixel(dst[i], src[i]);
}

void overOnto(uint32_t* dst, const uint32_t* src, int n, uint32_t below) {
    for (int i = 0; i < n; ++i) dst[i] = overPixel(below, src[i]);
}

void overModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (int i = 0; i < n; ++i) dst[i] = overModulatedPixel(dst[i], src[i], r, g, b, a);
}

void overModulatedOnto(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                       uint32_t below) {
    for (int i = 0; i < n; ++i) dst[i] = overModulatedPixel(below, src[i], r, g, b, a);
}

void addModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (int i = 0; i < n; ++i) dst[i] = addModulatedPixel(dst[i], src[i], r, g, b, a);
}

#endif

}  // namespace eng::pixelblend
