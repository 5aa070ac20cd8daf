#include "render/Texture.h"

#include "director/Director.h"

#include <SDL.h>

namespace eng {

Texture* Texture::createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path) {
    if (!renderer || !surface) return nullptr;
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(renderer, surface);
    if (!sdl) return nullptr;
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* t = new Texture();
    t->texture_ = sdl;
    t->width_ = surface->w;
    t->height_ = surface->h;
    t->path_ = path;
    t->autorelease();
    return t;
}

Texture::~Texture() {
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
