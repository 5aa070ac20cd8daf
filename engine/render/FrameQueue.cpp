/*
 * Records a frame's draws, rows of pixels as well as SDL copies and meshes, in one ordered list
 * and writes them to the surface together in flush. There a walk from last to first finds what
 * later opaque draws cover, then a walk from first to last draws what is left. Per-row tables
 * steer this: covers_ holds one opaque span, uncleared_ the span still owed the clear colour.
 * Entries refer to copies and meshes by index, so the lists are emptied together.
 */
#include "render/FrameQueue.h"

#include "render/LinearStretch.h"
#include "render/PixelBlend.h"

#include <algorithm>
#include <cmath>

namespace eng {

// src is kept as a pointer, so its pixels must stay in place and unchanged until flush. The span
// from x to x + n must lie within the frame's width, since flush checks only y before writing.
void FrameQueue::addRow(int y, int x, int n, const uint32_t* src, Mode mode, Color4B color) {
    if (n <= 0) return;
    entries_.push_back({y, x, x + n, 0, 0, src, x, mode, color, -1, false});
}

void FrameQueue::addSdl(const SdlCopy& copy) {
    if (copy.box.w <= 0 || copy.box.h <= 0) return;
    sdl_.push_back(copy);
    Entry e{copy.box.y, copy.box.x, copy.box.x + copy.box.w, 0,    0, nullptr, copy.box.x,
            Mode::Over, copy.color, int(sdl_.size()) - 1,    false};
    entries_.push_back(e);
}

// The arrays are copied, so the caller's may go once this returns. The empty-box test repeats
// addSdl's so that no mesh is stored without an entry.
void FrameQueue::addMesh(SdlCopy copy, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                         int indexCount) {
    if (copy.box.w <= 0 || copy.box.h <= 0 || vertexCount <= 0 || indexCount <= 0) return;
    meshes_.push_back({vertices_.size(), indices_.size(), vertexCount, indexCount});
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    copy.mesh = int(meshes_.size()) - 1;
    // Triangles need not fill their box, so a mesh must not hide what lies below.
    copy.opaque = false;
    addSdl(copy);
}

// Only notes the colour: flush puts it beneath the whole queue, even draws added before this call,
// and the last one wins.
void FrameQueue::clearTo(uint32_t pixel) {
    clearPending_ = true;
    clearPixel_ = pixel;
}

void FrameQueue::clear() {
    entries_.clear();
    sdl_.clear();
    meshes_.clear();
    vertices_.clear();
    indices_.clear();
    clearPending_ = false;
}

// Keeps one half-open span a row; coverage forgotten this way costs extra drawing but hides
// nothing visible. With [10, 20) held, adding [20, 30) gives [10, 30), while [40, 45) is dropped
// as narrower and [40, 60) would replace it.
void FrameQueue::cover(int y, int x0, int x1) {
    auto& [from, to] = covers_[size_t(y)];
    if (x0 <= to && x1 >= from && to > from) {  // overlapping or touching: one span
        from = std::min(from, x0);
        to = std::max(to, x1);
    } else if (x1 - x0 > to - from) {
        from = x0;
        to = x1;
    }
}

bool FrameQueue::covered(int y, int x0, int x1) const {
    const auto& [from, to] = covers_[size_t(y)];
    return from <= x0 && x1 <= to;
}

// True when all of [x0, x1) still lacks the clear colour, which the caller must then account for.
// On false those pixels are already cleared, filled here or, with overwritten, about to be
// replaced. With [0, 100) uncleared and [30, 50) taken, the left 30 columns are filled as the
// narrower side, [50, 100) stays owed and the result is true.
bool FrameQueue::takeUncleared(uint32_t* row, int y, int x0, int x1, bool overwritten) {
    auto& [from, to] = uncleared_[size_t(y)];
    const int a = std::max(from, x0), b = std::min(to, x1);
    if (a >= b) return false;
    const bool inside = a == x0 && b == x1;
    if (!inside && !overwritten) std::fill(row + a, row + b, clearPixel_);
    // One span a row is kept: the narrower side left is cleared now.
    if (a - from >= to - b) {
        std::fill(row + b, row + to, clearPixel_);
        to = a;
    } else {
        std::fill(row + from, row + a, clearPixel_);
        from = b;
    }
    return inside;
}

// Stretches and blends a scaled copy straight into the frame. True means it is dealt with, even
// when none of it shows; false leaves it to SDL, before any frame pixel is written.
bool FrameQueue::blendScaledCopy(SDL_Renderer* sdl, SDL_Surface* frame, const SdlCopy& c) {
    if (c.mesh >= 0 || c.flip != SDL_FLIP_NONE || c.blend != SDL_BLENDMODE_BLEND) return false;
    // Far out of the frame's range (or not a number) its whole pixels are left to SDL.
    constexpr float kMaxPlacePx = 1 << 24;
    for (const float v : {c.dst.x, c.dst.y, c.dst.w, c.dst.h})
        if (!(std::fabs(v) < kMaxPlacePx)) return false;
    // SDL's software renderer places a copy at its rectangle's whole pixels, cut towards zero.
    const SDL_Rect dst{int(c.dst.x), int(c.dst.y), std::max(int(c.dst.w), 1), std::max(int(c.dst.h), 1)};
    if ((dst.w == c.src.w && dst.h == c.src.h) || !LinearStretch::supports(c.src.w, c.src.h, dst.w, dst.h))
        return false;
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(sdl, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl, &viewport);
    if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 || viewport.w != frame->w ||
        viewport.h != frame->h)
        return false;
    Uint32 format = 0;
    int access = 0, texW = 0, texH = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // Texels are read directly as 32-bit ARGB, so the region must lie inside the texture, and SDL
    // locks only streaming textures. Nearest scaling is left to SDL because this stretch is
    // linear.
    if (SDL_QueryTexture(c.texture, &format, &access, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureScaleMode(c.texture, &scaleMode) != 0 ||
        scaleMode == SDL_ScaleModeNearest || c.src.x < 0 || c.src.y < 0 || c.src.x + c.src.w > texW ||
        c.src.y + c.src.h > texH)
        return false;
    // Where it reaches: the frame within the clip. A copy wholly inside the frame that the clip
    // cuts is stretched by SDL from a source cut to match, in rounded pixels: SDL's alone.
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    SDL_Rect area = whole, shown{};
    if (c.clipped && !SDL_IntersectRect(&c.clip, &whole, &area)) return true;
    SDL_Rect inFrame{};
    const bool inside = SDL_IntersectRect(&dst, &whole, &inFrame) && SDL_RectEquals(&inFrame, &dst);
    SDL_Rect inArea{};
    if (inside && c.clipped && !(SDL_IntersectRect(&dst, &area, &inArea) && SDL_RectEquals(&inArea, &dst)))
        return false;
    if (!SDL_IntersectRect(&dst, &area, &shown)) return true;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(c.texture, nullptr, &texels, &pitch) != 0 || pitch % 4 != 0) return false;
    const int pitchPx = pitch / 4;
    const uint32_t* src = static_cast<const uint32_t*>(texels) + ptrdiff_t(c.src.y) * pitchPx + c.src.x;
    const LinearStretch stretch(c.src.w, c.src.h, dst.w, dst.h);
    scaledRow_.resize(size_t(shown.w));
    const bool everyRow = rowsDrawn_.size() != size_t(frame->h);
    const Color4B m = c.color;
    const bool plain = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        if (!everyRow && !rowsDrawn_[size_t(y)]) continue;
        // Row and columns count from the copy's own corner, so a cut copy keeps its sampling: with
        // dst.x at -20 and shown.x at 0, the part starts at column 20.
        stretch.stretchRowPart(src, pitchPx, y - dst.y, shown.x - dst.x, shown.x + shown.w - dst.x, scaledRow_.data());
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + ptrdiff_t(y) * frame->pitch) + shown.x;
        if (plain)
            pixelblend::over(row, scaledRow_.data(), shown.w);
        else
            pixelblend::overModulated(row, scaledRow_.data(), shown.w, m.r, m.g, m.b, m.a);
    }
    SDL_UnlockTexture(c.texture);
    ++stretchedHere_;
    return true;
}

// The surface must be the one sdl draws into, as both write to it in turn. The hidden-pixel and
// stretched counts outlast the queue, until the next flush.
void FrameQueue::flush(SDL_Renderer* sdl, SDL_Surface* frame) {
    hiddenPixels_ = 0;
    stretchedHere_ = 0;
    if (empty()) return;
    if (!frame || SDL_MUSTLOCK(frame)) {  // the renderer only queues for a surface it can write
        clear();
        return;
    }
    const int rows = frame->h;
    const bool everyRow = rowsDrawn_.size() != size_t(std::max(rows, 0));
    auto drawsRow = [&](int y) { return everyRow || rowsDrawn_[size_t(y)] != 0; };
    covers_.assign(size_t(std::max(rows, 0)), {0, 0});
    // Last to first: each entry keeps what no later opaque row covers.
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        if (e.sdl >= 0) {
            const SDL_Rect& box = sdl_[size_t(e.sdl)].box;
            bool all = true;
            // An SDL copy is hidden whole or not at all. A box above or below the frame has no
            // rows to test, so it ends up hidden.
            for (int y = std::max(box.y, 0); all && y < std::min(box.y + box.h, rows); ++y)
                all = covered(y, box.x, box.x + box.w);
            e.hidden = all;
            if (all) hiddenPixels_ += int64_t(box.w) * box.h;
            if (sdl_[size_t(e.sdl)].opaque)
                for (int y = std::max(box.y, 0); y < std::min(box.y + box.h, rows); ++y) cover(y, box.x, box.x + box.w);
            continue;
        }
        if (e.y < 0 || e.y >= rows) {
            e.hidden = true;
            continue;
        }
        if (!drawsRow(e.y)) {
            // Not shown, but it still covers what is below it for SDL's copies.
            e.hidden = true;
            if (e.mode == Mode::Copy) cover(e.y, e.x0, e.x1);
            continue;
        }
        const auto [from, to] = covers_[size_t(e.y)];
        const int x0 = e.x0, x1 = e.x1;
        // With [100, 200) covered, a row [50, 300) gets a hole and is drawn as [50, 100) and [200,
        // 300); [150, 300) starts at 200, [50, 150) ends at 100, and [120, 180) is hidden.
        if (to > from && from < x1 && to > x0) {
            if (from <= x0 && to >= x1)
                e.hidden = true;
            else if (from <= x0)
                e.x0 = to;
            else if (to >= x1)
                e.x1 = from;
            else
                e.holeFrom = from, e.holeTo = to;
            hiddenPixels_ += std::min(to, x1) - std::max(from, x0);
        }
        if (e.mode == Mode::Copy) cover(e.y, x0, x1);
    }
    const bool clearing = clearPending_;
    // Each row starts out owing its full width; filling late spares pixels that opaque draws
    // replace from being written twice.
    if (clearing) uncleared_.assign(size_t(std::max(rows, 0)), {0, frame->w});
    auto rowOf = [&](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + ptrdiff_t(y) * frame->pitch);
    };
    bool sdlDrew = false;
    SDL_Rect clipBefore{};
    const bool clippedBefore = SDL_RenderIsClipEnabled(sdl);
    SDL_RenderGetClipRect(sdl, &clipBefore);
    for (const Entry& e : entries_) {
        if (e.hidden) continue;
        if (e.sdl >= 0) {
            const SdlCopy& c = sdl_[size_t(e.sdl)];
            // SDL blends over what the frame holds: the clear colour must be there first.
            if (clearing)
                for (int y = std::max(c.box.y, 0); y < std::min(c.box.y + c.box.h, rows); ++y) {
                    uint32_t* row = rowOf(y);
                    const int x0 = c.box.x, x1 = c.box.x + c.box.w;
                    // True means the box's columns lie wholly in the uncleared span, so this fill
                    // stays inside the row. An opaque copy gets no fill beneath it and must write
                    // its whole box.
                    if (takeUncleared(row, y, x0, x1, c.opaque) && !c.opaque)
                        std::fill(row + x0, row + x1, clearPixel_);
                }
            if (blendScaledCopy(sdl, frame, c)) continue;
            SDL_RenderSetClipRect(sdl, c.clipped ? &c.clip : nullptr);
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_SetTextureBlendMode(c.texture, c.blend);
            if (c.mesh >= 0) {
                const Mesh& m = meshes_[size_t(c.mesh)];
                SDL_RenderGeometry(sdl, c.texture, vertices_.data() + m.firstVertex, m.vertexCount,
                                   indices_.data() + m.firstIndex, m.indexCount);
            } else if (c.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
            else
                SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.dst, 0, nullptr, SDL_RendererFlip(c.flip));
            // A batching renderer would hold it back past the rows that follow.
            SDL_RenderFlush(sdl);
            sdlDrew = true;
            continue;
        }
        uint32_t* row = rowOf(e.y);
        // The source offset counts from firstX, not the trimmed start: a row begun at 50 with a
        // piece from 200 reads src from pixel 150.
        auto piece = [&](int x0, int x1) {
            if (x1 <= x0) return;
            const uint32_t* in = e.src + (x0 - e.firstX);
            // What is blended first onto the cleared frame need not read it back (a faded background).
            const bool onto = clearing && takeUncleared(row, e.y, x0, x1, e.mode == Mode::Copy);
            const Color4B& c = e.color;
            // Copy makes no use of onto, but the call above still has to mark its pixels as no
            // longer owed.
            switch (e.mode) {
                case Mode::Copy:
                    pixelblend::copy(row + x0, in, x1 - x0);
                    break;
                case Mode::Over:
                    if (onto)
                        pixelblend::overOnto(row + x0, in, x1 - x0, clearPixel_);
                    else
                        pixelblend::over(row + x0, in, x1 - x0);
                    break;
                case Mode::Modulated:
                    if (onto)
                        pixelblend::overModulatedOnto(row + x0, in, x1 - x0, c.r, c.g, c.b, c.a, clearPixel_);
                    else
                        pixelblend::overModulated(row + x0, in, x1 - x0, c.r, c.g, c.b, c.a);
                    break;
            }
        };
        if (e.holeTo > e.holeFrom) {
            piece(e.x0, e.holeFrom);
            piece(e.holeTo, e.x1);
        } else {
            piece(e.x0, e.x1);
        }
    }
    if (sdlDrew) SDL_RenderSetClipRect(sdl, clippedBefore ? &clipBefore : nullptr);
    if (clearing)
        for (int y = 0; y < rows; ++y) {
            // What no draw reached gets the clear colour here, except on rows that are not drawn.
            const auto [from, to] = uncleared_[size_t(y)];
            if (to > from && drawsRow(y)) std::fill(rowOf(y) + from, rowOf(y) + to, clearPixel_);
        }
    clear();
}

}  // namespace eng
