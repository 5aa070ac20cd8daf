#pragma once
// An image uploaded to the renderer, with its size in pixels, the path it was loaded from
// and its sampling parameters (linear or nearest filtering, repeat along either axis).

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class ImageDecoder;
class Renderer;

/// What textures read from the view they are drawn in, at the time they need it: the renderer
/// that makes a waiting image's SDL texture, and the pixels of the art per point. Shared by the
/// textures of one cache, whose owner keeps it up to date.
struct TextureView {
    Renderer* renderer = nullptr;
    float contentScale = 1.0f;
};

class Texture : public Ref {
public:
    /// Uploads surface (not freed) into a texture of renderer; null on failure.
    static Texture* createFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& path);
    /// A width × height texture whose ARGB pixels fill writes in place (pixels, pitch in bytes),
    /// on the software renderer only; null elsewhere, or when fill returns false.
    static Texture* createFilled(SDL_Renderer* renderer, int width, int height, bool hasAlpha,
                                 const std::function<bool(void* pixels, int pitch)>& fill, const std::string& path);
    /// Whether renderer writes textures in place (the software renderer): createFilled works and
    /// a createWaiting texture is decoded there only.
    static bool fillsInPlace(SDL_Renderer* renderer);
    /// How a waiting image is decoded: a plain 8-bit RGB or RGBA PNG by libpng straight into
    /// its texture, a JPEG by SDL_image into a surface first.
    enum class Coding { PlainPng, Jpeg };
    /// The texture of file (taken, left empty), an image of width × height (hasAlpha as its
    /// decoder will give it) whose pixels are decoded later: on an image decoder once
    /// startDecoding is called, or at once when first used. Null (file kept) on bad sizes.
    static Texture* createWaiting(std::vector<uint8_t>& file, int width, int height, bool hasAlpha, Coding coding,
                                  const std::string& path);
    ~Texture() override;

    /// The SDL texture, decoding the image first if it waits; null when it cannot be decoded.
    SDL_Texture* sdl() const { return stage_ == Stage::Ready ? texture_ : decode(); }
    /// Whether the image still waits to be decoded, or is being decoded.
    bool isPending() const { return stage_ != Stage::Ready; }
    /// Decodes the image now, waiting for or taking over its decoder's work (one warning naming
    /// the path when it cannot be decoded).
    SDL_Texture* decode() const;
    /// Hands a waiting image to decoder: first the fresh memory of a large one is touched there.
    void startDecoding(ImageDecoder& decoder);
    /// Whether the image's texture can be created now without first touching fresh memory.
    bool isReadyToCreate() const;
    /// Creates the texture of an image whose memory is ready and hands its decoding to decoder.
    void createAndDecode(ImageDecoder& decoder);
    /// Takes the texture over once decoder has decoded it; whether the image is decoded.
    bool completeIfDecoded();
    /// A number no other texture of the process has had: caches key on it, never on the address.
    uint64_t getSerial() const { return serial_; }
    /// Whether the image has an alpha channel; an opaque one is copied without blending.
    bool hasAlpha() const { return hasAlpha_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in points: pixels divided by the view's content scale factor (1 without a view).
    Size getContentSize() const;
    /// The view this texture is measured and made in (textures of a cache get the cache's).
    void setView(std::shared_ptr<const TextureView> view) { view_ = std::move(view); }
    const std::string& getPath() const { return path_; }

    /// Sampling: linear filtering, and whether the image repeats along x and y.
    void setTexParameters(bool linear, bool repeatX, bool repeatY);
    bool isLinear() const { return linear_; }
    bool repeatsX() const { return repeatX_; }
    bool repeatsY() const { return repeatY_; }

private:
    Texture() = default;
    static Texture* wrap(SDL_Texture* sdl, int width, int height, bool hasAlpha, const std::string& path);
    struct Decoding;
    // Waiting: the file is held. Touching: handed to a decoder, the memory for its pixels being
    // touched there (or, small, needing none). Decoding: its texture made, its pixels being
    // decoded into it. Ready: decoded, or failed with a null texture.
    enum class Stage { Waiting, Touching, Decoding, Ready };
    bool createTexture() const;
    void finishDecoding() const;
    mutable Stage stage_ = Stage::Ready;
    mutable SDL_Texture* texture_ = nullptr;
    mutable std::unique_ptr<Decoding> decoding_;  // what a pending image's decoding holds
    int width_ = 0, height_ = 0;
    std::string path_;
    std::shared_ptr<const TextureView> view_;
    uint64_t serial_ = 0;
    bool hasAlpha_ = true;
    bool linear_ = true, repeatX_ = false, repeatY_ = false;
};

}  // namespace eng
