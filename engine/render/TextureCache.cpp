#include "render/TextureCache.h"

#include "assets/AssetLocator.h"
#include "base/EventLog.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

TextureCache::TextureCache(AssetLocator& assets) : assets_(assets) {}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) {
        logWarning("texture %s not loaded: no renderer yet", path.c_str());
        return nullptr;
    }
    const std::string file = assets_.resolve(path);
    if (file.empty()) {
        logWarning("image %s not found", path.c_str());
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        logWarning("image %s cannot be decoded: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture* texture = Texture::createFromSurface(renderer->sdl(), surface, path);
    SDL_FreeSurface(surface);
    if (!texture) {
        logWarning("image %s cannot be uploaded: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    texture->retain();
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [path, t] : all) t->release();
}

} // namespace eng
