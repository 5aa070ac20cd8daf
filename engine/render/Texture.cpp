#include "render/Texture.h"

#include "director/Director.h"
#include "render/Renderer.h"

#include "base/EventLog.h"

#include <SDL.h>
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

Texture* Texture::createFromPng(std::vector<uint8_t>& png, int width, int height, bool hasAlpha,
                                const std::string& path) {
    if (png.empty() || width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture();
    t->serial_ = sNextSerial++;
    t->hasAlpha_ = hasAlpha;
    t->png_.swap(png);
    t->width_ = width;
    t->height_ = height;
    t->path_ = path;
    t->autorelease();
    return t;
}

SDL_Texture* Texture::decode() const {
    if (texture_ || png_.empty()) return texture_;
    const std::vector<uint8_t> png = std::move(png_);
    png_.clear();
    Renderer* renderer = Director::hasInstance() ? Director::getInstance()->getRenderer() : nullptr;
    if (!renderer || !fillsInPlace(renderer->sdl())) {
        logWarning("image %s not decoded: no software renderer", path_.c_str());
        return nullptr;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    SDL_Texture* sdl = nullptr;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) && int(image.width) == width_ &&
        int(image.height) == height_) {
        // ARGB8888 is one 32-bit word a pixel: blue, green, red, alpha in memory on a little-endian machine.
        image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
        sdl = filledTexture(renderer->sdl(), width_, height_, [&image](void* pixels, int pitch) {
            return png_image_finish_read(&image, nullptr, pixels, png_int_32(pitch), nullptr) != 0;
        });
    }
    if (!sdl) {
        logWarning("image %s cannot be decoded: %s", path_.c_str(), image.message[0] ? image.message : SDL_GetError());
        png_image_free(&image);
        return nullptr;
    }
    png_image_free(&image);
    SDL_SetTextureBlendMode(sdl, hasAlpha_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdl, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    texture_ = sdl;
    return texture_;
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
    Renderer::textureDestroyed(serial_);
    if (texture_) SDL_DestroyTexture(texture_);
}

Size Texture::getContentSize() const {
    float k = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    return {float(width_) / k, float(height_) / k};
}

void Texture::setTexParameters(bool linear, bool repeatX, bool repeatY) {
    linear_ = linear;
    repeatX_ = repeatX;
    repeatY_ = repeatY;
    if (texture_) SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

} // namespace eng
