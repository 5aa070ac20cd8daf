#pragma once
// Draws into the frame surface of SDL's software renderer put off until the frame is finished,
// so that what a later opaque draw covers is never drawn (the game behind a full-screen panel),
// nor the frame's clear under a background: rows of the renderer's copies, blended by
// pixelblend, and SDL's own copies and meshes (turned sprites) of a known box.

#include "base/Types.h"

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class FrameQueue {
public:
    /// How a row reaches the frame: copied, blended by its alpha, or tinted and faded too.
    enum class Mode : uint8_t { Copy, Over, Modulated };
    /// One of SDL's copies onto the frame, with the state it needs, and the frame pixels it may touch.
    struct SdlCopy {
        SDL_Texture* texture;
        SDL_Rect src;
        SDL_FRect dst;
        int flip;  // SDL_RendererFlip
        Color4B color;
        SDL_BlendMode blend;
        bool clipped;
        SDL_Rect clip;
        SDL_Rect box;
        bool opaque = false;  // every pixel of box is drawn unblended: it covers what is below
        int mesh = -1;        // index of a textured mesh drawn instead of the copy (src, dst, flip unused)
    };

    /// Queues n pixels of src for row y of the frame from column x; Mode::Copy rows cover what is below.
    void addRow(int y, int x, int n, const uint32_t* src, Mode mode, Color4B color);
    /// Queues one of SDL's copies.
    void addSdl(const SdlCopy& copy);
    /// Queues a textured mesh for SDL, blended with its vertex colours; copy gives the texture,
    /// the clip and the box of frame pixels it may touch.
    void addMesh(SdlCopy copy, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    /// Has the next flush fill the frame with pixel before what is queued: only where nothing
    /// drawn first overwrites it, blending what is drawn first there onto pixel without reading it.
    void clearTo(uint32_t pixel);
    bool empty() const { return entries_.empty() && !clearPending_; }
    /// Only the frame rows marked in rows (one byte a row) get their queued rows from now on;
    /// the others keep whatever they held (a window shown smaller than the frame reads only some
    /// rows). SDL's copies and meshes are drawn whole. Empty: every row.
    void setRowsDrawn(std::vector<uint8_t> rows) { rowsDrawn_ = std::move(rows); }
    /// Pixels left undrawn by the last flush, being covered.
    int64_t hiddenPixels() const { return hiddenPixels_; }
    /// SDL's stretched copies the last flush stretched and blended itself.
    int stretchedHere() const { return stretchedHere_; }
    /// Draws what is queued into frame (through sdl for SDL's copies) in order, leaving out what
    /// a later opaque row covers, and empties the queue.
    void flush(SDL_Renderer* sdl, SDL_Surface* frame);
    /// Forgets what is queued without drawing it.
    void clear();

private:
    struct Entry {
        int y, x0, x1;                 // a row: frame row and columns [x0, x1); SDL's copy: y unused
        int holeFrom = 0, holeTo = 0;  // columns covered later, left out
        const uint32_t* src;           // the pixel for x0 as queued
        int firstX;                    // x0 as queued
        Mode mode;
        Color4B color;
        int sdl = -1;  // index into sdl_, or -1 for a row
        bool hidden = false;
    };
    // Which columns of each frame row later opaque rows cover: one span a row, the widest known.
    void cover(int y, int x0, int x1);
    bool covered(int y, int x0, int x1) const;
    // One of SDL's copies stretched smoothly and blended, drawn here as SDL's software renderer
    // draws it (the copy's whole size stretched, then blended where it reaches the frame) but
    // stretching only the rows and columns that reach the frame and are drawn, into no
    // temporary surface; false (nothing drawn) where SDL must draw it.
    bool blendScaledCopy(SDL_Renderer* sdl, SDL_Surface* frame, const SdlCopy& copy);
    // Columns [x0, x1) of row y are drawn next. True if they all still hold the clear colour,
    // unwritten; otherwise what of them does is filled now, unless the draw overwrites it.
    bool takeUncleared(uint32_t* row, int y, int x0, int x1, bool overwritten);

    std::vector<Entry> entries_;
    std::vector<SdlCopy> sdl_;
    struct Mesh {
        size_t firstVertex, firstIndex;
        int vertexCount, indexCount;
    };
    std::vector<Mesh> meshes_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<std::pair<int, int>> covers_;
    // While a clear is put off: the columns of each row that should hold the clear colour and
    // have not been written yet, one span a row.
    std::vector<std::pair<int, int>> uncleared_;
    std::vector<uint8_t> rowsDrawn_;
    std::vector<uint32_t> scaledRow_;  // one row of a copy blendScaledCopy stretches
    bool clearPending_ = false;
    uint32_t clearPixel_ = 0;
    int64_t hiddenPixels_ = 0;
    int stretchedHere_ = 0;
};

}  // namespace eng
