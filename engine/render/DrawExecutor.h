#pragma once
// Carries out a sprite's DrawPlan: one executor for each way a draw reaches the frame (the
// frame surface with the renderer's own blending, SDL's own calls, the copies made ahead).
// The renderer plans and picks the executor; every draw an executor makes keeps the frame's
// order through Renderer::order, the one place that order lives.

#include "render/DrawPlan.h"

namespace eng {

class DrawExecutor {
public:
    DrawExecutor() = default;
    virtual ~DrawExecutor() = default;
    DrawExecutor(const DrawExecutor&) = delete;
    DrawExecutor& operator=(const DrawExecutor&) = delete;
    /// Does what plan says for the draw d it was made from.
    virtual void carryOut(const DrawPlan& plan, const SpriteDraw& d) = 0;
};

}  // namespace eng
