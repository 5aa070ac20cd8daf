#pragma once
// What one sprite's draw comes to, decided before anything is drawn: nothing, its pieces, a
// stretched copy at a place and how it reaches the frame, a turned copy, one of SDL's copies
// or a mesh. The renderer's planner makes it from the sprite's texture, region, quad,
// transform and colour; its executors carry it out into the frame, or, ahead, only ask for
// the copies it needs.

#include "base/Types.h"

#include <cstdint>

namespace eng {

class Texture;

// One sprite's draw as the renderer is given it: the pixel rectangle srcPx of tex (stored
// turned 90° clockwise when srcRotated) onto quad (node points) placed by world, tinted by color.
struct SpriteDraw {
    Texture* tex;
    const Rect& srcPx;
    bool srcRotated;
    const Rect& quad;
    const Affine& world;
    Color4B color;
    bool flipX, flipY;
};

struct DrawPlan {
    enum class Kind : uint8_t {
        Skip,        // nothing reaches the frame
        Pieces,      // a repeating image cut where it crosses its edge, each piece planned on its own
        RepeatCopy,  // a repeating image tiled from one stretched copy of the whole image, else Pieces
        Copy,        // a stretched copy at (x, y), else SdlCopy
        TurnedCopy,  // a copy turned a quarter at (x, y), else SdlTurn
        SdlCopy,     // SDL's copy of src onto dst
        SdlTurn,     // SDL's copy of src onto dst turned a quarter
        Mesh,        // a grid of SDL's triangles
    };
    // How a stretched copy (Copy, TurnedCopy, RepeatCopy) reaches the frame.
    enum class Put : uint8_t {
        Rows,       // its pixels, row by row into the frame surface by the renderer's blending, put off
        SdlOpaque,  // its texture by SDL's unblended copy, put off: it covers what lies below
        SdlRuns,    // its texture by SDL's copies at once, run by run; faded, the opaque runs from its twin
    };
    // A stretched copy: the texture (by serial), its region, the size on screen and the flips
    // (with the renderer's turn bits).
    struct CopyKey {
        uint64_t serial = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstW = 0, dstH = 0, flip = 0;
    };
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct FrameRect {
        float x = 0, y = 0, w = 0, h = 0;
    };

    Kind kind = Kind::Skip;
    bool culled = false;  // Skip: the sprite lies off the frame (counted in the statistics)
    CopyKey key;          // the copy of Copy, TurnedCopy and RepeatCopy
    int x = 0, y = 0;     // Copy, TurnedCopy: where the copy's corner goes, frame pixels
    Put put = Put::SdlRuns;
    bool readBack = false;  // the next band of the copy's texture is read back into its pixels first
    // SdlCopy, SdlTurn (and what Copy and TurnedCopy fall back on): source texels, frame
    // rectangle (before the turn), SDL_RendererFlip, blended or not, the turn's sense.
    PixelRect src;
    FrameRect dst;
    int flip = 0;
    bool blend = false;
    bool clockwise = false;
    // RepeatCopy: the frame pixels [x0, x1) × [y0, y1) it covers, from (copyX, copyY) of the copy on.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, copyX = 0, copyY = 0;
    // Pieces: the axes that wrap.
    bool wrapX = false, wrapY = false;
};

}  // namespace eng
