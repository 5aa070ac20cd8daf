#pragma once
// Draws into an SDL_Renderer through the view transform (world points → frame pixels).
// Axis-aligned sprites take SDL's fast copy path; rotated or skewed ones are drawn as two
// triangles with SDL_RenderGeometry. Anything whose box lies outside the frame is skipped.

#include "base/Types.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;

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
    };

    /// Draws into sdl (not owned).
    explicit Renderer(SDL_Renderer* sdl);
    SDL_Renderer* sdl() const { return sdl_; }

    /// World points → frame pixels, and the frame size in pixels.
    void setView(const Affine& worldToPixels, Size framePixels);
    const Affine& getView() const { return view_; }
    Size getFrameSize() const { return frame_; }

    /// Clears the whole frame and resets the statistics (and the clip rectangle).
    void beginFrame(Color4B clear);
    /// Draws only inside pixelRect (frame pixels from the top-left) until the next beginFrame.
    void setClipRect(const Rect& pixelRect);
    const Stats& stats() const { return stats_; }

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
    bool culled(const Rect& pixelBox);

    /// Turned sprites are drawn as a grid of cells at most this large, pixels (see drawTexture).
    static constexpr float kMaxGeometryCellPx = 256.0f;
    /// A bound on the grid per axis, for sprites scaled far past the frame.
    static constexpr int kMaxGeometryCells = 64;

    SDL_Renderer* sdl_;
    Affine view_;
    Size frame_;
    Stats stats_;
};

} // namespace eng
