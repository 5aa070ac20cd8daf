#pragma once

#include "Draw.h"

#include <string_view>

namespace pralvio::artgen {

// Shared pieces of the interface art, drawn by several painters (buttons, pages, pictures).
enum class ButtonLook { Normal, Pressed, Disabled };
enum class Icon { None, Pause, SoundOn, SoundOff, ArrowLeft, ArrowRight };

// A glossy pill button filling the rectangle, with a label or an icon.
void drawPillButton(cairo_t* cr, double x, double y, double w, double h, Rgb colour, ButtonLook look,
                    std::string_view label, Icon icon = Icon::None);
// A round (or rounded-square when `square`) icon button filling the rectangle.
void drawIconButton(cairo_t* cr, double x, double y, double w, double h, Rgb colour, ButtonLook look, Icon icon,
                    bool square);
// The icon alone, centred on (cx, cy), `size` pixels across.
void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, Rgb colour);
// A bonus badge (0 points, 1 boost, 2 power) centred on (cx, cy).
void drawBonusIcon(cairo_t* cr, int type, double cx, double cy, double radius);
// A title ribbon with folded ends, centred on (cx, cy).
void drawRibbon(cairo_t* cr, double cx, double cy, double w, double h, Rgb colour, std::string_view text,
                double textSize);
// A touch marker: a fingertip with rings.
void drawTouch(cairo_t* cr, double cx, double cy, double radius);
// A thick arrow from (x1, y1) to (x2, y2), dashed when `dashed`.
void drawArrow(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb colour, bool dashed);
// The goal with its net seen from the penalty spot, filling a w x h box from its top-left corner.
void drawGoal(cairo_t* cr, double w, double h);
// A trophy cup centred on (cx, cy), `h` pixels high.
void drawTrophy(cairo_t* cr, double cx, double cy, double h);

}  // namespace pralvio::artgen

namespace pralvio::artgen {

// A crowd of fans (coloured heads) filling the rectangle.
void drawCrowd(cairo_t* cr, double x0, double y0, double x1, double y1, double headRadius, Rng& rng);
// A floodlight tower head with its glow at (cx, cy).
void drawFloodlight(cairo_t* cr, double cx, double cy, double size);
// Sun rays from (cx, cy) in alternating colours over the whole surface.
void drawRays(cairo_t* cr, double cx, double cy, double radius, Rgb a, Rgb b, int count);

}  // namespace pralvio::artgen
