#pragma once
// Carries a sprite's plan out by SDL's own calls, at once, through the SDL_Renderer: what an
// accelerated renderer draws with (the desktop with a GPU, the browser), and the software
// renderer where no frame surface is known. The frame surface's executor builds on it and
// puts off what it can.

#include "render/DrawExecutor.h"
#include "render/Renderer.h"

#include <vector>

namespace eng {

class SdlExecutor : public DrawExecutor {
public:
    explicit SdlExecutor(Renderer& renderer) : r_(renderer) {}
    void carryOut(const DrawPlan& plan, const SpriteDraw& d) override;

protected:
    /// Puts the part of the plan's copy at (x, y) of the frame, tinted by color: run by run
    /// where it is sorted, faded through its twin without alpha.
    virtual void putCopy(const DrawPlan& plan, Renderer::ScaledCopy& copy, const SDL_Rect& part, int x, int y,
                         Color4B color, bool alpha);
    /// SDL's copy of plan.src onto plan.dst.
    virtual void sdlCopy(const DrawPlan& plan, const SpriteDraw& d);
    /// A textured mesh blended with its vertex colours.
    virtual void mesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
    /// SDL's copy of plan.src onto plan.dst turned a quarter.
    void sdlTurn(const DrawPlan& plan, const SpriteDraw& d);

    Renderer& r_;

private:
    /// The plan's copy, its next band read back first where the plan says so; null when it cannot be had now.
    Renderer::ScaledCopy* copyOf(const DrawPlan& plan, const SpriteDraw& d);
};

}  // namespace eng
