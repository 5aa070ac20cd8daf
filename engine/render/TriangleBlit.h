#pragma once
// Textured, tinted triangles drawn straight into a 32-bit ARGB frame the way SDL's software
// renderer draws SDL_RenderGeometry: the same fixed-point edges and top-left rule, the same
// texel for each pixel and the same blend to the bit, but a row's span found once and its
// texels stepped without a division a pixel.

#include "base/Types.h"

#include <SDL.h>

#include <cstdint>

namespace eng::triangles {

/// An ARGB8888 picture: pixels, pitch in pixels, size.
struct Picture {
    const uint32_t* pixels;
    int pitch, w, h;
};

/// The frame drawn into and the rectangle [x0, x1) × [y0, y1) that may change.
struct Frame {
    uint32_t* pixels;
    int pitch;
    int x0, y0, x1, y1;
};

/// One corner as SDL keeps it: frame position in half pixels, texel column and row.
struct Corner {
    int x, y;
    int u, v;
};

/// Largest frame coordinate, in pixels either side of zero, a corner may have here: beyond it
/// SDL's own integer arithmetic could overflow, and its drawing is left to SDL.
constexpr int kMaxCoordinatePx = 4096;

/// Whether blit reproduces SDL exactly for these corners: no overflow in SDL's arithmetic and
/// every texel inside the picture.
bool drawable(const Picture& texture, Corner c0, Corner c1, Corner c2);

/// Draws the triangle tinted and faded by color, blended by alpha or added, as SDL does; the
/// texels are SDL's (u × width truncated), the last column and row pulled in as SDL pulls them.
void blit(const Picture& texture, Corner c0, Corner c1, Corner c2, Frame& frame, Color4B color, bool additive);

/// Draws what SDL_RenderGeometry(sdl, texture, ...) would draw with the texture blended (or added)
/// straight into frame, the surface sdl draws into, in the same pixels; false, having drawn
/// nothing, for anything it does not reproduce exactly (another format or scale, varied colours
/// in a triangle, rectangles SDL copies another way, bad indices), which SDL is then to draw.
bool drawGeometry(SDL_Renderer* sdl, SDL_Surface* frame, SDL_Texture* texture, const SDL_Vertex* vertices,
                  int vertexCount, const int* indices, int indexCount, bool additive);

}  // namespace eng::triangles
