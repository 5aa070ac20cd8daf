#pragma once
// Carries a sprite's plan out into the frame surface of SDL's software renderer (the headless
// host, the desktop without a GPU): copies kept as pixels blended by the renderer itself, and
// SDL's copies and meshes, all put off in the frame queue until the frame ends; only what SDL
// alone draws (a quarter turn, a faded texture copy) is drawn at once, by SDL's executor.

#include "render/SdlExecutor.h"

namespace eng {

class SurfaceExecutor final : public SdlExecutor {
public:
    using SdlExecutor::SdlExecutor;

protected:
    void putCopy(const DrawPlan& plan, Renderer::ScaledCopy& copy, const SDL_Rect& part, int x, int y, Color4B color,
                 bool alpha) override;
    void sdlCopy(const DrawPlan& plan, const SpriteDraw& d) override;
    void mesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) override;
};

}  // namespace eng
