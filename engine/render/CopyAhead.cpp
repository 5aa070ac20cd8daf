#include "render/CopyAhead.h"

#include "render/TargetSwitch.h"
#include "render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace eng {

namespace {
// Rows of a band: at least this many, so a narrow band does not cost more in calls than in pixels.
constexpr int kMinBandRows = 8;
}  // namespace

void Renderer::beginAhead() {
    ahead_ = cacheEnabled_;
    aheadLeftPx_ = kAheadPxPerFrame;
    if (ahead_ && job_) advanceJob(aheadLeftPx_);
}

void Renderer::endAhead() {
    ahead_ = false;
}

bool Renderer::culledAhead(const Rect& box) const {
    const float w = frame_.width, h = frame_.height;
    return box.maxX() < -w || box.maxY() < -h || box.minX() > 2 * w || box.minY() > 2 * h;
}

void Renderer::copyAhead(Texture* tex, const ScaledKey& key) {
    if (aheadLeftPx_ <= 0) return;
    if (job_) {
        // One picture at a time: it gets the frame's allowance first (beginAhead).
        return;
    }
    auto found = cache_.find(key);
    // A copy already made, or a region whose size keeps changing (it waits for a steady size).
    if (found != cache_.end()) return;
    const size_t bytes = size_t(key.dstW) * size_t(key.dstH) * 4;
    // Made ahead, a copy only takes room that is free: it must not push out one on show.
    if (bytes > kScaledCacheBytes / 4 || cacheBytes_ + bytes > kScaledCacheBytes) return;
    const int64_t workPx = int64_t(key.dstW) * key.dstH;
    const bool banded = key.flip == 0 && tex->isLinear() && (key.srcW != key.dstW || key.srcH != key.dstH) &&
                        LinearStretch::supports(key.srcW, key.srcH, key.dstW, key.dstH);
    if (workPx <= aheadLeftPx_) {
        // Small enough to make whole, the way a frame showing it would.
        const size_t missed = missedThisFrame_.size();
        const uint64_t frame = frameNumber_;
        ScaledCopy* made = scaledCopy(tex, key);
        missedThisFrame_.resize(missed);
        if (made) {
            made->lastFrame = frame;
            ++copiesMadeAhead_;
        } else {
            cache_.erase(key);
        }
        aheadLeftPx_ -= workPx;
        return;
    }
    if (!banded) return;  // left to the frame that shows it
    job_ = std::make_unique<CopyJob>(key, tex);
    job_->made = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.dstW, key.dstH);
    if (!job_->made) {
        job_.reset();
        return;
    }
    if (tex->hasAlpha()) job_->pixels.resize(size_t(key.dstW) * size_t(key.dstH));
    advanceJob(aheadLeftPx_);
}

bool Renderer::advanceJob(int64_t budgetPx) {
    CopyJob& job = *job_;
    const ScaledKey& key = job.key;
    // Each row costs its stretched pixels and the source pixels read back for it.
    const int64_t rowPx = int64_t(key.dstW) + int64_t(key.srcW) * key.srcH / std::max(1, key.dstH);
    while (job.nextRow < key.dstH && budgetPx > 0) {
        const int rows = std::clamp(int(budgetPx / std::max<int64_t>(1, rowPx)), kMinBandRows, key.dstH - job.nextRow);
        int first = 0, last = 0;
        job.stretch.sourceRowsFor(job.nextRow, job.nextRow + rows, first, last);
        const int srcRows = last - first;
        if (!job.rows || job.rowsHigh < srcRows) {
            if (job.rows) SDL_DestroyTexture(job.rows);
            job.rowsHigh = srcRows;
            job.rows = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.srcW, srcRows);
            if (!job.rows) {
                dropJob();
                return false;
            }
        }
        // The source rows, read back through a texture of their own: copied at their size,
        // unblended, they are the image's own pixels.
        job.band.resize(size_t(key.srcW) * size_t(srcRows) + size_t(key.dstW) * size_t(rows));
        uint32_t* sourceRows = job.band.data();
        uint32_t* made = sourceRows + size_t(key.srcW) * size_t(srcRows);
        bool read = false;
        {
            SDL_Texture* image = job.source->sdl();
            const TargetSwitch into(sdl_, job.rows);
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            SDL_GetTextureBlendMode(image, &mode);
            SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(image, 255, 255, 255);
            SDL_SetTextureAlphaMod(image, 255);
            const SDL_Rect from{key.srcX, key.srcY + first, key.srcW, srcRows};
            const SDL_Rect to{0, 0, key.srcW, srcRows};
            read = SDL_RenderCopy(sdl_, image, &from, &to) == 0 &&
                   SDL_RenderReadPixels(sdl_, &to, SDL_PIXELFORMAT_ARGB8888, sourceRows, key.srcW * 4) == 0;
            SDL_SetTextureBlendMode(image, mode);
        }
        if (!read) {
            dropJob();
            return false;
        }
        job.stretch.stretchRows(sourceRows, first, made, job.nextRow, job.nextRow + rows);
        const SDL_Rect bandRect{0, job.nextRow, key.dstW, rows};
        if (SDL_UpdateTexture(job.made, &bandRect, made, key.dstW * 4) != 0) {
            dropJob();
            return false;
        }
        if (!job.pixels.empty())
            std::copy(made, made + ptrdiff_t(key.dstW) * rows, job.pixels.begin() + ptrdiff_t(job.nextRow) * key.dstW);
        job.nextRow += rows;
        budgetPx -= rowPx * rows;
        if (job.nextRow == key.dstH) job.sortLeft = !job.pixels.empty();
    }
    if (job.nextRow < key.dstH) {
        aheadLeftPx_ = std::min(aheadLeftPx_, budgetPx);
        return false;
    }
    // The sort reads every pixel once: a frame of its own when the bands took this one's allowance.
    if (job.sortLeft && budgetPx < int64_t(key.dstW) * key.dstH / 2 && budgetPx < aheadLeftPx_) {
        aheadLeftPx_ = 0;
        return false;
    }
    ScaledCopy& copy = cache_[key];
    if (!copy.made()) {
        copy.w = key.dstW;
        copy.h = key.dstH;
        copy.madeFrame = frameNumber_;
        if (job.sortLeft) {
            copy.runs = sortIntoRuns(job.pixels.data(), key.dstW, key.dstH);
            copy.sorted = true;
        }
        if (frameSurface_ && job.sortLeft) {
            // Blended into the frame surface by the renderer itself: its pixels, not a texture.
            copy.pixels = std::make_unique_for_overwrite<uint32_t[]>(job.pixels.size());
            std::copy(job.pixels.begin(), job.pixels.end(), copy.pixels.get());
        } else {
            copy.texture = job.made;
            job.made = nullptr;
        }
        copy.bytes = size_t(key.dstW) * size_t(key.dstH) * 4;
        cacheBytes_ += copy.bytes;
        copy.lastFrame = frameNumber_;
        ++copiesMadeAhead_;
    }
    dropJob();
    aheadLeftPx_ = std::min(aheadLeftPx_, budgetPx);
    return true;
}

bool Renderer::finishJobFor(const ScaledKey& key, ScaledCopy& copy) {
    if (!job_ || !(job_->key == key)) return false;
    // Shown before it was finished: the rest is made now, which still costs less than all of it.
    const int64_t left = aheadLeftPx_;
    const bool done = advanceJob(INT64_MAX / 4);
    aheadLeftPx_ = left;
    return done && copy.made();
}

void Renderer::dropJob() {
    if (!job_) return;
    if (job_->made) SDL_DestroyTexture(job_->made);
    if (job_->rows) SDL_DestroyTexture(job_->rows);
    job_.reset();
}

}  // namespace eng
