#pragma once
// Draws into an SDL_Renderer through the view transform (world points → frame pixels).
// Axis-aligned sprites take SDL's fast copy path; rotated or skewed ones are drawn as two
// triangles with SDL_RenderGeometry. Anything whose box lies outside the frame is skipped.
// On the software renderer a sprite drawn at the same size two frames running is stretched
// once into a cached copy of its on-screen size, which later frames copy without stretching.

#include "base/Types.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Texture;

class Renderer {
public:
    // A vertex in world points, with its colour and texture coordinates (0..1).
    struct Vertex {
        Vec2 position;
        Color4B color;
        Vec2 uv;
    };
    struct Stats {
        uint32_t copies = 0;      // fast-path copies
        uint32_t geometry = 0;    // triangle draws
        uint32_t culled = 0;      // skipped, outside the frame
        uint32_t cachedCopies = 0;  // copies served from an already stretched copy
    };
    /// Pixels the stretched copies may hold at once, bytes; the least recently drawn go first.
    static constexpr size_t kScaledCacheBytes = size_t(96) << 20;
    /// A copy larger than this on either side (a sprite blown up far past the frame) is not cached, pixels.
    static constexpr int kMaxScaledSidePx = 4096;

    /// Draws into sdl (not owned).
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    SDL_Renderer* sdl() const { return sdl_; }

    /// World points → frame pixels, and the frame size in pixels.
    void setView(const Affine& worldToPixels, Size framePixels);
    const Affine& getView() const { return view_; }
    Size getFrameSize() const { return frame_; }

    /// Clears the whole frame and resets the statistics (and the clip rectangle).
    void beginFrame(Color4B clear);
    /// Draws only inside r (frame pixels from the top-left) until the next beginFrame.
    void setClipRect(const Rect& r);
    const Stats& stats() const { return stats_; }
    /// Whether stretched copies are cached (on by default on the software renderer, where stretching costs most).
    void setScaledCopyCache(bool on);
    bool isScaledCopyCache() const { return cacheEnabled_; }
    /// Bytes of pixels the cache holds now.
    size_t scaledCacheBytes() const { return cacheBytes_; }
    /// Drops the stretched copies of the texture with serial from every live renderer (it is being destroyed).
    static void textureDestroyed(uint64_t serial);

    /// Draws the pixel rectangle srcPx of tex (stored rotated 90° clockwise in the image when
    /// srcRotated) onto quad (node points) placed by world, tinted by color.
    void drawTexture(Texture* tex, const Rect& srcPx, bool srcRotated, const Rect& quad, const Affine& world,
                     Color4B color, bool flipX = false, bool flipY = false);
    /// Fills a rectangle of node points placed by world.
    void fillRect(const Rect& quad, const Affine& world, Color4B color);
    /// Fills the whole frame (fades).
    void fillFrame(Color4B color);
    /// Draws a line strip through world points (debug outlines).
    void drawLines(const std::vector<Vec2>& worldPoints, bool closed, Color4B color);
    /// Draws triangles of world-space vertices with tex (null: untextured); particles use it.
    void drawGeometry(Texture* tex, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                      bool additive = false);

private:
    // One stretched copy: the source texture (by serial), its region, the size on screen and the flips.
    struct ScaledKey {
        uint64_t serial;
        int srcX, srcY, srcW, srcH, dstW, dstH, flip;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledCopy {
        SDL_Texture* texture = nullptr;  // null until the same copy is asked for a second frame
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };

    bool culled(const Rect& pixelBox);
    /// The stretched copy of key, made now if it was also drawn last frame; null to draw directly.
    SDL_Texture* scaledCopy(Texture* tex, const ScaledKey& key);
    void evictScaledCopies(size_t needed);
    void clearScaledCopies();
    void dropScaledCopiesOf(uint64_t serial);

    /// Turned sprites are drawn as a grid of cells at most this large, pixels (see drawTexture).
    static constexpr float kMaxGeometryCellPx = 256.0f;
    /// A bound on the grid per axis, for sprites scaled far past the frame.
    static constexpr int kMaxGeometryCells = 64;

    SDL_Renderer* sdl_;
    Affine view_;
    Size frame_;
    Stats stats_;
    bool cacheEnabled_ = false;
    uint64_t frameNumber_ = 0;
    size_t cacheBytes_ = 0;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> cache_;
};

} // namespace eng
