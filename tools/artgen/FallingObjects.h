#pragma once

#include "Art.h"

namespace pralvio::artgen {

// The seven objects that fall in the bounce game, drawn inside their collision outlines.
inline constexpr int kFallingObjectCount = 7;

// Draws falling object `index` (0 boot, 1 chair, 2 box, 3 corner flag, 4 bottle, 5 kit bag, 6 tape) in r.
void drawFallingObject(cairo_t* cr, int index, const PixelRect& r);

}  // namespace pralvio::artgen
