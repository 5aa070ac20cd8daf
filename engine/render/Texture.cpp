#include "render/Texture.h"

#include "director/Director.h"
#include "render/Renderer.h"

#include <SDL.h>

namespace eng {

namespace {
uint64_t sNextSerial = 1;
}  // namespace

Texture* Texture::createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path) {
    if (!renderer || !surface) return nullptr;
    const bool alpha =
        SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette || SDL_HasColorKey(surface);
    // Uploaded in the frame's own layout (ARGB), so copies need no per-pixel conversion; an
    // opaque image (a JPEG background) is copied without blending, which is SDL's fast path.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(renderer, converted ? converted : surface);
    if (converted) SDL_FreeSurface(converted);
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
