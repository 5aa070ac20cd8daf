#pragma once
// Rows of 32-bit ARGB pixels (alpha in the top byte, as SDL's software renderer keeps its frame)
// copied and blended by straight loops, several pixels at a time. The arithmetic is SDL's own to
// the bit, so a copy blended here looks exactly as one SDL's software renderer blends.

#include <cstdint>

namespace eng::pixelblend {

/// Copies n pixels unblended.
void copy(uint32_t* dst, const uint32_t* src, int n);
/// Blends n pixels of src over dst by their own alpha (SDL's blend with neither tint nor fade).
void over(uint32_t* dst, const uint32_t* src, int n);
/// Blends n pixels of src tinted by (r, g, b) and faded by a over dst (SDL's modulated blend).
void overModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
/// over() and overModulated() onto n pixels that all hold below, which are written, never read.
void overOnto(uint32_t* dst, const uint32_t* src, int n, uint32_t below);
void overModulatedOnto(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                       uint32_t below);

/// Adds n pixels of src tinted by (r, g, b) and faded by a onto dst, each channel at most 255 and
/// the frame's alpha kept (SDL's additive blend of a tinted, faded texel).
void addModulated(uint32_t* dst, const uint32_t* src, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

/// Blends the colour (r, g, b) faded by a over n pixels and leaves them opaque (SDL's copy of an
/// opaque layer of the colour with the alpha a: a fade's colour over the frame).
void fadeTowards(uint32_t* dst, int n, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

/// One pixel of over(), overModulated(), addModulated() and fadeTowards(), the reference the row loops follow.
uint32_t overPixel(uint32_t dst, uint32_t src);
uint32_t overModulatedPixel(uint32_t dst, uint32_t src, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t addModulatedPixel(uint32_t dst, uint32_t src, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t fadeTowardsPixel(uint32_t dst, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace eng::pixelblend
