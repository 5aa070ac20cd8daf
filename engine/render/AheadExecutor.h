#pragma once
// Carries a sprite's plan out ahead of the frames that will show it: nothing is drawn, the
// stretched copy the plan needs is only noted, and the ahead pass after the frame
// (Renderer::makeCopiesAhead) asks the renderer to make the noted copies, the first noted first.

#include "render/DrawExecutor.h"

#include <cstdint>
#include <vector>

namespace eng {

class Renderer;

class AheadExecutor final : public DrawExecutor {
public:
    explicit AheadExecutor(Renderer& renderer) : r_(renderer) {}
    /// Notes the plan's copy, if it has one.
    void carryOut(const DrawPlan& plan, const SpriteDraw& d) override;
    /// Has the renderer make the noted copies within the frame's allowance, then forgets them.
    void makeCopies();
    /// Forgets the copies noted of the texture with serial (it is being destroyed).
    void forget(uint64_t serial);
    /// Forgets every copy noted.
    void clear() { wanted_.clear(); }

private:
    struct Wanted {
        Texture* tex;  // not owned: forgotten when it is destroyed
        DrawPlan::CopyKey key;
    };
    Renderer& r_;
    std::vector<Wanted> wanted_;
};

}  // namespace eng
