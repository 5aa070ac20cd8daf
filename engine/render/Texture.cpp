#include "render/Texture.h"

#include "director/Director.h"
#include "render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

namespace {
uint64_t sNextSerial = 1;
}  // namespace

namespace {
// Rows converted at a time on upload: a small buffer, used again for every band.
constexpr int kUploadBandRows = 32;

// The surface's pixels converted to ARGB band by band straight into a new texture, with no
// whole converted picture in between (a second picture's worth of memory, cleared, filled and
// copied once more); null when SDL cannot.
SDL_Texture* uploadInBands(SDL_Renderer* renderer, SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    std::vector<uint32_t> band(size_t(w) * size_t(std::min(h, kUploadBandRows)));
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    bool ok = !SDL_MUSTLOCK(surface) || locked;
    for (int y = 0; ok && y < h; y += kUploadBandRows) {
        const int rows = std::min(kUploadBandRows, h - y);
        const auto* from = static_cast<const uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch;
        const SDL_Rect to{0, y, w, rows};
        ok = SDL_ConvertPixels(w, rows, surface->format->format, from, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                               band.data(), w * 4) == 0 &&
             SDL_UpdateTexture(texture, &to, band.data(), w * 4) == 0;
    }
    if (locked) SDL_UnlockSurface(surface);
    if (!ok) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}
}  // namespace

Texture* Texture::createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path) {
    if (!renderer || !surface) return nullptr;
    const bool alpha =
        SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette || SDL_HasColorKey(surface);
    // Uploaded in the frame's own layout (ARGB), so copies need no per-pixel conversion; an
    // opaque image (a JPEG background) is copied without blending, which is SDL's fast path.
    // A palette or a colour key needs SDL's whole-surface conversion, which turns them into alpha.
    SDL_Texture* sdl = nullptr;
    if (!surface->format->palette && !SDL_HasColorKey(surface) && surface->w > 0 && surface->h > 0)
        sdl = uploadInBands(renderer, surface);
    if (!sdl) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        sdl = SDL_CreateTextureFromSurface(renderer, converted ? converted : surface);
        if (converted) SDL_FreeSurface(converted);
    }
    if (!sdl) return nullptr;
    SDL_SetTextureBlendMode(sdl, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* t = new Texture();
    t->serial_ = sNextSerial++;
    t->hasAlpha_ = alpha;
    t->texture_ = sdl;
    t->width_ = surface->w;
    t->height_ = surface->h;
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
