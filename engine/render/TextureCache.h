#pragma once
// Textures by asset path: loading one path twice gives the same texture. The cache keeps
// a reference to every texture it holds; removing drops it (sprites using it keep theirs).

#include "render/ImageDecoder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

/// Decodes an image file's bytes after checking its header; null (and one warning naming
/// path) when refused or undecodable; a truncated file decodes with one warning.
SDL_Surface* loadImage(const std::string& path, const uint8_t* data, size_t size);
/// loadImage on the file at file (path names it in warnings).
SDL_Surface* loadImageFile(const std::string& path, const std::string& file);

class AssetLocator;
class Renderer;
class Texture;
struct TextureCacheAccess;
struct TextureView;

class TextureCache {
public:
    /// Blocks from this size on are mapped apart by the allocator, so freed images leave memory, bytes.
    static constexpr size_t kMapBlocksFromBytes = size_t(128) << 10;
    /// Textures created for the decoder in one frame, bytes of pixels: SDL clears each in one go,
    /// about 0.5 ms for a 1656 × 2208 background on memory touched ahead.
    static constexpr size_t kCreatedBytesPerFrame = size_t(16) << 20;

    TextureCache(AssetLocator& assets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Where images are uploaded (not owned; null: none is loaded); its textures make their
    /// SDL textures there too, so the owner sets it before the first image and clears it first.
    void setRenderer(Renderer* renderer);
    /// Pixels of the art per point: its textures measure their size in points by it.
    void setContentScaleFactor(float k);
    /// The view this cache's textures read; a texture made elsewhere may share it (setView).
    const std::shared_ptr<const TextureView>& view() const { return sharedView_; }

    /// The texture of an asset path, loaded on first use; null (and one warning) when the
    /// file is missing or cannot be decoded, or no renderer is set yet.
    Texture* addImage(const std::string& path);
    /// The cached texture of path, or null without loading.
    Texture* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    /// Drops every texture that nothing but the cache references; with freeLater their memory,
    /// and their stretched copies', is given back in the host's idle time (useIdleTime) or
    /// before the next frame draws (freeHeldMemory), instead of now.
    void removeUnusedTextures(bool freeLater = false);
    /// Hands the images loaded since the last call, still waiting, to the image decoder; the
    /// director calls it at the end of each frame, and while a screen fades out only once that
    /// screen has gone (unless both screens' art is small).
    void startDecoding();
    /// Moves the decoder's images on, at the end of each frame: creates the textures of those
    /// whose memory is ready (a few megabytes a frame) and takes over those decoded.
    void advanceDecoding();
    /// Whether images loaded since the last startDecoding wait for it.
    bool hasPending() const { return !pending_.empty(); }
    /// Whether images handed to the decoder are not decoded yet.
    bool isDecoding() const { return !decoding_.empty(); }
    /// Bytes of pixels the images waiting or being decoded will hold (4 per pixel).
    size_t pendingPixelBytes() const;
    /// Waits until the decoder's thread has nothing to do, or until deadline: a host gives it the
    /// rest of a frame this way. Whether it has nothing left.
    bool waitForDecoder(std::chrono::steady_clock::time_point deadline) const;
    /// The host's time between frames, until deadline: gives back the memory of textures dropped
    /// with freeLater, then waits for the decoder. Whether nothing is left to do.
    bool useIdleTime(std::chrono::steady_clock::time_point deadline);
    /// Gives back now what memory of textures dropped with freeLater the host's idle time has
    /// not: before a frame draws, so the next screen's art and copies are not made beside it.
    void freeHeldMemory();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    /// Bytes of pixels the decoded cached textures hold (4 per pixel), the memory figure of the art on hand.
    size_t pixelBytes() const;
    /// The paths of the cached textures, in order.
    std::vector<std::string> paths() const;

private:
    AssetLocator& assets_;
    // Textures may outlive the cache (a node still holds one): they keep the view, which the
    // cache's end leaves without a renderer.
    std::shared_ptr<TextureView> view_;
    std::shared_ptr<const TextureView> sharedView_;
    std::map<std::string, Texture*> textures_;
    std::vector<std::string> pending_;   // paths of images loaded but perhaps not decoded yet
    std::vector<std::string> decoding_;  // paths of images handed to the decoder, perhaps not decoded yet
    std::vector<void*> heldFrees_;       // memory of dropped textures not given back yet
    // Its thread runs until the cache has let go of its textures (each cancels its own job).
    ImageDecoder decoder_;
};

}  // namespace eng
