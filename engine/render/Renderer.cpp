#include "render/Renderer.h"

#include "render/AheadExecutor.h"
#include "render/CopyAhead.h"
#include "render/FrameQueue.h"
#include "render/PixelBlend.h"
#include "render/SurfaceExecutor.h"
#include "render/TargetSwitch.h"
#include "render/Texture.h"
#include "render/TriangleBlit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace eng {

namespace {
SDL_Color sdlColor(Color4B c) {
    return {c.r, c.g, c.b, c.a};
}

// Every renderer alive, so a texture going away can take its stretched copies with it.
std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

// Splits [start, start + length) of a repeating axis of size period into pieces that each
// lie inside one period; calls fn(sourceStart inside [0, period), pieceLength, offsetInRange).
template <class F>
void forEachWrappedPiece(float start, float length, float period, F fn) {
    if (period <= 0 || length <= 0) return;
    float done = 0;
    // A guard against pathological inputs (a huge rectangle on a tiny texture).
    for (int guard = 0; done < length - 1e-4f && guard < 64; ++guard) {
        float s = std::fmod(start + done, period);
        if (s < 0) s += period;
        float piece = std::min(length - done, period - s);
        if (piece <= 1e-4f) {  // rounding left us on a period boundary
            s = 0;
            piece = std::min(length - done, period);
        }
        fn(s, piece, done);
        done += piece;
    }
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl)
    : sdl_(sdl),
      queue_(std::make_unique<FrameQueue>()),
      surfaceExecutor_(std::make_unique<SurfaceExecutor>(*this)),
      sdlExecutor_(std::make_unique<SdlExecutor>(*this)),
      aheadExecutor_(std::make_unique<AheadExecutor>(*this)) {
    liveRenderers().push_back(this);
    SDL_RendererInfo info;
    // Only the software renderer stretches on the CPU; a GPU stretches for free.
    if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0)
        cacheEnabled_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

Renderer::~Renderer() {
    queue_->clear();
    std::erase(liveRenderers(), this);
    clearScaledCopies();
    dropFadeLayer();
}

void Renderer::textureDestroyed(uint64_t serial) {
    for (Renderer* r : liveRenderers()) r->dropScaledCopiesOf(serial);
}

void Renderer::dropScaledCopiesOf(uint64_t serial) {
    order(Order::Settled);  // what is put off may be drawn from the texture or its copies
    if (job_ && job_->key.serial == serial) dropJob();
    aheadExecutor_->forget(serial);
    // Serials are never reused, so these copies could not be drawn again; without this they
    // would stay until the bound pushed them out.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->first.serial != serial) {
            ++it;
            continue;
        }
        if (it->second.made()) cacheBytes_ -= it->second.bytes;
        destroyCopy(it->second);
        it = cache_.erase(it);
    }
}

void Renderer::dropCopiesNotDrawnThisFrame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.lastFrame == frameNumber_) {
            ++it;
            continue;
        }
        if (it->second.made()) cacheBytes_ -= it->second.bytes;
        destroyCopy(it->second);
        it = cache_.erase(it);
    }
}

void Renderer::setView(const Affine& worldToPixels, Size framePixels) {
    view_ = worldToPixels;
    if (!(framePixels == frame_)) {
        clearScaledCopies();
        dropFadeLayer();
    }
    frame_ = framePixels;
}

void Renderer::noteFrameStart() {
    frameStartTicks_ = SDL_GetPerformanceCounter();
    frameStartNoted_ = true;
}

void Renderer::beginFrame(Color4B clear) {
    if (!frameStartNoted_) frameStartTicks_ = SDL_GetPerformanceCounter();
    order(Order::Settled);
    stats_ = {};
    SDL_RenderSetClipRect(sdl_, nullptr);
    ++frameNumber_;
    std::swap(missedThisFrame_, missedLastFrame_);
    missedThisFrame_.clear();
    aheadExecutor_->clear();
    // The fade layer is a whole frame of pixels: kept only while fades follow each other.
    if (fadeLayer_ && fadeLayerFrame_ + kFadeLayerKeepFrames < frameNumber_) dropFadeLayer();
    // Copies asked for once and never again are forgotten now and then, and so are small copies
    // not drawn for a while (the frames of an animation that has stopped), which otherwise pile
    // up to the bound beside the copies on show; large ones (a panel shown again at every
    // level's end) stay, as remaking one costs a frame.
    if (frameNumber_ % 60 == 0)
        for (auto it = cache_.begin(); it != cache_.end();) {
            ScaledCopy& copy = it->second;
            const bool stale =
                copy.made() && copy.bytes <= kStaleCopyMaxBytes && copy.lastFrame + kStaleCopyFrames < frameNumber_;
            if (stale) {
                cacheBytes_ -= copy.bytes;
                destroyCopy(copy);
            }
            it = (stale || (!copy.made() && copy.lastFrame + 2 < frameNumber_)) ? cache_.erase(it) : std::next(it);
        }
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    // The frame surface is cleared by the queue: only where nothing drawn first overwrites it.
    if (frameSurface_ && queue_->empty() && SDL_GetRenderTarget(sdl_) == nullptr)
        queue_->clearTo(SDL_MapRGBA(frameSurface_->format, clear.r, clear.g, clear.b, clear.a));
    else
        SDL_RenderClear(sdl_);
}

void Renderer::endFrame() {
    order(Order::Settled);
}

void Renderer::setScaledCopyCache(bool on) {
    order(Order::Settled);
    if (!on) {
        clearScaledCopies();
        dropFadeLayer();
    }
    cacheEnabled_ = on;
}

size_t Renderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<uint64_t>()(k.serial);
    for (int v : {k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH, k.flip}) h = h * 1000003u ^ size_t(unsigned(v));
    return h;
}

void Renderer::destroyCopy(ScaledCopy& copy) {
    order(Order::Settled);  // rows put off may point into its pixels
    if (copy.texture) SDL_DestroyTexture(copy.texture);
    if (copy.opaqueTwin) SDL_DestroyTexture(copy.opaqueTwin);
    copy.texture = copy.opaqueTwin = nullptr;
    copy.pixels.reset();
    copy.readBack.reset();
}

void Renderer::clearScaledCopies() {
    dropJob();
    aheadExecutor_->clear();
    dropAheadBuffers();
    for (auto& [key, copy] : cache_) destroyCopy(copy);
    cache_.clear();
    cacheBytes_ = 0;
}

void Renderer::evictScaledCopies(size_t needed) {
    while (cacheBytes_ + needed > kScaledCacheBytes) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.made() && (oldest == cache_.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == cache_.end()) return;
        destroyCopy(oldest->second);
        cacheBytes_ -= oldest->second.bytes;
        cache_.erase(oldest);
    }
}

SDL_Texture* Renderer::opaqueTwinOf(ScaledCopy& copy) {
    if (copy.opaqueTwin) return copy.opaqueTwin;
    SDL_Texture* whole = textureOf(copy);
    if (!whole) return nullptr;
    int w = 0, h = 0;
    SDL_QueryTexture(whole, nullptr, nullptr, &w, &h);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (cacheBytes_ + bytes > kScaledCacheBytes) return nullptr;
    copy.opaqueTwin = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy.opaqueTwin) return nullptr;
    {
        const TargetSwitch into(sdl_, copy.opaqueTwin);
        SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(whole, 255, 255, 255);
        SDL_SetTextureAlphaMod(whole, 255);
        SDL_RenderCopy(sdl_, whole, nullptr, nullptr);
    }
    copy.bytes += bytes;
    cacheBytes_ += bytes;
    return copy.opaqueTwin;
}

Renderer::RunSorter::RunSorter(int w, int h) : w_(std::max(w, 0)), h_(std::max(h, 0)), column_(size_t(w_)) {}

void Renderer::RunSorter::addRows(const uint32_t* rows, int count) {
    auto coverOf = [](uint32_t argb) {
        const uint32_t a = argb >> 24;
        return a == 0 ? Cover::Clear : a == 255 ? Cover::Opaque : Cover::Mixed;
    };
    for (int i = 0; i < count && nextRow_ < h_; ++i, ++nextRow_) {
        const uint32_t* row = rows + ptrdiff_t(i) * w_;
        const int y0 = nextRow_ - nextRow_ % kSortBandPx;
        for (int x = 0; x < w_; ++x) {
            const Cover c = coverOf(row[x]);
            Cover& k = column_[size_t(x)];
            k = nextRow_ == y0 ? c : (k == c ? k : Cover::Mixed);
        }
        if (nextRow_ + 1 == y0 + kSortBandPx || nextRow_ + 1 == h_) endBand(y0, nextRow_ + 1 - y0);
    }
}

void Renderer::RunSorter::endBand(int y0, int rows) {
    // Stretches of one cover; short clear or opaque ones are blended with their neighbours,
    // where a copy call of their own would cost more than blending them.
    pieces_.clear();
    for (int x = 0; x < w_;) {
        int end = x + 1;
        while (end < w_ && column_[size_t(end)] == column_[size_t(x)]) ++end;
        Cover c = column_[size_t(x)];
        if (end - x < kMinRunPx) c = Cover::Mixed;
        if (!pieces_.empty() && pieces_.back().cover == c)
            pieces_.back().w += end - x;
        else
            pieces_.push_back({x, end - x, c});
        x = end;
    }
    band_.clear();
    for (const Piece& p : pieces_) {
        if (p.cover == Cover::Clear) continue;
        const bool opaque = p.cover == Cover::Opaque;
        // The same stretch in the band above grows down instead of starting a run of its own.
        auto above = std::find_if(previousBand_.begin(), previousBand_.end(), [&](size_t i) {
            return runs_[i].x == p.x && runs_[i].w == p.w && runs_[i].opaque == opaque;
        });
        if (above != previousBand_.end()) {
            runs_[*above].h += rows;
            band_.push_back(*above);
        } else {
            runs_.push_back({p.x, y0, p.w, rows, opaque});
            band_.push_back(runs_.size() - 1);
        }
    }
    std::swap(previousBand_, band_);
}

std::vector<Renderer::Run> Renderer::sortIntoRuns(const uint32_t* pixels, int w, int h) {
    RunSorter sorter(w, h);
    sorter.addRows(pixels, h);
    return sorter.takeRuns();
}

Renderer::ScaledCopy* Renderer::scaledCopy(Texture* tex, const ScaledKey& key) {
    ScaledCopy& copy = cache_[key];
    const uint64_t seen = copy.lastFrame;
    copy.lastFrame = frameNumber_;
    if (copy.made()) return &copy;
    if (finishJobFor(key, copy)) return &copy;
    // A sprite that appears is copied at once: stretching it into the copy costs about what
    // drawing it directly would. A region that was also without a copy last frame at another
    // size may be a scale animation, and gets its copy once a size holds for two frames.
    const Region region{key.serial, key.srcX, key.srcY, key.srcW, key.srcH, key.flip};
    const bool missedBefore =
        std::find(missedLastFrame_.begin(), missedLastFrame_.end(), region) != missedLastFrame_.end();
    missedThisFrame_.push_back(region);
    if (missedBefore && seen + 1 != frameNumber_) return nullptr;
    const size_t bytes = size_t(key.dstW) * size_t(key.dstH) * 4;
    if (bytes > kScaledCacheBytes / 4) return nullptr;
    evictScaledCopies(bytes);
    SDL_Texture* made = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.dstW, key.dstH);
    if (!made) return nullptr;
    {
        const TargetSwitch into(sdl_, made);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
        SDL_RenderClear(sdl_);
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(tex->sdl(), &mode);
        SDL_SetTextureBlendMode(tex->sdl(), SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex->sdl(), 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->sdl(), 255);
        const SDL_Rect src{key.srcX, key.srcY, key.srcW, key.srcH};
        const SDL_Rect dst{0, 0, key.dstW, key.dstH};
        const int turn = key.flip & (kTurnedClockwise | kTurnedAnticlockwise);
        const auto flip = SDL_RendererFlip(key.flip & (SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
        if (turn) {
            // Unturned the picture is dstH wide and dstW high; placed so that the turned one lands
            // on the copy's first pixel (see the quarter turn in planDraw).
            const float unturnedX = -std::floor(float(key.dstH - key.dstW) / 2 + 0.5f);
            const float unturnedY = -std::floor(float(key.dstW - key.dstH) / 2 + 0.5f);
            const SDL_FRect unturned{unturnedX, unturnedY, float(key.dstH), float(key.dstW)};
            SDL_RenderCopyExF(sdl_, tex->sdl(), &src, &unturned, turn == kTurnedClockwise ? 90.0 : -90.0, nullptr,
                              flip);
        } else if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopy(sdl_, tex->sdl(), &src, &dst);
        } else {
            SDL_RenderCopyEx(sdl_, tex->sdl(), &src, &dst, 0, nullptr, flip);
        }
        SDL_SetTextureBlendMode(tex->sdl(), mode);
        copy.w = key.dstW;
        copy.h = key.dstH;
        const bool keepPixels = frameSurface_ != nullptr && tex->hasAlpha();
        if (tex->hasAlpha() || keepPixels) {
            // Read back once to find which parts need blending at all; a copy that cannot be read
            // is drawn whole, blended.
            // Not cleared first: every pixel is read back over.
            PixelBlock pixels = allocatePixels(size_t(key.dstW) * size_t(key.dstH));
            if (pixels &&
                SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.get(), key.dstW * 4) == 0) {
                if (tex->hasAlpha()) {
                    copy.runs = sortIntoRuns(pixels.get(), key.dstW, key.dstH);
                    copy.sorted = true;
                }
                if (keepPixels) copy.pixels = std::move(pixels);
            }
        }
    }
    copy.madeFrame = frameNumber_;
    if (!copy.pixels)
        copy.texture = made;
    else
        SDL_DestroyTexture(made);  // the frame surface takes the pixels; the texture is not needed
    copy.bytes = bytes;
    cacheBytes_ += bytes;
    return &copy;
}

void Renderer::setFrameSurface(SDL_Surface* frame) {
    // Only the frame's own layout: each pixel is then one of the copy's, unconverted.
    const bool usable =
        frame && frame->format && frame->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(frame);
    order(Order::Settled);
    if (usable == (frameSurface_ != nullptr)) {
        frameSurface_ = usable ? frame : nullptr;
        return;
    }
    // Copies are kept one way or the other: those made the other way are made again.
    clearScaledCopies();
    frameSurface_ = usable ? frame : nullptr;
}

SDL_Surface* Renderer::directFrame() {
    if (!frameSurface_ || SDL_GetRenderTarget(sdl_) != nullptr) return nullptr;
    // Whatever SDL has queued must reach the surface before pixels are blended over it.
    SDL_RenderFlush(sdl_);
    return frameSurface_;
}

SDL_Surface* Renderer::order(Order draw) {
    // Every draw into the frame goes through here, so the frame's order holds: a draw put off
    // waits behind those before it, and anything drawn at once (SDL's draws, pixels written
    // straight into the frame) or anything that may take away what the queue points at comes
    // after everything that waits has been drawn.
    if (draw == Order::Later)
        if (SDL_Surface* frame = directFrame()) return frame;
    flushQueue();
    return draw == Order::Now ? directFrame() : nullptr;
}

void Renderer::setRowsShown(std::vector<uint8_t> rows) {
    order(Order::Settled);
    queue_->setRowsDrawn(std::move(rows));
}

void Renderer::flushQueue() {
    if (queue_->empty()) return;
    // Only into the frame: a copy being made has its own target for the moment.
    if (SDL_GetRenderTarget(sdl_) != nullptr) return;
    SDL_RenderFlush(sdl_);
    queue_->flush(sdl_, frameSurface_);
    stats_.hiddenPx += queue_->hiddenPixels();
}

SDL_Texture* Renderer::textureOf(ScaledCopy& copy) {
    if (copy.texture || !copy.pixels) return copy.texture;
    // Not evicting here: the copy drawn now could be the one to go. Only a draw into another
    // target than the frame (rare) comes here.
    const size_t bytes = size_t(copy.w) * size_t(copy.h) * sizeof(uint32_t);
    copy.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, copy.w, copy.h);
    if (!copy.texture) return nullptr;
    SDL_UpdateTexture(copy.texture, nullptr, copy.pixels.get(), copy.w * 4);
    copy.bytes += bytes;
    cacheBytes_ += bytes;
    return copy.texture;
}

void Renderer::blendCopyInto(SDL_Surface* frame, const ScaledCopy& copy, const SDL_Rect& part, int x, int y,
                             Color4B color, bool alpha) {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl_, &viewport);
    SDL_Rect inView;
    if (!drawableArea(frame, inView)) return;
    const bool plain = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    auto put = [&](const SDL_Rect& src, bool opaque) {
        // src in the copy; on the frame it starts at (x, y) for the part's corner.
        SDL_Rect dst{viewport.x + x + src.x - part.x, viewport.y + y + src.y - part.y, src.w, src.h};
        SDL_Rect cut;
        if (!SDL_IntersectRect(&dst, &inView, &cut)) return;
        const int sx = src.x + cut.x - dst.x, sy = src.y + cut.y - dst.y;
        const FrameQueue::Mode mode = plain && opaque ? FrameQueue::Mode::Copy
                                      : plain         ? FrameQueue::Mode::Over
                                                      : FrameQueue::Mode::Modulated;
        for (int row = 0; row < cut.h; ++row)
            queue_->addRow(cut.y + row, cut.x, cut.w, copy.pixels.get() + ptrdiff_t(sy + row) * copy.w + sx, mode,
                           color);
        if (plain && opaque)
            ++stats_.opaqueRuns;
        else
            ++stats_.blendedRuns;
    };
    if (!copy.sorted) {
        put(part, !alpha);
    } else {
        for (const Run& r : copy.runs) {
            const SDL_Rect run{r.x, r.y, r.w, r.h};
            SDL_Rect inside;
            if (SDL_IntersectRect(&run, &part, &inside)) put(inside, r.opaque);
        }
    }
}

bool Renderer::drawableArea(const SDL_Surface* frame, SDL_Rect& area) const {
    // SDL's clip rectangle is relative to its viewport, and both bound what may be drawn.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl_, &viewport);
    const SDL_Rect bounds{0, 0, frame->w, frame->h};
    if (!SDL_IntersectRect(&bounds, &viewport, &area)) return false;
    if (!SDL_RenderIsClipEnabled(sdl_)) return true;
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    clip.x += viewport.x;
    clip.y += viewport.y;
    SDL_Rect both;
    if (!SDL_IntersectRect(&area, &clip, &both)) return false;
    area = both;
    return true;
}

bool Renderer::reachInFrame(float x0, float y0, float x1, float y1, SDL_Rect& box) const {
    // A pixel wider on each side than SDL's rounding could reach.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl_, &viewport);
    const auto lo = [](float v) { return int(std::max(-1e6f, std::floor(v))) - 1; };
    const auto hi = [](float v) { return int(std::min(1e6f, std::ceil(v))) + 1; };
    const SDL_Rect reach{viewport.x + lo(x0), viewport.y + lo(y0), hi(x1) - lo(x0), hi(y1) - lo(y0)};
    const SDL_Rect frame{0, 0, frameSurface_->w, frameSurface_->h};
    return SDL_IntersectRect(&reach, &frame, &box) == SDL_TRUE;
}

void Renderer::queueSdlCopy(Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, int flip, Color4B color,
                            int blend) {
    FrameQueue::SdlCopy c{
        tex->sdl(), src, dst, flip, color, SDL_BlendMode(blend), SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE, {}, {}};
    SDL_RenderGetClipRect(sdl_, &c.clip);
    if (!reachInFrame(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, c.box)) return;
    queue_->addSdl(c);
}

void Renderer::queueMesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    // The vertex colours carry the tint and the opacity, which only blending applies.
    FrameQueue::SdlCopy c{};
    c.texture = tex->sdl();
    c.color = {255, 255, 255, 255};
    c.blend = SDL_BLENDMODE_BLEND;
    c.clipped = SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE;
    SDL_RenderGetClipRect(sdl_, &c.clip);
    float minX = 1e6f, minY = 1e6f, maxX = -1e6f, maxY = -1e6f;
    for (const SDL_Vertex& v : vertices) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    if (!reachInFrame(minX, minY, maxX, maxY, c.box)) return;
    queue_->addMesh(c, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void Renderer::queueOpaqueCopy(SDL_Texture* texture, const SDL_Rect& part, int x, int y, Color4B color) {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl_, &viewport);
    FrameQueue::SdlCopy c{texture,
                          part,
                          {float(x), float(y), float(part.w), float(part.h)},
                          SDL_FLIP_NONE,
                          color,
                          SDL_BLENDMODE_NONE,
                          SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE,
                          {},
                          {}};
    SDL_RenderGetClipRect(sdl_, &c.clip);
    // Whole pixels: the box is exactly what it covers, within the clip and the frame.
    const SDL_Rect box{viewport.x + x, viewport.y + y, part.w, part.h};
    SDL_Rect inView;
    if (!drawableArea(frameSurface_, inView)) return;
    if (!SDL_IntersectRect(&box, &inView, &c.box)) return;
    c.opaque = true;
    queue_->addSdl(c);
}

void Renderer::keepPixelsOf(ScaledCopy& copy) {
    copy.readFrame = frameNumber_;
    SDL_RenderFlush(sdl_);  // what SDL holds back reaches the frame before the target changes
    // A band of rows a frame, so that no frame pays for a whole background.
    // Until the texture goes, the pixels read so far count beside it.
    const size_t bytes = size_t(copy.w) * size_t(copy.h) * 4;
    if (!copy.readBack) {
        copy.readBack = allocatePixels(size_t(copy.w) * size_t(copy.h));
        if (!copy.readBack) return;
        copy.bytes += bytes;
        cacheBytes_ += bytes;
    }
    const int rows = std::min(kReadBackRowsPerFrame, copy.h - copy.rowsRead);
    {
        const TargetSwitch from(sdl_, copy.texture);
        const SDL_Rect band{0, copy.rowsRead, copy.w, rows};
        if (SDL_RenderReadPixels(sdl_, &band, SDL_PIXELFORMAT_ARGB8888,
                                 copy.readBack.get() + ptrdiff_t(copy.rowsRead) * copy.w, copy.w * 4) != 0) {
            copy.readBack.reset();  // kept as a texture
            copy.bytes -= bytes;
            cacheBytes_ -= bytes;
            copy.rowsRead = copy.h + 1;
            return;
        }
    }
    copy.rowsRead += rows;
    if (copy.rowsRead < copy.h) return;
    SDL_DestroyTexture(copy.texture);
    copy.texture = nullptr;
    copy.pixels = std::move(copy.readBack);
    copy.bytes -= bytes;
    cacheBytes_ -= bytes;
}

void Renderer::setClipRect(const Rect& r) {
    const int x = int(std::lround(r.minX())), y = int(std::lround(r.minY()));
    const SDL_Rect clip{x, y, int(std::lround(r.maxX())) - x, int(std::lround(r.maxY())) - y};
    if (clip.x <= 0 && clip.y <= 0 && clip.w >= int(frame_.width) && clip.h >= int(frame_.height))
        SDL_RenderSetClipRect(sdl_, nullptr);
    else
        SDL_RenderSetClipRect(sdl_, &clip);
}

bool Renderer::fadeFrameSurface(SDL_Surface* frame, Color4B color) {
    if (!frame) return false;
    // Where SDL's copy of the layer would reach: the viewport, within the clip.
    SDL_Rect area;
    if (!drawableArea(frame, area)) return true;
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + ptrdiff_t(y) * frame->pitch);
        pixelblend::fadeTowards(row + area.x, area.w, color.r, color.g, color.b, color.a);
    }
    return true;
}

bool Renderer::fadeLayerOf(Color4B color) {
    const Color4B opaque{color.r, color.g, color.b, 255};
    if (fadeLayer_ && fadeColor_ == opaque) return true;
    const int w = int(frame_.width), h = int(frame_.height);
    if (!fadeLayer_) fadeLayer_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!fadeLayer_) return false;
    {
        const TargetSwitch into(sdl_, fadeLayer_);
        SDL_SetRenderDrawColor(sdl_, opaque.r, opaque.g, opaque.b, 255);
        SDL_RenderClear(sdl_);
    }
    fadeColor_ = opaque;
    return true;
}

void Renderer::dropFadeLayer() {
    if (fadeLayer_) SDL_DestroyTexture(fadeLayer_);
    fadeLayer_ = nullptr;
}

bool Renderer::culled(const Rect& box) {
    if (box.maxX() < 0 || box.maxY() < 0 || box.minX() > frame_.width || box.minY() > frame_.height) {
        ++stats_.culled;
        return true;
    }
    return false;
}

bool Renderer::clipCopyToFrame(SDL_Rect& src, SDL_FRect& dst, int flip, Size frame) {
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return false;
    // One axis: the texels [first, last) whose pixels reach [0, frameSide) and their neighbours,
    // whole texels only, so each keeps the size and place it has in the full stretch.
    auto clipAxis = [](int& srcPos, int& srcLen, float& dstPos, float& dstLen, bool mirrored, float frameSide) {
        const float scale = dstLen / float(srcLen);
        const float visibleFrom = std::max(dstPos, 0.0f), visibleTo = std::min(dstPos + dstLen, frameSide);
        if (visibleTo <= visibleFrom) return false;
        // Texel offsets counted from where the picture starts on screen.
        // One texel more on each side: a smooth stretch blends each pixel with its neighbour texels.
        int first = int(std::floor((visibleFrom - dstPos) / scale)) - 1;
        int last = int(std::ceil((visibleTo - dstPos) / scale)) + 1;
        first = std::clamp(first, 0, srcLen);
        last = std::clamp(last, first, srcLen);
        if (last == first) return false;
        // On screen the picture starts with its last texels when mirrored.
        srcPos += mirrored ? srcLen - last : first;
        dstPos += float(first) * scale;
        dstLen = float(last - first) * scale;
        srcLen = last - first;
        return true;
    };
    return clipAxis(src.x, src.w, dst.x, dst.w, (flip & SDL_FLIP_HORIZONTAL) != 0, frame.width) &&
           clipAxis(src.y, src.h, dst.y, dst.h, (flip & SDL_FLIP_VERTICAL) != 0, frame.height);
}

void Renderer::drawTexture(Texture* tex, const Rect& srcPx, bool srcRotated, const Rect& quad, const Affine& world,
                           Color4B color, bool flipX, bool flipY) {
    const SpriteDraw d{tex, srcPx, srcRotated, quad, world, color, flipX, flipY};
    if (copiesOnly_) {
        prepare(d);
        return;
    }
    const DrawPlan plan = planDraw(d, Reach::Frame);
    executor().carryOut(plan, d);
    // What lies just off the frame (a page about to slide in, the next objects of a run) gets
    // its copies made ahead, for the frames that bring it in.
    if (plan.culled) prepare(d);
}

void Renderer::prepareTexture(Texture* tex, const Rect& srcPx, bool srcRotated, const Rect& quad, const Affine& world,
                              Color4B color, bool flipX, bool flipY) {
    prepare({tex, srcPx, srcRotated, quad, world, color, flipX, flipY});
}

void Renderer::prepare(const SpriteDraw& d) {
    if (!cacheEnabled_) return;
    aheadExecutor_->carryOut(planDraw(d, Reach::Near), d);
}

void Renderer::makeCopiesAhead() {
    beginAhead();
    if (ahead_)
        aheadExecutor_->makeCopies();
    else
        aheadExecutor_->clear();
    endAhead();
}

bool Renderer::drawsIntoSurface() const {
    return frameSurface_ && SDL_GetRenderTarget(sdl_) == nullptr;
}

DrawExecutor& Renderer::executor() {
    if (drawsIntoSurface()) return *surfaceExecutor_;
    return *sdlExecutor_;
}

Renderer::ScaledKey Renderer::keyOf(const DrawPlan::CopyKey& k) {
    return {k.serial, k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH, k.flip};
}

bool Renderer::offFrame(const Rect& box, Reach reach) const {
    if (reach == Reach::Near) return culledAhead(box);
    return box.maxX() < 0 || box.maxY() < 0 || box.minX() > frame_.width || box.minY() > frame_.height;
}

DrawPlan Renderer::planDraw(const SpriteDraw& d, Reach reach) const {
    using Kind = DrawPlan::Kind;
    DrawPlan plan;
    Texture* tex = d.tex;
    const Rect& srcPx = d.srcPx;
    const Rect& quad = d.quad;
    // Ahead, an image still waiting to be decoded is left alone: while a screen fades out, the
    // next one's images wait until it has gone, so as not to hold both screens' art at once.
    if (reach == Reach::Near && tex && tex->isPending()) return plan;
    // An image still waiting is decoded once a part of it is on the frame, not for a page off it.
    if (!tex || (!tex->isPending() && !tex->sdl()) || d.color.a == 0 || quad.size.width == 0 || quad.size.height == 0)
        return plan;
    const float texW = float(tex->getPixelsWide()), texH = float(tex->getPixelsHigh());

    // Repeating textures: cut the rectangle where it crosses the image's edge and draw each piece.
    plan.wrapX = tex->repeatsX() && !d.srcRotated && (srcPx.minX() < 0 || srcPx.maxX() > texW);
    plan.wrapY = tex->repeatsY() && !d.srcRotated && (srcPx.minY() < 0 || srcPx.maxY() > texH);
    if (plan.wrapX || plan.wrapY) {
        plan.kind = Kind::Pieces;
        if (cacheEnabled_ && !d.flipX && !d.flipY) planRepeatCopy(d, reach, plan);
        if (plan.kind == Kind::RepeatCopy && reach == Reach::Frame) planPut(d, plan);
        return plan;
    }

    const Affine m = view_ * d.world;
    const Rect box = m.applyRect(quad);
    if (offFrame(box, reach)) {
        plan.culled = true;
        return plan;
    }
    if (!tex->sdl()) return plan;

    if (m.isAxisAligned() && !d.srcRotated) {
        SDL_Rect src{int(std::lround(srcPx.minX())), int(std::lround(srcPx.minY())), int(std::lround(srcPx.size.width)),
                     int(std::lround(srcPx.size.height))};
        SDL_FRect dst{box.minX(), box.minY(), box.size.width, box.size.height};
        // A side a hair under a whole number (a 1440-pixel page is 1439.9999 wide at some places
        // of a slide) is rounding: drawn at the whole number, a moving sprite keeps its size and
        // its one stretched copy instead of needing one for each side of it.
        for (float* side : {&dst.w, &dst.h})
            if (std::floor(*side + kWholeSizeSlackPx) > std::floor(*side))
                *side = std::floor(*side + kWholeSizeSlackPx);
        int flip = SDL_FLIP_NONE;
        if ((m.a < 0) != d.flipX) flip |= SDL_FLIP_HORIZONTAL;
        if ((m.d > 0) != d.flipY) flip |= SDL_FLIP_VERTICAL;  // y-up world flips once into y-down pixels
        // The software renderer truncates a copy's place and size to whole pixels; the cached
        // copy is made at exactly that size so the picture does not change.
        const bool inReach = std::abs(dst.x) < 1e6f && std::abs(dst.y) < 1e6f;
        const int dstW = inReach ? int(dst.w) : 0, dstH = inReach ? int(dst.h) : 0;
        const bool stretched = dstW != src.w || dstH != src.h || flip != SDL_FLIP_NONE;
        // A large image with alpha is worth a copy even at its own size: the copy knows where
        // it is opaque or empty.
        const bool sortable = tex->hasAlpha() && int64_t(dstW) * dstH >= kMinSortedAreaPx;
        const bool farLargerThanFrame =
            double(dst.w) * double(dst.h) > double(kMaxCopyFrameAreas) * double(frame_.width) * double(frame_.height);
        plan.flip = flip;
        plan.blend = tex->hasAlpha() || d.color.a < 255;
        if (cacheEnabled_ && (stretched || sortable) && dstW > 0 && dstH > 0 && dstW <= kMaxScaledSidePx &&
            dstH <= kMaxScaledSidePx && !farLargerThanFrame) {
            plan.kind = Kind::Copy;
            plan.key = {tex->getSerial(), src.x, src.y, src.w, src.h, dstW, dstH, flip};
            plan.x = int(dst.x);
            plan.y = int(dst.y);
            if (reach == Reach::Frame) planPut(d, plan);
        } else {
            plan.kind = Kind::SdlCopy;
            // SDL would stretch the whole picture, off-screen parts too, into a temporary of the
            // destination's size (a flash blown up past the frame took hundreds of megabytes).
            if (farLargerThanFrame && !clipCopyToFrame(src, dst, flip, frame_)) plan.kind = Kind::Skip;
        }
        plan.src = {src.x, src.y, src.w, src.h};
        plan.dst = {dst.x, dst.y, dst.w, dst.h};
        return plan;
    }

    // A quarter turn leaves both the corners and the texture coordinates axis-aligned, and
    // SDL's software renderer then takes the triangles for a plain copy and loses the turn:
    // such sprites are copied turned instead.
    if (!d.srcRotated && m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0) {
        const float w = std::fabs(m.b) * quad.size.width, h = std::fabs(m.c) * quad.size.height;
        const Vec2 mid = m.apply({quad.midX(), quad.midY()});
        plan.src = {int(std::lround(srcPx.minX())), int(std::lround(srcPx.minY())), int(std::lround(srcPx.size.width)),
                    int(std::lround(srcPx.size.height))};
        plan.dst = {mid.x - w / 2, mid.y - h / 2, w, h};
        // Turned clockwise the picture's up runs to the right of the frame, anticlockwise to the
        // left; a node mirrored across its turn shows it upside down.
        plan.clockwise = m.b > 0;
        const bool mirrored = plan.clockwise != (m.c > 0);
        plan.flip = SDL_FLIP_NONE;
        if (d.flipX) plan.flip |= SDL_FLIP_HORIZONTAL;
        if (mirrored != d.flipY) plan.flip |= SDL_FLIP_VERTICAL;
        // On screen the turned picture is int(h) wide and int(w) high, where the software
        // renderer puts it: the truncated corner plus the turned box's first whole pixel.
        const int turnedW = int(h), turnedH = int(w);
        plan.kind = Kind::SdlTurn;
        if (cacheEnabled_ && turnedW > 0 && turnedH > 0 && turnedW <= kMaxScaledSidePx && turnedH <= kMaxScaledSidePx &&
            std::abs(plan.dst.x) < 1e6f && std::abs(plan.dst.y) < 1e6f) {
            const int turn = plan.clockwise ? kTurnedClockwise : kTurnedAnticlockwise;
            plan.kind = Kind::TurnedCopy;
            plan.key = {tex->getSerial(), plan.src.x, plan.src.y, plan.src.w,
                        plan.src.h,       turnedW,    turnedH,    plan.flip | turn};
            const float cx = w / 2, cy = h / 2;
            const float left = plan.clockwise ? cx + cy - float(turnedW) + 0.5f : 0.5f - cy + cx;
            const float top = plan.clockwise ? 0.5f - cx + cy : cx + cy - float(turnedH) + 0.5f;
            plan.x = int(plan.dst.x) + int(std::floor(left));
            plan.y = int(plan.dst.y) + int(std::floor(top));
            if (reach == Reach::Frame) planPut(d, plan);
        }
        return plan;
    }
    plan.kind = Kind::Mesh;
    return plan;
}

void Renderer::planRepeatCopy(const SpriteDraw& d, Reach reach, DrawPlan& plan) const {
    const Affine m = view_ * d.world;
    // Only the upright, unmirrored case: a scrolling field or a tiled strip.
    if (!m.isAxisAligned() || m.a <= 0 || m.d >= 0) return;
    const Rect box = m.applyRect(d.quad);
    if (offFrame(box, reach)) {
        plan.kind = DrawPlan::Kind::Skip;
        plan.culled = true;
        return;
    }
    Texture* tex = d.tex;
    const Rect& srcPx = d.srcPx;
    const int texW = tex->getPixelsWide(), texH = tex->getPixelsHigh();
    const float kx = box.size.width / srcPx.size.width, ky = box.size.height / srcPx.size.height;
    const float copyWf = float(texW) * kx, copyHf = float(texH) * ky;
    if (!(copyWf >= float(kMinRepeatCopySidePx) && copyHf >= float(kMinRepeatCopySidePx) &&
          copyWf <= float(kMaxScaledSidePx) && copyHf <= float(kMaxScaledSidePx)))
        return;
    const int copyW = int(std::lround(copyWf)), copyH = int(std::lround(copyHf));
    plan.kind = DrawPlan::Kind::RepeatCopy;
    plan.key = {tex->getSerial(), 0, 0, texW, texH, copyW, copyH, SDL_FLIP_NONE};
    // The screen rectangle as the software renderer would truncate it, cut to the frame; where
    // it starts in the copy follows the source rectangle, wrapped into the image.
    const auto wrap = [](long v, int period) { return int(((v % period) + period) % period); };
    int x0 = int(box.minX()), y0 = int(box.minY());
    int x1 = x0 + int(box.size.width), y1 = y0 + int(box.size.height);
    int cx0 = wrap(std::lround(srcPx.minX() * kx), copyW), cy0 = wrap(std::lround(srcPx.minY() * ky), copyH);
    if (!tex->repeatsX()) cx0 = std::clamp(cx0, 0, std::max(0, copyW - (x1 - x0)));
    if (!tex->repeatsY()) cy0 = std::clamp(cy0, 0, std::max(0, copyH - (y1 - y0)));
    if (x0 < 0) cx0 = wrap(long(cx0) - x0, copyW), x0 = 0;
    if (y0 < 0) cy0 = wrap(long(cy0) - y0, copyH), y0 = 0;
    plan.x0 = x0;
    plan.y0 = y0;
    plan.x1 = std::min(x1, int(frame_.width));
    plan.y1 = std::min(y1, int(frame_.height));
    plan.copyX = cx0;
    plan.copyY = cy0;
}

void Renderer::planPut(const SpriteDraw& d, DrawPlan& plan) const {
    using Put = DrawPlan::Put;
    const bool intoSurface = drawsIntoSurface();
    const ScaledKey key = keyOf(plan.key);
    // Whether the copy has, or will have once made now, its pixels rather than a texture.
    bool pixels = false;
    const auto found = cache_.find(key);
    if (found != cache_.end() && found->second.made()) {
        const ScaledCopy& copy = found->second;
        pixels = bool(copy.pixels);
        // A copy without alpha (a background) is read back once it has stayed a while, not in
        // the frames that made it or slide it in; from then on it is copied with the frame's memcpy.
        plan.readBack = !pixels && copy.texture && intoSurface &&
                        frameNumber_ >= copy.madeFrame + kReadBackAfterFrames && copy.rowsRead < copy.h &&
                        copy.readFrame != frameNumber_;
        if (plan.readBack && copy.rowsRead + kReadBackRowsPerFrame >= copy.h) pixels = true;  // its last band
    } else if (job_ && job_->key == key) {
        pixels = bool(job_->pixels);
    } else {
        pixels = frameSurface_ && d.tex->hasAlpha();
    }
    plan.put = Put::SdlRuns;
    if (intoSurface && pixels)
        plan.put = Put::Rows;
    else if (intoSurface && !d.tex->hasAlpha() && d.color.a == 255)
        plan.put = Put::SdlOpaque;  // until then SDL copies it, unblended
}

void Renderer::tintSource(const SpriteDraw& d) {
    SDL_SetTextureColorMod(d.tex->sdl(), d.color.r, d.color.g, d.color.b);
    SDL_SetTextureAlphaMod(d.tex->sdl(), d.color.a);
}

void Renderer::drawPieces(const DrawPlan& plan, const SpriteDraw& d, DrawExecutor& into) {
    const Rect& srcPx = d.srcPx;
    const Rect& quad = d.quad;
    const float texW = float(d.tex->getPixelsWide()), texH = float(d.tex->getPixelsHigh());
    const float sx = quad.size.width / srcPx.size.width, sy = quad.size.height / srcPx.size.height;
    auto drawRow = [&](float srcY, float pieceH, float offY) {
        // Source y grows downwards while quad y grows upwards: the first source rows are the top of the quad.
        const float qTop = quad.maxY() - offY * sy;
        auto drawPiece = [&](float srcX, float pieceW, float offX) {
            Rect src{srcX, srcY, pieceW, pieceH};
            Rect q{quad.minX() + offX * sx, qTop - pieceH * sy, pieceW * sx, pieceH * sy};
            const SpriteDraw piece{d.tex, src, false, q, d.world, d.color, d.flipX, d.flipY};
            into.carryOut(planDraw(piece, Reach::Frame), piece);
        };
        if (plan.wrapX)
            forEachWrappedPiece(srcPx.minX(), srcPx.size.width, texW, drawPiece);
        else
            drawPiece(srcPx.minX(), srcPx.size.width, 0);
    };
    if (plan.wrapY)
        forEachWrappedPiece(srcPx.minY(), srcPx.size.height, texH, drawRow);
    else
        drawRow(srcPx.minY(), srcPx.size.height, 0);
}

void Renderer::buildMesh(const SpriteDraw& sprite, std::vector<SDL_Vertex>& v, std::vector<int>& indices) const {
    Texture* tex = sprite.tex;
    const Rect& srcPx = sprite.srcPx;
    const Rect& quad = sprite.quad;
    const Color4B color = sprite.color;
    const Affine m = view_ * sprite.world;
    const float texW = float(tex->getPixelsWide()), texH = float(tex->getPixelsHigh());
    // Corners in quad space: bottom-left, bottom-right, top-right, top-left.
    const Vec2 corners[4] = {
        {quad.minX(), quad.minY()}, {quad.maxX(), quad.minY()}, {quad.maxX(), quad.maxY()}, {quad.minX(), quad.maxY()}};
    float u0 = srcPx.minX() / texW, u1 = srcPx.maxX() / texW;
    float v0 = srcPx.minY() / texH, v1 = srcPx.maxY() / texH;
    if (sprite.flipX) std::swap(u0, u1);
    if (sprite.flipY) std::swap(v0, v1);
    Vec2 uv[4];
    if (!sprite.srcRotated) {
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u1, v0};
        uv[3] = {u0, v0};
    } else {
        // Stored turned 90° clockwise: the frame's top edge runs down the right side of the region.
        uv[0] = {u0, v0};
        uv[1] = {u0, v1};
        uv[2] = {u1, v1};
        uv[3] = {u1, v0};
    }
    // SDL's software rasteriser samples the wrong texels (and can read past the texture) for
    // triangles many hundred pixels across on a large sheet: its fixed-point texture
    // interpolation overflows. A grid of cells no larger than kMaxGeometryCellPx keeps every
    // triangle small; the cells share their vertices, so no seam shows.
    const Vec2 p0 = m.apply(corners[0]), p1 = m.apply(corners[1]), p3 = m.apply(corners[3]);
    const auto cellsFor = [](Vec2 a, Vec2 b) {
        const float length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        return std::clamp(int(std::ceil(length / kMaxGeometryCellPx)), 1, kMaxGeometryCells);
    };
    const int cols = cellsFor(p0, p1), rows = cellsFor(p0, p3);
    v.clear();
    indices.clear();
    v.reserve(size_t(rows + 1) * size_t(cols + 1));
    indices.reserve(size_t(rows) * size_t(cols) * 6);
    for (int r = 0; r <= rows; ++r) {
        const float fy = float(r) / float(rows);
        for (int c = 0; c <= cols; ++c) {
            const float fx = float(c) / float(cols);
            const Vec2 p = m.apply({quad.minX() + fx * quad.size.width, quad.minY() + fy * quad.size.height});
            // Bilinear over the corner coordinates: exact, since they form a parallelogram.
            const Vec2 bottom = uv[0] + (uv[1] - uv[0]) * fx, top = uv[3] + (uv[2] - uv[3]) * fx;
            const Vec2 t = bottom + (top - bottom) * fy;
            v.push_back({{p.x, p.y}, sdlColor(color), {t.x, t.y}});
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
            indices.insert(indices.end(), {a, b, e, a, e, d});
        }
}

void Renderer::fillRect(const Rect& quad, const Affine& world, Color4B color) {
    if (copiesOnly_) return;
    order(Order::Now);
    const Affine m = view_ * world;
    const Rect box = m.applyRect(quad);
    if (color.a == 0 || culled(box)) return;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    if (m.isAxisAligned()) {
        SDL_FRect r{box.minX(), box.minY(), box.size.width, box.size.height};
        SDL_RenderFillRectF(sdl_, &r);
        ++stats_.copies;
        return;
    }
    const Vec2 corners[4] = {
        {quad.minX(), quad.minY()}, {quad.maxX(), quad.minY()}, {quad.maxX(), quad.maxY()}, {quad.minX(), quad.maxY()}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.apply(corners[i]);
        v[i].position = {p.x, p.y};
        v[i].color = sdlColor(color);
        v[i].tex_coord = {0, 0};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, nullptr, v, 4, indices, 6);
    ++stats_.geometry;
}

void Renderer::fillFrame(Color4B color) {
    if (color.a == 0 || copiesOnly_) return;
    SDL_Surface* frame = order(Order::Now);
    // A fade: SDL blends a filled rectangle pixel by pixel, but an opaque layer of the colour
    // through its per-surface alpha path, at a third of the cost. Into the frame surface the
    // renderer blends the colour itself with that copy's arithmetic, in a third of its time
    // again, and holds no frame-sized layer.
    if (cacheEnabled_ && color.a < 255 && fadeFrameSurface(frame, color)) return;
    if (cacheEnabled_ && color.a < 255 && fadeLayerOf(color)) {
        SDL_SetTextureAlphaMod(fadeLayer_, color.a);
        SDL_SetTextureBlendMode(fadeLayer_, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(sdl_, fadeLayer_, nullptr, nullptr);
        fadeLayerFrame_ = frameNumber_;
        return;
    }
    // Opaque, blending gives the colour itself, which SDL fills at the speed of a memory fill
    // instead of blending each pixel (4 ms a 1080 × 1920 frame at a fade's half time).
    SDL_SetRenderDrawBlendMode(sdl_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(sdl_, nullptr);
}

void Renderer::drawLines(const std::vector<Vec2>& worldPoints, bool closed, Color4B color) {
    if (worldPoints.size() < 2 || copiesOnly_) return;
    order(Order::Now);
    std::vector<SDL_FPoint> pts;
    pts.reserve(worldPoints.size() + 1);
    for (Vec2 p : worldPoints) {
        Vec2 q = view_.apply(p);
        pts.push_back({q.x, q.y});
    }
    if (closed) pts.push_back(pts.front());
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderDrawLinesF(sdl_, pts.data(), int(pts.size()));
}

void Renderer::drawGeometry(Texture* tex, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                            bool additive) {
    if (vertexCount <= 0 || copiesOnly_) return;
    SDL_Surface* frame = order(Order::Now);
    std::vector<SDL_Vertex> v;
    v.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        Vec2 p = view_.apply(vertices[i].position);
        v[size_t(i)].position = {p.x, p.y};
        v[size_t(i)].color = sdlColor(vertices[i].color);
        v[size_t(i)].tex_coord = {vertices[i].uv.x, vertices[i].uv.y};
    }
    SDL_Texture* t = tex ? tex->sdl() : nullptr;
    // SDL's software triangles cost two 64-bit divisions a pixel; drawn here, to the same pixels,
    // a row's texels are stepped instead.
    if (t && frame && triangles::drawGeometry(sdl_, frame, t, v.data(), vertexCount, indices, indexCount, additive)) {
        ++stats_.geometry;
        return;
    }
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(sdl_, t, v.data(), vertexCount, indices, indexCount);
    if (t && additive) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++stats_.geometry;
}

}  // namespace eng
