/*
 * Carries out draw plans with SDL's own calls, counting the work in the renderer's statistics. A
 * plan is sent by its kind either to a cached stretched copy or to a direct draw from the source
 * texture, which is also the fallback when no copy can be had. Repeating images and piecewise
 * plans can go back through the renderer, which plans each piece and hands it to this executor
 * again. Before SDL draws, the renderer's order is told so, and what waits for the frame surface
 * lands underneath.
 */
#include "render/SdlExecutor.h"

#include "render/Texture.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

void SdlExecutor::carryOut(const DrawPlan& plan, const SpriteDraw& d) {
    using Kind = DrawPlan::Kind;
    Renderer::Stats& stats = r_.stats_;
    // Relies on the order of the enumerators: kinds from Copy upwards have the source texture
    // tinted here, before any branch draws from it.
    if (plan.kind >= Kind::Copy) Renderer::tintSource(d);
    switch (plan.kind) {
        case Kind::Skip:
            if (plan.culled) ++stats.culled;
            return;
        case Kind::Pieces:
            r_.drawPieces(plan, d, *this);
            return;
        case Kind::RepeatCopy: {
            Renderer::ScaledCopy* copy = copyOf(plan, d);
            if (!copy) {
                r_.drawPieces(plan, d, *this);
                return;
            }
            const int copyW = plan.key.dstW, copyH = plan.key.dstH;
            // Only the first row and column of tiles start inside the copy; later ones start at
            // its edge. With copyH 100, copyY 30 and 250 rows to fill, the strips are 70, 100 and
            // 80 high. copyX and copyY must lie inside the copy, or the loops would not advance.
            for (int y = plan.y0, cy = plan.copyY; y < plan.y1; cy = 0) {
                const int rows = std::min(plan.y1 - y, copyH - cy);
                for (int x = plan.x0, cx = plan.copyX; x < plan.x1; cx = 0) {
                    const int cols = std::min(plan.x1 - x, copyW - cx);
                    putCopy(plan, *copy, {cx, cy, cols, rows}, x, y, d.color, d.tex->hasAlpha());
                    x += cols;
                }
                y += rows;
            }
            // Counted once for the whole tiled image, however many tiles it took.
            ++stats.copies;
            ++stats.cachedCopies;
            return;
        }
        case Kind::Copy:
        case Kind::TurnedCopy:
            if (Renderer::ScaledCopy* copy = copyOf(plan, d)) {
                putCopy(plan, *copy, {0, 0, plan.key.dstW, plan.key.dstH}, plan.x, plan.y, d.color, d.tex->hasAlpha());
                ++(plan.kind == Kind::Copy ? stats.copies : stats.geometry);
                ++stats.cachedCopies;
            } else if (plan.kind == Kind::Copy) {
                sdlCopy(plan, d);
            } else {
                sdlTurn(plan, d);
            }
            return;
        case Kind::SdlCopy:
            sdlCopy(plan, d);
            return;
        case Kind::SdlTurn:
            sdlTurn(plan, d);
            return;
        case Kind::Mesh: {
            std::vector<SDL_Vertex> vertices;
            std::vector<int> indices;
            r_.buildMesh(d, vertices, indices);
            ++stats.geometry;
            mesh(d.tex, vertices, indices);
            return;
        }
    }
}

// Null sends the caller to its fallback. Reading back may replace the copy's texture with pixels,
// which is why putCopy asks for the texture again.
Renderer::ScaledCopy* SdlExecutor::copyOf(const DrawPlan& plan, const SpriteDraw& d) {
    Renderer::ScaledCopy* copy = r_.scaledCopy(d.tex, Renderer::keyOf(plan.key));
    if (copy && plan.readBack) r_.keepPixelsOf(*copy);
    return copy;
}

void SdlExecutor::putCopy(const DrawPlan&, Renderer::ScaledCopy& copy, const SDL_Rect& part, int x, int y,
                          Color4B color, bool alpha) {
    // A copy kept as pixels gets a texture for SDL to draw from.
    if (!r_.textureOf(copy)) return;
    r_.order(Renderer::Order::Now);
    SDL_Renderer* sdl = r_.sdl_;
    Renderer::Stats& stats = r_.stats_;
    // Faded, the opaque parts come from the copy without alpha, which SDL blends with one
    // alpha for the whole surface, several times faster than pixel by pixel.
    SDL_Texture* twin = color.a < 255 ? r_.opaqueTwinOf(copy) : nullptr;
    // SDL keeps these settings on the texture between draws, so each draw sets them anew.
    for (SDL_Texture* t : {copy.texture, twin}) {
        if (!t) continue;
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    const int frameW = int(r_.frame_.width), frameH = int(r_.frame_.height);
    // src is in the copy's pixels, and part's corner lands on (x, y): with part.x 10 and x 100, a
    // run at 25 goes to 115.
    auto put = [&](const SDL_Rect& src, bool opaque) {
        const SDL_Rect dst{x + src.x - part.x, y + src.y - part.y, src.w, src.h};
        if (dst.x >= frameW || dst.y >= frameH || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) return;
        // Only at full alpha may opaque pixels overwrite the frame. Blending is switched back on
        // because later runs of the same copy may need it.
        if (opaque && color.a == 255) {
            SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(sdl, copy.texture, &src, &dst);
            SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
            ++stats.opaqueRuns;
            return;
        }
        SDL_RenderCopy(sdl, opaque && twin ? twin : copy.texture, &src, &dst);
        ++stats.blendedRuns;
    };
    // Without runs the part is drawn in one go, as opaque when the image has no alpha.
    if (!copy.sorted) {
        put(part, !alpha);
        return;
    }
    // Transparent areas have no run and cost nothing. Runs are cut to part, since a tile at the
    // frame's edge may show only some of the copy.
    for (const Renderer::Run& r : copy.runs) {
        const SDL_Rect run{r.x, r.y, r.w, r.h};
        SDL_Rect inside;
        if (SDL_IntersectRect(&run, &part, &inside)) put(inside, r.opaque);
    }
}

void SdlExecutor::sdlCopy(const DrawPlan& plan, const SpriteDraw& d) {
    const SDL_Rect src{plan.src.x, plan.src.y, plan.src.w, plan.src.h};
    const SDL_FRect dst{plan.dst.x, plan.dst.y, plan.dst.w, plan.dst.h};
    r_.order(Renderer::Order::Now);
    SDL_Texture* t = d.tex->sdl();
    SDL_SetTextureBlendMode(t, plan.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (plan.flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(r_.sdl_, t, &src, &dst);
    else
        SDL_RenderCopyExF(r_.sdl_, t, &src, &dst, 0, nullptr, SDL_RendererFlip(plan.flip));
    ++r_.stats_.copies;
}

// With no centre given, SDL turns about the middle of dst, so dst is the box before turning: 40 ×
// 100 covers 100 × 40 on screen.
void SdlExecutor::sdlTurn(const DrawPlan& plan, const SpriteDraw& d) {
    const SDL_Rect src{plan.src.x, plan.src.y, plan.src.w, plan.src.h};
    const SDL_FRect dst{plan.dst.x, plan.dst.y, plan.dst.w, plan.dst.h};
    r_.order(Renderer::Order::Now);
    SDL_RenderCopyExF(r_.sdl_, d.tex->sdl(), &src, &dst, plan.clockwise ? 90.0 : -90.0, nullptr,
                      SDL_RendererFlip(plan.flip));
    ++r_.stats_.geometry;
}

void SdlExecutor::mesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    r_.order(Renderer::Order::Now);
    SDL_Texture* t = tex->sdl();
    // Clears any tint left on the texture, so the colour comes from the vertices alone.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    // The vertex colours carry the opacity, which only blending applies.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r_.sdl_, t, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

}  // namespace eng
