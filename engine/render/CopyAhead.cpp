#include "render/CopyAhead.h"

#include "render/TargetSwitch.h"
#include "render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace eng {

namespace {
// Rows of a band: at least this many, so a narrow band does not cost more in calls than in pixels.
constexpr int kMinBandRows = 8;
// What each step costs, in pixels of the allowance (a stretched pixel counts one). Reading a
// source pixel back and sorting a made one cost a fraction of stretching one; a new copy's
// texture is cleared by SDL on creation, its pages first touched then, which costs about as
// much as stretching a quarter of its pixels on fresh memory, a sixteenth on memory touched
// ahead (each byte touched ahead costs an eighth).
constexpr int64_t kReadBackPxPerCost = 4;
constexpr int64_t kSortedPxPerCost = 4;
constexpr int64_t kCreatedPxPerCost = 4;
constexpr int64_t kCreatedOnTouchedPxPerCost = 16;
constexpr int64_t kTouchedBytesPerCost = 8;
// Paced by time, a frame's allowance is never less than this share of the whole (1 / n), so
// copies are still made on frames that cost much to draw; and each frame's measured rate
// counts for this much in the running average.
constexpr int64_t kAheadLeastShare = 8;
constexpr double kAheadRateWeight = 0.25;
// A copy made whole is cleared, stretched by SDL and, with alpha, read back and sorted.
constexpr int64_t kWholeCostPerPx = 2;
constexpr int64_t kWholeAlphaCostPerPx = 3;
// Between frames, work stops this long before the host's deadline: the rate is an estimate.
constexpr double kIdleMarginNs = 1e6;
}  // namespace

void Renderer::beginAhead() {
    ahead_ = cacheEnabled_;
    aheadLeftPx_ = kAheadPxPerFrame;
    aheadStartTicks_ = SDL_GetPerformanceCounter();
    if (aheadNsPerFramePx_ > 0 && aheadNsPerWorkPx_ > 0) {
        // A frame that took long to draw (a fade over a whole picture) makes fewer copies, so the
        // work does not pile onto the frames that already cost the most.
        const double nsPerTick = 1e9 / double(SDL_GetPerformanceFrequency());
        // The frame's work so far: from its update's start where the director noted it, else
        // from its drawing's.
        const double drawnNs = double(aheadStartTicks_ - frameStartTicks_) * nsPerTick;
        const double leftNs = aheadNsPerFramePx_ * double(frame_.width) * double(frame_.height) - drawnNs;
        aheadLeftPx_ =
            std::clamp(int64_t(leftNs / aheadNsPerWorkPx_), kAheadPxPerFrame / kAheadLeastShare, kAheadPxPerFrame);
    }
    aheadGivenPx_ = aheadLeftPx_;
    frameStartNoted_ = false;
    if (job_) lastJobFrame_ = frameNumber_;
    if (!job_ && aheadRows_ && lastJobFrame_ + kAheadBuffersKeepFrames < frameNumber_) dropAheadBuffers();
    if (ahead_ && job_) advanceJob(aheadLeftPx_);
}

void Renderer::dropAheadBuffers() {
    if (aheadRows_) SDL_DestroyTexture(aheadRows_);
    aheadRows_ = nullptr;
    aheadRowsW_ = aheadRowsH_ = 0;
    aheadBand_ = {};
}

void Renderer::endAhead() {
    ahead_ = false;
    // Only frames that did a fair share of work tell the rate: a few pixels' worth is mostly
    // the walk over the scene.
    const int64_t usedPx = aheadGivenPx_ - std::max<int64_t>(aheadLeftPx_, 0);
    const double nsPerTick = 1e9 / double(SDL_GetPerformanceFrequency());
    noteAheadRate(usedPx, double(SDL_GetPerformanceCounter() - aheadStartTicks_) * nsPerTick);
}

void Renderer::noteAheadRate(int64_t usedPx, double ns) {
    if (usedPx < kAheadPxPerFrame / kAheadLeastShare) return;
    const double rate = ns / double(usedPx);
    aheadNsPerWorkPx_ =
        aheadNsPerWorkPx_ > 0 ? aheadNsPerWorkPx_ + (rate - aheadNsPerWorkPx_) * kAheadRateWeight : rate;
}

bool Renderer::useIdleTime(std::chrono::steady_clock::time_point deadline) {
    // A frame drawn over a whole picture (a fade) leaves a copy made ahead only the least
    // allowance; without this time it could still be unfinished when its picture comes on
    // show, and be finished at once in that frame.
    using Clock = std::chrono::steady_clock;
    const int64_t frameLeftPx = aheadLeftPx_;
    while (job_) {
        const Clock::time_point start = Clock::now();
        const double leftNs = std::chrono::duration<double, std::nano>(deadline - start).count() - kIdleMarginNs;
        if (leftNs <= 0) break;
        const int64_t budgetPx = aheadNsPerWorkPx_ > 0 ? std::min(int64_t(leftNs / aheadNsPerWorkPx_), kAheadPxPerFrame)
                                                       : kAheadPxPerFrame / kAheadLeastShare;
        if (budgetPx < kAheadPxPerFrame / kAheadLeastShare) break;
        aheadLeftPx_ = budgetPx;
        advanceJob(budgetPx);
        const int64_t usedPx = budgetPx - std::max<int64_t>(aheadLeftPx_, 0);
        // Nothing done: the next step (a texture's creation) does not fit in what is left.
        if (usedPx <= 0) break;
        noteAheadRate(usedPx, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    aheadLeftPx_ = frameLeftPx;
    return !job_;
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
    const int64_t px = int64_t(key.dstW) * key.dstH;
    const int64_t workPx = px * (tex->hasAlpha() ? kWholeAlphaCostPerPx : kWholeCostPerPx);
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
    if (tex->hasAlpha()) job_->sorter.emplace(key.dstW, key.dstH);
    if (frameSurface_) {
        // Blended or copied into the frame surface by the renderer itself: its pixels, not a
        // texture, written band by band (each band's pages first touched then, not all at once).
        // A background gets them too: made as a texture, it would be copied by SDL, more slowly,
        // until read back.
        job_->pixels = allocatePixels(size_t(px));
    } else {
        job_->prefaulting = job_->memory.reserve(size_t(px) * 4);
    }
    advanceJob(aheadLeftPx_);
}

Renderer::Creation Renderer::createJobCopy(int64_t& budgetPx) {
    CopyJob& job = *job_;
    const ScaledKey& key = job.key;
    const int64_t px = int64_t(key.dstW) * key.dstH;
    if (job.prefaulting && !job.memory.isTouched()) {
        const size_t before = job.memory.untouched();
        const size_t affordable = size_t(std::max<int64_t>(budgetPx, 0));
        job.memory.touch(
            affordable >= before / size_t(kTouchedBytesPerCost) ? before : affordable * size_t(kTouchedBytesPerCost));
        budgetPx -= int64_t((before - job.memory.untouched()) / size_t(kTouchedBytesPerCost));
        if (!job.memory.isTouched()) return Creation::Waiting;
    }
    // On fresh memory the texture is created in a frame of its own: its clearing takes the allowance.
    const int64_t createPx = px / (job.prefaulting ? kCreatedOnTouchedPxPerCost : kCreatedPxPerCost);
    if (budgetPx < std::min(createPx, kAheadPxPerFrame)) return Creation::Waiting;
    job.made = job.memory.handOverDuring([&] {
        return SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.dstW, key.dstH);
    });
    budgetPx -= createPx;
    return job.made ? Creation::Made : Creation::Failed;
}

bool Renderer::readRowsBack(CopyJob& job, int first, int srcRows, uint32_t* into) {
    const ScaledKey& key = job.key;
    lastJobFrame_ = frameNumber_;
    if (!aheadRows_ || aheadRowsW_ < key.srcW || aheadRowsH_ < srcRows) {
        // Made once large enough for this picture's bands and kept for the next pictures.
        if (aheadRows_) SDL_DestroyTexture(aheadRows_);
        aheadRowsW_ = std::max(aheadRowsW_, key.srcW);
        aheadRowsH_ = std::max(aheadRowsH_, srcRows);
        aheadRows_ =
            SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, aheadRowsW_, aheadRowsH_);
        if (!aheadRows_) {
            aheadRowsW_ = aheadRowsH_ = 0;
            return false;
        }
    }
    // Copied at their size, unblended, the rows are the image's own pixels.
    SDL_Texture* image = job.source->sdl();
    const TargetSwitch target(sdl_, aheadRows_);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(image, &mode);
    SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(image, 255, 255, 255);
    SDL_SetTextureAlphaMod(image, 255);
    const SDL_Rect from{key.srcX, key.srcY + first, key.srcW, srcRows};
    const SDL_Rect to{0, 0, key.srcW, srcRows};
    const bool read = SDL_RenderCopy(sdl_, image, &from, &to) == 0 &&
                      SDL_RenderReadPixels(sdl_, &to, SDL_PIXELFORMAT_ARGB8888, into, key.srcW * 4) == 0;
    SDL_SetTextureBlendMode(image, mode);
    return read;
}

bool Renderer::advanceJob(int64_t budgetPx) {
    CopyJob& job = *job_;
    const ScaledKey& key = job.key;
    const int64_t srcPxPerRow = int64_t(key.srcW) * key.srcH / std::max(1, key.dstH);
    const int64_t rowPx =
        int64_t(key.dstW) + srcPxPerRow / kReadBackPxPerCost + (job.sorter ? int64_t(key.dstW) / kSortedPxPerCost : 0);
    // A band never holds more rows than a frame's allowance pays for: finishing a copy at once
    // goes band by band too, through the same buffers.
    const int maxRows = int(std::max<int64_t>(kMinBandRows, kAheadPxPerFrame / std::max<int64_t>(1, rowPx)));
    // A frame with its whole allowance makes at least one band, however wide the picture.
    bool mustMake = budgetPx >= kAheadPxPerFrame;
    if (!job.made && !job.pixels) {
        const Creation c = createJobCopy(budgetPx);
        if (c == Creation::Failed) {
            dropJob();
            return false;
        }
        if (c == Creation::Waiting) {
            aheadLeftPx_ = std::min(aheadLeftPx_, std::max<int64_t>(budgetPx, 0));
            return false;
        }
        mustMake = false;
    }
    while (job.nextRow < key.dstH && (mustMake || budgetPx >= rowPx * kMinBandRows)) {
        mustMake = false;
        const int rows = std::clamp(int(std::min<int64_t>(budgetPx / std::max<int64_t>(1, rowPx), maxRows)),
                                    kMinBandRows, key.dstH - job.nextRow);
        int first = 0, last = 0;
        job.stretch.sourceRowsFor(job.nextRow, job.nextRow + rows, first, last);
        const int srcRows = last - first;
        const size_t srcPx = size_t(key.srcW) * size_t(srcRows), madePx = size_t(key.dstW) * size_t(rows);
        if (aheadBand_.size() < srcPx + madePx) aheadBand_.resize(srcPx + madePx);
        uint32_t* sourceRows = aheadBand_.data();
        uint32_t* made = sourceRows + srcPx;
        if (!readRowsBack(job, first, srcRows, sourceRows)) {
            dropJob();
            return false;
        }
        if (job.pixels) made = job.pixels.get() + ptrdiff_t(job.nextRow) * key.dstW;
        job.stretch.stretchRows(sourceRows, first, made, job.nextRow, job.nextRow + rows);
        const SDL_Rect bandRect{0, job.nextRow, key.dstW, rows};
        if (!job.pixels && SDL_UpdateTexture(job.made, &bandRect, made, key.dstW * 4) != 0) {
            dropJob();
            return false;
        }
        if (job.sorter) job.sorter->addRows(made, rows);
        job.nextRow += rows;
        budgetPx -= rowPx * rows;
    }
    if (job.nextRow < key.dstH) {
        aheadLeftPx_ = std::min(aheadLeftPx_, std::max<int64_t>(budgetPx, 0));
        return false;
    }
    ScaledCopy& copy = cache_[key];
    if (!copy.made()) {
        copy.w = key.dstW;
        copy.h = key.dstH;
        copy.madeFrame = frameNumber_;
        if (job.sorter) {
            copy.runs = job.sorter->takeRuns();
            copy.sorted = true;
        }
        if (job.pixels) {
            copy.pixels = std::move(job.pixels);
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
    aheadLeftPx_ = std::min(aheadLeftPx_, std::max<int64_t>(budgetPx, 0));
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
    job_.reset();
}

}  // namespace eng
