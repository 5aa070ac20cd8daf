#pragma once
// An image uploaded to the renderer, with its size in pixels, the path it was loaded from
// and its sampling parameters (linear or nearest filtering, repeat along either axis).

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class Texture : public Ref {
public:
    /// Uploads surface (not freed) into a texture of renderer; null on failure.
    static Texture* createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path);
    /// A width × height texture whose ARGB pixels fill writes in place (pixels, pitch in bytes),
    /// on the software renderer only; null elsewhere, or when fill returns false.
    static Texture* createFilled(SDL_Renderer* renderer, int width, int height, bool hasAlpha,
                                 const std::function<bool(void* pixels, int pitch)>& fill, const std::string& path);
    /// Whether renderer writes textures in place (the software renderer): createFilled works and
    /// a createFromPng texture is decoded there only.
    static bool fillsInPlace(SDL_Renderer* renderer);
    /// The texture of png (taken, left empty), an 8-bit RGB (hasAlpha false) or RGBA image of
    /// width × height whose pixels are decoded by decode() or on first use; null (png kept) on bad sizes.
    static Texture* createFromPng(std::vector<uint8_t>& png, int width, int height, bool hasAlpha,
                                  const std::string& path);
    ~Texture() override;

    /// The SDL texture, decoding the image first if it waits; null when it cannot be decoded.
    SDL_Texture* sdl() const { return texture_ || png_.empty() ? texture_ : decode(); }
    /// Whether the image still waits to be decoded.
    bool isPending() const { return !texture_ && !png_.empty(); }
    /// Decodes a waiting image now (one warning naming the path when it cannot be).
    SDL_Texture* decode() const;
    /// A number no other texture of the process has had: caches key on it, never on the address.
    uint64_t getSerial() const { return serial_; }
    /// Whether the image has an alpha channel; an opaque one is copied without blending.
    bool hasAlpha() const { return hasAlpha_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in points: pixels divided by the content scale factor.
    Size getContentSize() const;
    const std::string& getPath() const { return path_; }

    /// Sampling: linear filtering, and whether the image repeats along x and y.
    void setTexParameters(bool linear, bool repeatX, bool repeatY);
    bool isLinear() const { return linear_; }
    bool repeatsX() const { return repeatX_; }
    bool repeatsY() const { return repeatY_; }

private:
    Texture() = default;
    static Texture* wrap(SDL_Texture* sdl, int width, int height, bool hasAlpha, const std::string& path);
    mutable SDL_Texture* texture_ = nullptr;
    mutable std::vector<uint8_t> png_;  // the file of an image not decoded yet
    int width_ = 0, height_ = 0;
    std::string path_;
    uint64_t serial_ = 0;
    bool hasAlpha_ = true;
    bool linear_ = true, repeatX_ = false, repeatY_ = false;
};

} // namespace eng
