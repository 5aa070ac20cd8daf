#include "render/SurfaceExecutor.h"

#include <SDL.h>

namespace eng {

void SurfaceExecutor::putCopy(const DrawPlan& plan, Renderer::ScaledCopy& copy, const SDL_Rect& part, int x, int y,
                              Color4B color, bool alpha) {
    switch (plan.put) {
        case DrawPlan::Put::Rows:
            // A copy whose pixels could not be read back has only its texture, for SDL.
            if (!copy.pixels) break;
            r_.order(Renderer::Order::Later);
            r_.blendCopyInto(r_.frameSurface_, copy, part, x, y, color, alpha);
            return;
        case DrawPlan::Put::SdlOpaque:
            if (!copy.texture) break;
            r_.order(Renderer::Order::Later);
            r_.queueOpaqueCopy(copy.texture, part, x, y, color);
            ++r_.stats_.opaqueRuns;
            return;
        case DrawPlan::Put::SdlRuns:
            break;
    }
    SdlExecutor::putCopy(plan, copy, part, x, y, color, alpha);
}

void SurfaceExecutor::sdlCopy(const DrawPlan& plan, const SpriteDraw& d) {
    const SDL_Rect src{plan.src.x, plan.src.y, plan.src.w, plan.src.h};
    const SDL_FRect dst{plan.dst.x, plan.dst.y, plan.dst.w, plan.dst.h};
    r_.order(Renderer::Order::Later);
    r_.queueSdlCopy(d.tex, src, dst, plan.flip, d.color, plan.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    ++r_.stats_.copies;
}

void SurfaceExecutor::mesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    // Put off like the copies, so that what waits below a turned ball is not drawn at once
    // where a panel drawn later covers it.
    r_.order(Renderer::Order::Later);
    r_.queueMesh(tex, vertices, indices);
}

}  // namespace eng
