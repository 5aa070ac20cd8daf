#include "render/Texture.h"

#include "render/ImageDecoder.h"
#include "render/PrefaultedBlock.h"
#include "render/Renderer.h"

#include "base/EventLog.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstring>

namespace eng {

namespace {
uint64_t sNextSerial = 1;

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// On the software renderer a texture is a surface the renderer keeps, which a streaming
// texture hands out to be written in place: no converted copy for SDL to copy once more. Not
// elsewhere: a GPU renderer keeps a streaming texture's pixels twice.
SDL_Texture* filledTexture(SDL_Renderer* renderer, int width, int height, const std::function<bool(void*, int)>& fill) {
    if (!isSoftware(renderer) || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sdl) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(sdl);
        return nullptr;
    }
    const bool filled = fill(pixels, pitch);
    SDL_UnlockTexture(sdl);
    if (!filled) {
        SDL_DestroyTexture(sdl);
        return nullptr;
    }
    return sdl;
}

// The surface converted straight into its texture; null for palettes and colour keys, whose
// conversion SDL_ConvertSurfaceFormat does its own way.
SDL_Texture* convertIntoTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface->format->palette || SDL_HasColorKey(surface) || SDL_MUSTLOCK(surface)) return nullptr;
    return filledTexture(renderer, surface->w, surface->h, [surface](void* pixels, int pitch) {
        return SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    });
}
}  // namespace

Texture* Texture::createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path) {
    if (!renderer || !surface) return nullptr;
    const bool alpha =
        SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette || SDL_HasColorKey(surface);
    // Uploaded in the frame's own layout (ARGB), so copies need no per-pixel conversion; an
    // opaque image (a JPEG background) is copied without blending, which is SDL's fast path.
    SDL_Texture* sdl = convertIntoTexture(renderer, surface);
    if (!sdl) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        sdl = SDL_CreateTextureFromSurface(renderer, converted ? converted : surface);
        if (converted) SDL_FreeSurface(converted);
    }
    return sdl ? wrap(sdl, surface->w, surface->h, alpha, path) : nullptr;
}

Texture* Texture::createFilled(SDL_Renderer* renderer, int width, int height, bool hasAlpha,
                               const std::function<bool(void* pixels, int pitch)>& fill, const std::string& path) {
    if (!renderer) return nullptr;
    SDL_Texture* sdl = filledTexture(renderer, width, height, fill);
    return sdl ? wrap(sdl, width, height, hasAlpha, path) : nullptr;
}

bool Texture::fillsInPlace(SDL_Renderer* renderer) {
    return renderer && isSoftware(renderer);
}

// What a pending image's decoding holds. The decoder's thread touches only this (and the
// pixels it points to) until its job is done; the main thread waits for the job first.
struct Texture::Decoding {
    std::vector<uint8_t> file;
    Coding coding = Coding::PlainPng;
    int width = 0, height = 0;
    bool hasAlpha = true;
    PrefaultedBlock block;     // the texture's memory, touched ahead on the decoder's thread
    ImageDecoder::JobRef job;  // the touching, then the decoding
    void* pixels = nullptr;    // the locked texture's pixels, ARGB8888
    int pitch = 0;
    bool decoded = false;
    std::string problem;  // why it was not, for the warning

    /// Decodes the file into the locked pixels; on any thread.
    void run();
};

namespace {
// Images from this size on have the memory of their texture touched on the decoder's thread
// before the main thread creates it: SDL clears a new texture in one go, which on fresh memory
// costs a page fault a page (8 ms for a 1656 × 2208 background), on touched memory a plain fill.
constexpr size_t kTouchAheadFromBytes = size_t(256) << 10;

// Decodes file into pixels; runs on any thread and logs nothing (SDL's error text is the
// thread's own).
bool decodeInto(Texture::Coding coding, const std::vector<uint8_t>& file, int width, int height, bool hasAlpha,
                void* pixels, int pitch, std::string& problem) {
    if (coding == Texture::Coding::PlainPng) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        bool ok = png_image_begin_read_from_memory(&image, file.data(), file.size()) && int(image.width) == width &&
                  int(image.height) == height;
        if (ok) {
            // ARGB8888 is one 32-bit word a pixel: blue, green, red, alpha in memory on a little-endian machine.
            image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
            ok = png_image_finish_read(&image, nullptr, pixels, png_int_32(pitch), nullptr) != 0;
        }
        if (!ok) problem = image.message[0] ? image.message : "its size is not its header's";
        png_image_free(&image);
        return ok;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
    SDL_Surface* surface = rw ? IMG_LoadJPG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface) {
        problem = IMG_GetError();
        return false;
    }
    bool ok = surface->w == width && surface->h == height && !surface->format->palette && !SDL_HasColorKey(surface) &&
              SDL_ISPIXELFORMAT_ALPHA(surface->format->format) == hasAlpha;
    if (ok)
        ok = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                               SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    if (!ok) problem = SDL_GetError()[0] ? SDL_GetError() : "its pixels are not its header's";
    SDL_FreeSurface(surface);
    return ok;
}
}  // namespace

void Texture::Decoding::run() {
    decoded = decodeInto(coding, file, width, height, hasAlpha, pixels, pitch, problem);
}

Texture* Texture::createWaiting(std::vector<uint8_t>& file, int width, int height, bool hasAlpha, Coding coding,
                                const std::string& path) {
    if (file.empty() || width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture();
    t->serial_ = sNextSerial++;
    t->hasAlpha_ = hasAlpha;
    t->width_ = width;
    t->height_ = height;
    t->path_ = path;
    t->decoding_ = std::make_unique<Decoding>();
    Decoding& d = *t->decoding_;
    d.file.swap(file);
    d.coding = coding;
    d.width = width;
    d.height = height;
    d.hasAlpha = hasAlpha;
    t->stage_ = Stage::Waiting;
    t->autorelease();
    return t;
}

void Texture::startDecoding(ImageDecoder& decoder) {
    if (stage_ != Stage::Waiting) return;
    stage_ = Stage::Touching;
    const size_t bytes = size_t(width_) * size_t(height_) * 4;
    // Taken here, where SDL's allocation is installed; only its touching moves to the thread.
    if (bytes < kTouchAheadFromBytes || !decoding_->block.reserve(bytes)) return;
    Decoding* d = decoding_.get();
    d->job = decoder.submit([d] { d->block.touch(d->block.untouched()); });
}

bool Texture::isReadyToCreate() const {
    return stage_ == Stage::Touching && (!decoding_->job || decoding_->job->isDone());
}

void Texture::createAndDecode(ImageDecoder& decoder) {
    if (!isReadyToCreate() || !createTexture()) return;
    Decoding* d = decoding_.get();
    d->job = decoder.submit([d] { d->run(); });
}

bool Texture::completeIfDecoded() {
    if (stage_ == Stage::Decoding && decoding_->job && decoding_->job->isDone()) finishDecoding();
    return stage_ == Stage::Ready;
}

SDL_Texture* Texture::decode() const {
    if (stage_ == Stage::Ready) return texture_;
    Decoding& d = *decoding_;
    if (stage_ != Stage::Decoding) {
        // createTexture waits for the touching of its memory, if it was handed out.
        stage_ = Stage::Touching;
        if (!createTexture()) return nullptr;
        d.run();
    } else if (d.job) {
        d.job->finish();
    }
    finishDecoding();
    return texture_;
}

bool Texture::createTexture() const {
    Decoding& d = *decoding_;
    if (d.job) d.job->finish();
    d.job = nullptr;
    Renderer* renderer = view_ ? view_->renderer : nullptr;
    SDL_Texture* sdl = nullptr;
    if (renderer && fillsInPlace(renderer->sdl())) {
        auto create = [&] {
            return SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_,
                                     height_);
        };
        sdl = d.block.isTouched() ? d.block.handOverDuring(create) : create();
        d.block.release();
        if (sdl && SDL_LockTexture(sdl, nullptr, &d.pixels, &d.pitch) != 0) {
            SDL_DestroyTexture(sdl);
            sdl = nullptr;
        }
        if (!sdl) logWarning("image %s cannot be uploaded: %s", path_.c_str(), SDL_GetError());
    } else {
        logWarning("image %s not decoded: no software renderer", path_.c_str());
    }
    if (!sdl) {
        decoding_.reset();
        stage_ = Stage::Ready;
        return false;
    }
    texture_ = sdl;
    stage_ = Stage::Decoding;
    return true;
}

void Texture::finishDecoding() const {
    Decoding& d = *decoding_;
    SDL_UnlockTexture(texture_);
    if (d.decoded) {
        SDL_SetTextureBlendMode(texture_, hasAlpha_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
        logWarning("image %s cannot be decoded: %s", path_.c_str(), d.problem.c_str());
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    decoding_.reset();
    stage_ = Stage::Ready;
}

Texture* Texture::wrap(SDL_Texture* sdl, int width, int height, bool hasAlpha, const std::string& path) {
    SDL_SetTextureBlendMode(sdl, hasAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* t = new Texture();
    t->serial_ = sNextSerial++;
    t->hasAlpha_ = hasAlpha;
    t->texture_ = sdl;
    t->width_ = width;
    t->height_ = height;
    t->path_ = path;
    t->autorelease();
    return t;
}

Texture::~Texture() {
    // The decoder's thread may be writing into the texture's pixels or its touched memory.
    if (decoding_ && decoding_->job) decoding_->job->cancel();
    Renderer::textureDestroyed(serial_);
    if (texture_) SDL_DestroyTexture(texture_);
}

Size Texture::getContentSize() const {
    const float k = view_ ? view_->contentScale : 1.0f;
    return {float(width_) / k, float(height_) / k};
}

void Texture::setTexParameters(bool linear, bool repeatX, bool repeatY) {
    linear_ = linear;
    repeatX_ = repeatX;
    repeatY_ = repeatY;
    if (texture_) SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

}  // namespace eng
