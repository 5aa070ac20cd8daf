#include "render/Texture.h"

#include "director/Director.h"
#include "render/Renderer.h"

#include <SDL.h>

namespace eng {

namespace {
uint64_t sNextSerial = 1;

// On the software renderer a texture is a surface the renderer keeps: the image is converted
// straight into it instead of into a converted copy that SDL would copy once more, which held
// a third picture-sized block while a big sheet loaded. Null where this does not apply (a GPU
// renderer, which would keep a streaming texture's pixels twice; palettes and colour keys,
// whose conversion SDL_ConvertSurfaceFormat does its own way).
SDL_Texture* convertIntoTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
    if (surface->format->palette || SDL_HasColorKey(surface) || SDL_MUSTLOCK(surface)) return nullptr;
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (!sdl) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(sdl);
        return nullptr;
    }
    const int converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                            surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    SDL_UnlockTexture(sdl);
    if (converted != 0) {
        SDL_DestroyTexture(sdl);
        return nullptr;
    }
    return sdl;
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
