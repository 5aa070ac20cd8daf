/*
 * Collects the copies that planned draws will need, repeats included, until makeCopies hands them
 * to the renderer.
 */
#include "render/AheadExecutor.h"

#include "render/Renderer.h"

#include <algorithm>

namespace eng {

void AheadExecutor::carryOut(const DrawPlan& plan, const SpriteDraw& d) {
    using Kind = DrawPlan::Kind;
    if (plan.kind == Kind::Copy || plan.kind == Kind::TurnedCopy || plan.kind == Kind::RepeatCopy)
        wanted_.push_back({d.tex, plan.key});
}

void AheadExecutor::makeCopies() {
    for (const Wanted& w : wanted_) r_.copyAhead(w.tex, Renderer::keyOf(w.key));
    wanted_.clear();
}

void AheadExecutor::forget(uint64_t serial) {
    // Entries left behind would hand copyAhead a pointer to a destroyed texture.
    std::erase_if(wanted_, [serial](const Wanted& w) { return w.key.serial == serial; });
}

}  // namespace eng
