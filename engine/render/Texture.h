#pragma once
// An image uploaded to the renderer, with its size in pixels, the path it was loaded from
// and its sampling parameters (linear or nearest filtering, repeat along either axis).

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <string>

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class Texture : public Ref {
public:
    /// Uploads surface (not freed) into a texture of renderer; null on failure.
    static Texture* createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path);
    ~Texture() override;

    SDL_Texture* sdl() const { return texture_; }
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
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string path_;
    uint64_t serial_ = 0;
    bool hasAlpha_ = true;
    bool linear_ = true, repeatX_ = false, repeatY_ = false;
};

} // namespace eng
