/*
 * Draws the interface pictures of the game with cairo: button sheets, bonus icons, dialog and
 * result pages, targets, particles and selection cards. The paint functions get the target context
 * and a manifest entry, look up named rectangles with regionRect where the sheet is divided, and
 * build each picture from the draw helpers, which work from a centre or a box and scale with it.
 * Some pieces are drawn in sheet coordinates, others through inRect in coordinates that start at
 * the region's own corner. The cairo context is the shared state: shapes cover what was painted
 * before them, and dashes, clips and transforms last until they are reset or restored, so the
 * order of the calls matters.
 */
#include "Art.h"
#include "Characters.h"
#include "Kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pralvio::artgen {

namespace {

// Buttons keep this much transparent margin inside their regions, pixels.
constexpr double kButtonMargin = 5;
// How far a pressed button sinks, pixels.
constexpr double kPressDepth = 7;

// Derives the colour of a button's face from its look, so callers pass one base colour for all
// looks. Disabled starts from grey and mixes in the base colour with a factor of 0.15, which
// leaves the button a hint of its own hue.
Rgb lookColour(Rgb colour, ButtonLook look) {
    if (look == ButtonLook::Disabled) return palette::grey.mix(colour, 0.15);
    if (look == ButtonLook::Pressed) return colour.darker(0.22);
    return colour;
}

// Draws a lip and a face of the same size, h - 7 high. With y = 10 and h = 100, a normal button
// has its face at 10 to 103 and its lip at 17 to 110. The other looks put both at 17 to 110, so
// the lip is hidden. All looks share the same outer box and can be swapped without the button
// jumping.
void drawButtonBody(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb colour, ButtonLook look) {
    const Rgb body = lookColour(colour, look);
    const double lip = look == ButtonLook::Normal ? kPressDepth : 0;
    // Disabled buttons sit in the sunk position too. drawPillButton and drawIconButton repeat this
    // expression to keep their label or icon centred on the face, so the three places have to
    // change together.
    const double top = look == ButtonLook::Normal ? y : y + kPressDepth;
    // Lip under the button gives it depth; a pressed button has sunk onto it.
    roundedRect(cr, x, top + lip, w, h - kPressDepth, radius);
    fillOutlined(cr, body.darker(0.4), kLineMedium);
    roundedRect(cr, x, top, w, h - kPressDepth, radius);
    verticalGradient(cr, top, top + h - kPressDepth, body.lighter(0.18), body.darker(0.08));
    // The preserving fill keeps the path for the outline; a plain fill would clear it and the
    // stroke would draw nothing.
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_stroke(cr);
    // Gloss strip along the upper third of the face. It is left off when pressed and fainter when
    // disabled. It starts a fixed 8 px below the top edge, while its width gives up 0.45 of the
    // corner radius on both sides to stay clear of the rounding.
    if (look != ButtonLook::Pressed) {
        roundedRect(cr, x + radius * 0.45, top + 8, w - radius * 0.9, (h - kPressDepth) * 0.32, radius * 0.5);
        setColour(cr, palette::white, look == ButtonLook::Disabled ? 0.15 : 0.35);
        cairo_fill(cr);
    }
}

// Leaves the shirt outline as the current path and paints nothing, so that the caller can fill,
// clip or stroke it. The shape is symmetric about cx, 0.92 s wide from sleeve to sleeve and 0.9 s
// high, with the sleeves ending at 0.46 s and the body at 0.24 s from the middle.
void shirtPath(cairo_t* cr, double cx, double cy, double s) {
    polygonPath(cr, {{cx - 0.22 * s, cy - 0.42 * s},
                     {cx - 0.08 * s, cy - 0.46 * s},
                     {cx, cy - 0.38 * s},
                     {cx + 0.08 * s, cy - 0.46 * s},
                     {cx + 0.22 * s, cy - 0.42 * s},
                     {cx + 0.46 * s, cy - 0.22 * s},
                     {cx + 0.34 * s, cy - 0.04 * s},
                     {cx + 0.24 * s, cy - 0.12 * s},
                     {cx + 0.24 * s, cy + 0.44 * s},
                     {cx - 0.24 * s, cy + 0.44 * s},
                     {cx - 0.24 * s, cy - 0.12 * s},
                     {cx - 0.34 * s, cy - 0.04 * s},
                     {cx - 0.46 * s, cy - 0.22 * s}});
}

// Shirt 0 is blue with white trim; any other value gives the white shirt with blue trim. The
// layers go on in order: body, shade and hem stripe, outline, collar, then the number.
void drawShirt(cairo_t* cr, double cx, double cy, double s, int shirt) {
    Rgb body = shirt == 0 ? palette::blue : palette::shirtWhite;
    Rgb trim = shirt == 0 ? palette::white : palette::blue;
    shirtPath(cr, cx, cy, s);
    setColour(cr, body);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Clipping to the shirt lets the shade and the hem stripe be plain rectangles that reach past
    // the outline. The shade runs from 0.1 s to 0.5 s right of the middle, although the body
    // itself ends at 0.24 s.
    cairo_clip(cr);
    setColour(cr, palette::ink, 0.1);
    cairo_rectangle(cr, cx + 0.1 * s, cy - 0.5 * s, 0.4 * s, s);
    cairo_fill(cr);
    setColour(cr, trim);
    cairo_rectangle(cr, cx - 0.5 * s, cy + 0.36 * s, s, 0.05 * s);
    cairo_fill(cr);
    // The clip has to go before the outline is drawn, because a stroke lies half outside its path
    // and that half would be cut off.
    cairo_restore(cr);
    // The path is built again because cairo_clip clears it.
    shirtPath(cr, cx, cy, s);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, s * 0.02);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The collar dips to 0.34 s above the centre, a little below the neckline notch at 0.38 s, so
    // it overlaps the body instead of only touching it.
    polygonPath(cr, {{cx - 0.08 * s, cy - 0.46 * s}, {cx, cy - 0.34 * s}, {cx + 0.08 * s, cy - 0.46 * s}});
    fillOutlined(cr, trim, s * 0.012);
    TextStyle style;
    style.size = s * 0.3;
    style.fill = trim;
    style.outlineWidth = s * 0.012;
    // The number may take up to 0.4 s of width on a body 0.48 s wide. At s = 330 that is 132 px
    // for text of size 99.
    drawTextFit(cr, "10", cx, cy + 0.1 * s, s * 0.4, style);
}

// Draws a white tick on a green disc, all in proportion to r. The short arm goes down to the right
// and the long arm up, and the round cap and join keep the ends and the bend soft. With r = 52 the
// stroke is about 14.6 px wide.
void drawTick(cairo_t* cr, double cx, double cy, double r) {
    disc(cr, cx, cy, r, palette::green, kLineMedium);
    setColour(cr, palette::white);
    cairo_set_line_width(cr, r * 0.28);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - r * 0.45, cy);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.38);
    cairo_line_to(cr, cx + r * 0.5, cy - r * 0.35);
    cairo_stroke(cr);
}

}  // namespace

// Draws a symbol centred on (cx, cy) at a nominal size, with nothing for Icon::None. The colour is
// the caller's, apart from the ink rims and the red cross of the muted speaker, which stays red on
// a disabled button as well.
void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, Rgb colour) {
    const double s = size;
    // The outline grows with the icon but keeps a floor of 3 px, which applies below a size of
    // about 43.
    const double line = std::max(3.0, s * 0.07);
    switch (icon) {
        case Icon::None:
            break;
        case Icon::Pause:
            roundedRect(cr, cx - 0.3 * s, cy - 0.36 * s, 0.2 * s, 0.72 * s, 0.06 * s);
            fillOutlined(cr, colour, line);
            roundedRect(cr, cx + 0.1 * s, cy - 0.36 * s, 0.2 * s, 0.72 * s, 0.06 * s);
            fillOutlined(cr, colour, line);
            break;
        case Icon::SoundOn:
        case Icon::SoundOff: {
            // The speaker moves left to make room for what comes out of it. Its back then lies
            // 0.46 s left of the centre and the ends of the cross 0.46 s right of it, so the muted
            // icon is balanced as a whole.
            double ox = cx - 0.16 * s;
            polygonPath(cr, {{ox - 0.3 * s, cy - 0.14 * s},
                             {ox - 0.1 * s, cy - 0.14 * s},
                             {ox + 0.14 * s, cy - 0.36 * s},
                             {ox + 0.14 * s, cy + 0.36 * s},
                             {ox - 0.1 * s, cy + 0.14 * s},
                             {ox - 0.3 * s, cy + 0.14 * s}});
            fillOutlined(cr, colour, line);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            if (icon == Icon::SoundOn) {
                for (int i = 1; i <= 2; ++i) {
                    // Radii of 0.22 s and 0.38 s give two waves that open from the mouth of the
                    // speaker, each spanning 54 degrees above and below the axis.
                    double r = 0.16 * s * i + 0.06 * s;
                    // cairo_arc joins its start to the current point with a line, so an arc on a
                    // path that is not empty would get a stray stroke.
                    cairo_new_path(cr);
                    cairo_arc(cr, ox + 0.14 * s, cy, r, -0.3 * M_PI, 0.3 * M_PI);
                    setColour(cr, palette::ink);
                    // The same arc is stroked twice, wide in ink and then narrower in colour,
                    // which leaves a rim. At s = 100 the line is 7, the strokes are 18.2 and 8.4,
                    // and 4.9 px of ink shows on either side.
                    cairo_set_line_width(cr, line * 2.6);
                    cairo_stroke_preserve(cr);
                    setColour(cr, colour);
                    cairo_set_line_width(cr, line * 1.2);
                    cairo_stroke(cr);
                }
            } else {
                capsule(cr, ox + 0.3 * s, cy - 0.18 * s, ox + 0.62 * s, cy + 0.18 * s, line * 1.5, palette::red,
                        line * 0.8);
                capsule(cr, ox + 0.62 * s, cy - 0.18 * s, ox + 0.3 * s, cy + 0.18 * s, line * 1.5, palette::red,
                        line * 0.8);
            }
            break;
        }
        case Icon::ArrowLeft:
        case Icon::ArrowRight: {
            // One polygon serves both directions: multiplying the x offsets by -1 mirrors it about
            // cx. The tip is 0.38 s out and the shaft end 0.34 s back.
            double d = icon == Icon::ArrowRight ? 1 : -1;
            polygonPath(cr, {{cx - d * 0.34 * s, cy - 0.12 * s},
                             {cx + d * 0.02 * s, cy - 0.12 * s},
                             {cx + d * 0.02 * s, cy - 0.32 * s},
                             {cx + d * 0.38 * s, cy},
                             {cx + d * 0.02 * s, cy + 0.32 * s},
                             {cx + d * 0.02 * s, cy + 0.12 * s},
                             {cx - d * 0.34 * s, cy + 0.12 * s}});
            fillOutlined(cr, colour, line);
            break;
        }
    }
}

// Draws a labelled button inside the given region, with a symbol on the left unless the icon is
// None. The body comes first, and the symbol and text are placed on its face. The margin is taken
// off here, so callers pass the full region.
void drawPillButton(cairo_t* cr, double x, double y, double w, double h, Rgb colour, ButtonLook look,
                    std::string_view label, Icon icon) {
    x += kButtonMargin;
    y += kButtonMargin;
    w -= 2 * kButtonMargin;
    h -= 2 * kButtonMargin;
    drawButtonBody(cr, x, y, w, h, h * 0.42, colour, look);
    double top = look == ButtonLook::Normal ? y : y + kPressDepth;
    // Centre of the face, not of the region: the face is 7 px shorter than the button and moves
    // down with the sunk looks, and the label has to follow it.
    double cy = top + (h - kPressDepth) / 2;
    Rgb text = look == ButtonLook::Disabled ? palette::paper.darker(0.2) : palette::white;
    double textX = x + w / 2;
    double room = w * 0.8;
    if (icon != Icon::None) {
        // The text moves right and gets less room to clear the symbol. For a body 290 x 100, the
        // symbol covers 25 to 75 from the left; the text is centred at 167 with 180 px of room, so
        // it stays between 77 and 257.
        drawIcon(cr, icon, x + h * 0.5, cy, h * 0.5, text);
        textX += h * 0.22;
        room = w - h * 1.1;
    }
    TextStyle style;
    style.size = h * 0.42;
    style.fill = text;
    style.outlineWidth = h * 0.045;
    drawTextFit(cr, label, textX, cy, room, style);
}

// The counterpart of drawPillButton without a label, so the symbol is larger, 62 percent of the
// shorter side. The square flag changes only the corners: a radius of 28 percent of the shorter
// side, or half of it for a round button.
void drawIconButton(cairo_t* cr, double x, double y, double w, double h, Rgb colour, ButtonLook look, Icon icon,
                    bool square) {
    x += kButtonMargin;
    y += kButtonMargin;
    w -= 2 * kButtonMargin;
    h -= 2 * kButtonMargin;
    double radius = square ? std::min(w, h) * 0.28 : std::min(w, h) / 2;
    drawButtonBody(cr, x, y, w, h, radius, colour, look);
    double top = look == ButtonLook::Normal ? y : y + kPressDepth;
    Rgb fg = look == ButtonLook::Disabled ? palette::paper.darker(0.2) : palette::white;
    drawIcon(cr, icon, x + w / 2, top + (h - kPressDepth) / 2, std::min(w, h) * 0.62, fg);
}

// Draws a bonus badge in layers: halo, dark rim, coloured face, highlight at the upper left, then
// the symbol. Type 0 is a star with "1000" under it, 1 is a lightning bolt, and the remaining
// branch is a shield with a star.
void drawBonusIcon(cairo_t* cr, int type, double cx, double cy, double radius) {
    static constexpr Rgb kColours[3] = {palette::gold, palette::cyan, palette::red};
    // The clamp keeps the index inside the array of three colours. A type above 2 takes red, the
    // same as the shield it is drawn with.
    const Rgb c = kColours[std::clamp(type, 0, 2)];
    glow(cr, cx, cy, radius * 1.15, c.lighter(0.4), 0.7);
    disc(cr, cx, cy, radius * 0.9, c.darker(0.35), radius * 0.06);
    disc(cr, cx, cy, radius * 0.78, c, radius * 0.04);
    glow(cr, cx - radius * 0.25, cy - radius * 0.3, radius * 0.45, palette::white, 0.5);
    const double line = radius * 0.05;
    if (type == 0) {
        // The star sits slightly above the middle to leave the lower part of the disc to the
        // number.
        starPath(cr, cx, cy - radius * 0.08, radius * 0.5, radius * 0.22, 5);
        fillOutlined(cr, palette::yellow.lighter(0.3), line);
        TextStyle style;
        style.size = radius * 0.3;
        style.fill = palette::white;
        style.outlineWidth = radius * 0.04;
        drawTextFit(cr, "1000", cx, cy + radius * 0.5, radius * 0.9, style);
    } else if (type == 1) {
        polygonPath(cr, {{cx + radius * 0.12, cy - radius * 0.62},
                         {cx - radius * 0.34, cy + radius * 0.08},
                         {cx - radius * 0.02, cy + radius * 0.08},
                         {cx - radius * 0.16, cy + radius * 0.62},
                         {cx + radius * 0.36, cy - radius * 0.12},
                         {cx + radius * 0.04, cy - radius * 0.12}});
        fillOutlined(cr, palette::yellow, line);
    } else {
        polygonPath(cr, {{cx, cy - radius * 0.55},
                         {cx + radius * 0.45, cy - radius * 0.38},
                         {cx + radius * 0.4, cy + radius * 0.1},
                         {cx, cy + radius * 0.58},
                         {cx - radius * 0.4, cy + radius * 0.1},
                         {cx - radius * 0.45, cy - radius * 0.38}});
        fillOutlined(cr, palette::white, line);
        starPath(cr, cx, cy - radius * 0.02, radius * 0.26, radius * 0.11, 5);
        fillOutlined(cr, palette::red, line * 0.6);
    }
}

// Draws a banner with two notched tails and centred text. The tails come first so that the band
// covers their inner ends. They hang 0.14 h below the band and stick out by 0.55 h on each side,
// so the whole banner is 1.1 h wider than w.
void drawRibbon(cairo_t* cr, double cx, double cy, double w, double h, Rgb colour, std::string_view text,
                double textSize) {
    const double tail = h * 0.55;
    for (int side = -1; side <= 1; side += 2) {
        // Each tail starts inside the band. With h = 100 the tail length is 55, the start lies
        // 16.5 px within the edge, and the tips 71.5 px further out, which is 55 px beyond the
        // band. The factor 0.9 in the middle point cuts the notch.
        double x0 = cx + side * (w / 2 - tail * 0.3);
        polygonPath(cr, {{x0, cy - h * 0.3},
                         {x0 + side * tail * 1.3, cy - h * 0.3},
                         {x0 + side * tail * 0.9, cy + h * 0.1},
                         {x0 + side * tail * 1.3, cy + h * 0.5},
                         {x0, cy + h * 0.5}});
        fillOutlined(cr, colour.darker(0.3), kLineMedium);
    }
    roundedRect(cr, cx - w / 2, cy - h / 2, w, h * 0.86, h * 0.12);
    verticalGradient(cr, cy - h / 2, cy + h * 0.36, colour.lighter(0.15), colour.darker(0.1));
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium + 1);
    cairo_stroke(cr);
    TextStyle style;
    style.size = textSize;
    style.fill = palette::white;
    style.outlineWidth = textSize * 0.08;
    // The band takes only the top 0.86 h of the box, from -0.5 h to 0.36 h, so its middle is 0.07
    // h above cy and the text moves up with it.
    drawTextFit(cr, text, cx, cy - h * 0.07, w * 0.86, style);
}

// Marks a touch point with rings and a hand whose index finger rests on (cx, cy). The hand reaches
// well below the point, to 3.6 times the radius at the cuff, so callers need that much space under
// it.
void drawTouch(cairo_t* cr, double cx, double cy, double radius) {
    for (int i = 3; i >= 1; --i) {
        cairo_new_path(cr);
        // The rings go from the outside in, at 1.65, 1.3 and 0.95 times the radius, with opacity
        // rising from 0.25 through 0.4 to 0.55, so they fade outwards.
        cairo_arc(cr, cx, cy, radius * (0.6 + 0.35 * i), 0, 2 * M_PI);
        setColour(cr, palette::white, 0.25 + 0.15 * (3 - i));
        cairo_set_line_width(cr, radius * 0.12);
        cairo_stroke(cr);
    }
    // A pointing hand coming from below: the index finger on the spot, the other fingers curled into a
    // fist under it with the thumb across, and a shirt cuff.
    const double r = radius;
    const Rgb skin = hex(0xf2c6a0);
    cairo_save(cr);
    // The hand is built from back to front: cuff, fist, finger creases, thumb, index finger, nail.
    // Each part overlaps the one behind it, as the fist does with the top 0.15 r of the cuff, and
    // this hides the joins.
    roundedRect(cr, cx - r * 0.45, cy + r * 2.7, r * 1.5, r * 0.9, r * 0.15);
    fillOutlined(cr, palette::blue, kLineMedium);
    roundedRect(cr, cx - r * 0.75, cy + r * 1.05, r * 1.75, r * 1.8, r * 0.55);
    fillOutlined(cr, skin, kLineMedium);
    for (int i = 0; i < 3; ++i) {
        const double y = cy + r * (1.45 + 0.42 * i);
        // Each move starts a separate piece of the same path, so the three creases are painted by
        // the single stroke after the loop.
        cairo_move_to(cr, cx + r * 0.25, y);
        cairo_line_to(cr, cx + r * 0.95, y);
    }
    setColour(cr, skin.darker(0.35));
    cairo_set_line_width(cr, kLineThin);
    cairo_stroke(cr);
    capsule(cr, cx - r * 0.55, cy + r * 1.55, cx + r * 0.2, cy + r * 2.05, r * 0.42, skin, kLineMedium);
    // The fingertip begins half a radius above the touch point and the finger is 0.8 r wide,
    // centred on cx, so the point lies under the pad and not at the very tip.
    roundedRect(cr, cx - r * 0.4, cy - r * 0.5, r * 0.8, r * 2.2, r * 0.4);
    fillOutlined(cr, skin, kLineMedium);
    roundedRect(cr, cx - r * 0.24, cy - r * 0.38, r * 0.48, r * 0.5, r * 0.2);
    fillOutlined(cr, hex(0xfde6d4), kLineThin);
    cairo_move_to(cr, cx - r * 0.22, cy + r * 0.55);
    cairo_line_to(cr, cx + r * 0.22, cy + r * 0.55);
    setColour(cr, skin.darker(0.35));
    cairo_set_line_width(cr, kLineThin);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws an arrow whose tip lands exactly on (x2, y2). The shaft gets an ink stroke and a narrower
// coloured one over it, and the head is a separate outlined triangle.
void drawArrow(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb colour, bool dashed) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double len = std::sqrt(dx * dx + dy * dy);
    // Points less than a pixel apart give no usable direction, and equal points would divide by
    // zero below.
    if (len < 1) return;
    double ux = dx / len;
    double uy = dy / len;
    double head = width * 2.4;
    // The shaft stops at the base of the head so that its round end does not blunt the tip. For a
    // length of 190 and a width of 36, the head is 86.4 long and the shaft 103.6.
    double bx = x2 - ux * head;
    double by = y2 - uy * head;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (dashed) {
        // Round caps add half the line width to both ends of a dash, so the gap must stay larger
        // than the width. Here the coloured pass keeps a tenth of the width open between dashes.
        double dashes[2] = {width * 1.2, width * 1.1};
        cairo_set_dash(cr, dashes, 2, 0);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, bx, by);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, width + 2 * kLineMedium);
    cairo_stroke_preserve(cr);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // Restoring before the head is drawn removes the dash pattern, which would otherwise break up
    // the outline of the triangle.
    cairo_restore(cr);
    // The base corners lie on the perpendicular (-uy, ux), 0.75 head lengths to either side. With
    // a head of 86.4 the base is 129.6 across.
    polygonPath(
        cr, {{x2, y2}, {bx - uy * head * 0.75, by + ux * head * 0.75}, {bx + uy * head * 0.75, by - ux * head * 0.75}});
    fillOutlined(cr, colour, kLineMedium);
}

// Draws a gold cup about 0.9 h high, from 0.42 h above the centre to 0.48 h below it, in front of
// a wider glow. The stem overlaps both the foot and the bowl slightly, so no gap shows between the
// parts.
void drawTrophy(cairo_t* cr, double cx, double cy, double h) {
    const double s = h;
    glow(cr, cx, cy - s * 0.1, s * 0.7, palette::yellow, 0.55);
    roundedRect(cr, cx - s * 0.3, cy + s * 0.32, s * 0.6, s * 0.16, s * 0.03);
    fillOutlined(cr, palette::woodDark, kLineMedium);
    roundedRect(cr, cx - s * 0.08, cy + s * 0.12, s * 0.16, s * 0.22, s * 0.02);
    fillOutlined(cr, palette::gold.darker(0.15), kLineMedium);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The handles are full rings. The bowl is painted afterwards and covers their inner parts,
        // so only the outer loops remain.
        cairo_arc(cr, cx + side * s * 0.3, cy - s * 0.22, s * 0.13, 0, 2 * M_PI);
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke_preserve(cr);
        setColour(cr, palette::gold);
        cairo_set_line_width(cr, s * 0.04);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.32, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.32, cy - s * 0.42);
    // Two mirrored curves meet at the bottom of the bowl. The control points next to the meeting
    // point are at the same height as it, so both curves arrive level and the bottom has no kink.
    cairo_curve_to(cr, cx + s * 0.32, cy - s * 0.02, cx + s * 0.12, cy + s * 0.14, cx, cy + s * 0.14);
    cairo_curve_to(cr, cx - s * 0.12, cy + s * 0.14, cx - s * 0.32, cy - s * 0.02, cx - s * 0.32, cy - s * 0.42);
    cairo_close_path(cr);
    verticalGradient(cr, cy - s * 0.42, cy + s * 0.14, palette::yellow.lighter(0.2), palette::gold.darker(0.1));
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_stroke(cr);
    starPath(cr, cx, cy - s * 0.18, s * 0.12, s * 0.05, 5);
    fillOutlined(cr, palette::white, kLineThin);
}

// Fills the button sheet piece by piece at the places the manifest names. The names used here have
// to match the manifest, since regionRect answers an unknown one with an empty rectangle and a
// message.
void paintButtons(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    struct Pill {
        const char* base;
        const char* label;
        Rgb colour;
        Icon icon;
    };
    // The base is the stem of a region name. Every entry needs two regions in the manifest, such
    // as "start_normal" and "start_pressed".
    static const Pill kPills[] = {
        {"start", "GIOCA", palette::green, Icon::ArrowRight},
        {"credits", "CREDITI", palette::purple, Icon::None},
        {"resume", "RIPRENDI", palette::teal, Icon::ArrowRight},
        {"share", "CONDIVIDI", palette::skyDeep, Icon::None},
        {"menu_next", "AVANTI", palette::orange, Icon::ArrowRight},
        {"menu_back", "INDIETRO", palette::greyDark, Icon::ArrowLeft},
        {"no", "NO", palette::red, Icon::None},
        {"yes", "SÌ", palette::green, Icon::None},
        {"panel_next", "AVANTI", palette::orange, Icon::ArrowRight},
        {"exit", "ESCI", palette::red, Icon::None},
        {"close", "CONTINUA", palette::green, Icon::None},
    };
    for (const Pill& pill : kPills) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            std::string name = std::string(pill.base) + (pressed ? "_pressed" : "_normal");
            PixelRect r = regionRect(file, name);
            drawPillButton(cr, r.x, r.y, r.w, r.h, pill.colour, pressed ? ButtonLook::Pressed : ButtonLook::Normal,
                           pill.label, pill.icon);
        }
    }
    auto round = [&](const char* name, Rgb colour, ButtonLook look, Icon icon) {
        PixelRect r = regionRect(file, name);
        drawIconButton(cr, r.x, r.y, r.w, r.h, colour, look, icon, false);
    };
    round("previous_normal", palette::skyDeep, ButtonLook::Normal, Icon::ArrowLeft);
    round("previous_pressed", palette::skyDeep, ButtonLook::Pressed, Icon::ArrowLeft);
    round("score_next_normal", palette::green, ButtonLook::Normal, Icon::ArrowRight);
    round("score_next_pressed", palette::green, ButtonLook::Pressed, Icon::ArrowRight);

    // Side panel: a tab hanging from the right edge behind the two square buttons.
    PixelRect side = regionRect(file, "side_panel");
    // The plate runs 44 px past the right side of the region, more than its corner radius of 30,
    // so the region holds a straight edge there and only the left corners look rounded.
    roundedRect(cr, side.x + 4, side.y + 4, side.w + 40, side.h - 8, 30);
    verticalGradient(cr, side.y, side.y + side.h, palette::navy.lighter(0.15), palette::navy);
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium + 1);
    cairo_stroke(cr);

    // Pause and sound: the pressed and normal regions overlap, so each look keeps to its own rows.
    PixelRect pauseUp = regionRect(file, "pause_normal");
    PixelRect pauseDown = regionRect(file, "pause_pressed");
    double pauseSplit = pauseDown.y + pauseDown.h;  // first row of the normal look's own part
    double pauseOwnUp = pauseUp.y;
    // Height of the overlap, counted on the assumption that the pressed region lies above the
    // normal one. With pressed at rows 0 to 119 and normal at 100 to 219, the split is 120 and the
    // overlap 20. The pressed button is drawn on 0 to 99 and the normal one on 120 to 219, and the
    // shared rows stay empty, so neither look shows a strip of the other.
    double shared = pauseSplit - pauseOwnUp;
    drawIconButton(cr, pauseDown.x, pauseDown.y, pauseDown.w, pauseDown.h - shared, palette::orange,
                   ButtonLook::Pressed, Icon::Pause, true);
    drawIconButton(cr, pauseUp.x, pauseUp.y + shared, pauseUp.w, pauseUp.h - shared, palette::orange,
                   ButtonLook::Normal, Icon::Pause, true);
    PixelRect soundOn = regionRect(file, "sound_on");
    PixelRect soundOff = regionRect(file, "sound_off");
    // Same arithmetic as for pause, with the muted button on top. The muted state uses the pressed
    // look, so it appears sunk as well as grey.
    double soundShared = soundOff.y + soundOff.h - soundOn.y;
    drawIconButton(cr, soundOff.x, soundOff.y, soundOff.w, soundOff.h - soundShared, palette::grey, ButtonLook::Pressed,
                   Icon::SoundOff, true);
    drawIconButton(cr, soundOn.x, soundOn.y + soundShared, soundOn.w, soundOn.h - soundShared, palette::teal,
                   ButtonLook::Normal, Icon::SoundOn, true);

    // Score bar: a plate hanging from the top edge, label on the left, dark window for the digits.
    PixelRect bar = regionRect(file, "score_bar");
    // The path is flat along the top, where the plate hangs, and rounded at the bottom. Angles
    // grow clockwise because y points down: 0 to a quarter turn is the lower right corner, and a
    // quarter to a half turn the lower left. cairo_arc adds the connecting lines itself.
    cairo_new_path(cr);
    cairo_move_to(cr, bar.x + 6, bar.y);
    cairo_line_to(cr, bar.x + bar.w - 6, bar.y);
    cairo_line_to(cr, bar.x + bar.w - 6, bar.y + bar.h - 40);
    cairo_arc(cr, bar.x + bar.w - 46, bar.y + bar.h - 40, 40 - 6, 0, M_PI / 2);
    cairo_line_to(cr, bar.x + 46, bar.y + bar.h - 6);
    cairo_arc(cr, bar.x + 46, bar.y + bar.h - 40, 40 - 6, M_PI / 2, M_PI);
    cairo_close_path(cr);
    verticalGradient(cr, bar.y, bar.y + bar.h, palette::navy.lighter(0.2), palette::navy);
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium + 1);
    cairo_stroke(cr);
    double mid = bar.x + bar.w / 2.0;
    // The window starts 24 px right of the middle and ends 36 px before the right edge. A bar 900
    // px wide gives a window from 474 to 864.
    roundedRect(cr, mid + 24, bar.y + 10, bar.w / 2.0 - 60, bar.h - 26, 22);
    fillOutlined(cr, palette::nightDeep, kLineMedium, palette::cyan.darker(0.2));
    drawBall(cr, bar.x + 90, bar.y + bar.h / 2.0 - 2, 34, 20);
    TextStyle label;
    label.size = 50;
    label.fill = palette::yellow;
    label.outlineWidth = 4;
    // Centred at 280 with 300 px of width, the label can span 130 to 430, just right of the ball,
    // which ends at 124. The bar has to be at least 812 px wide for the window to begin after it.
    drawTextFit(cr, "PUNTI", bar.x + 280, bar.y + bar.h / 2.0 - 4, 300, label);

    // Clock badge: a tab at the left edge holding a stopwatch whose dark face takes the white seconds.
    PixelRect clock = regionRect(file, "clock_badge");
    // Mirror image of the side panel: the plate starts 40 px left of the region, so the left
    // corners with their radius of 34 stay outside.
    roundedRect(cr, clock.x - 40, clock.y + 4, clock.w + 36, clock.h - 8, 34);
    verticalGradient(cr, clock.y, clock.y + clock.h, palette::navy.lighter(0.15), palette::navy);
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium + 1);
    cairo_stroke(cr);
    // The watch is placed from the left and bottom of the region, so a taller badge gains space
    // above it. The crown goes on before the case, which covers its lowest 2 px.
    double ccx = clock.x + 67;
    double ccy = clock.y + clock.h - 96;
    roundedRect(cr, ccx - 12, ccy - 74, 24, 22, 5);
    fillOutlined(cr, palette::teal, kLineThin);
    disc(cr, ccx, ccy, 54, palette::teal, kLineMedium);
    disc(cr, ccx, ccy, 43, palette::nightDeep, kLineThin);
    for (int i = 0; i < 12; ++i) {
        // Twelve marks 30 degrees apart, from radius 38 to 41, just inside the dark face of radius
        // 43. This leaves the centre free for the digits.
        double a = i * M_PI / 6;
        capsule(cr, ccx + 38 * std::cos(a), ccy + 38 * std::sin(a), ccx + 41 * std::cos(a), ccy + 41 * std::sin(a), 3,
                palette::cyan, 0);
    }

    // Shot column of the penalty game: caps and a middle piece that stretches without distortion.
    PixelRect top = regionRect(file, "score_panel_top");
    PixelRect middle = regionRect(file, "score_panel_middle");
    PixelRect bottom = regionRect(file, "score_panel_bottom");
    const Rgb column = palette::navy.lighter(0.1);
    inRect(cr, top, [&] {
        // The plate goes on for 44 px below the region, so its lower corners and bottom outline
        // lie outside and the cap ends open, ready to meet the middle piece.
        roundedRect(cr, 4, 4, top.w - 8, top.h + 40, 30);
        fillOutlined(cr, column, kLineMedium + 1);
        starPath(cr, top.w / 2.0, 30, 16, 7, 5);
        fillOutlined(cr, palette::yellow, kLineThin);
    });
    inRect(cr, middle, [&] {
        setColour(cr, column);
        // Everything in this piece runs the full height without a change from row to row, so it
        // can be stretched vertically. The side outlines are filled bars, because an outlined box
        // would also put lines across the top and bottom.
        cairo_rectangle(cr, 4, 0, middle.w - 8, middle.h);
        cairo_fill(cr);
        setColour(cr, palette::ink);
        cairo_rectangle(cr, 1, 0, kLineMedium + 1, middle.h);
        cairo_rectangle(cr, middle.w - 7, 0, kLineMedium + 1, middle.h);
        cairo_fill(cr);
        setColour(cr, palette::nightDeep, 0.5);
        cairo_rectangle(cr, middle.w / 2.0 - 40, 0, 80, middle.h);
        cairo_fill(cr);
    });
    inRect(cr, bottom, [&] {
        // Starting 40 px above the region keeps the upper corners and outline out of the bottom
        // cap, in the same way as in the top one.
        roundedRect(cr, 4, -40, bottom.w - 8, bottom.h + 36, 30);
        fillOutlined(cr, column, kLineMedium + 1);
        drawBall(cr, bottom.w / 2.0, 24, 15);
    });
    PixelRect pending = regionRect(file, "slot_pending");
    // The slots share a centre 33.5 px from the region's corner. The arms of the cross below run
    // from 21 to 46, whose middle is also 33.5.
    disc(cr, pending.x + 33.5, pending.y + 33.5, 27, palette::nightDeep, kLineMedium, palette::grey);
    disc(cr, pending.x + 33.5, pending.y + 33.5, 9, palette::greyDark, 0);
    PixelRect goal = regionRect(file, "slot_goal");
    disc(cr, goal.x + 33.5, goal.y + 33.5, 29, palette::green, kLineMedium);
    drawBall(cr, goal.x + 33.5, goal.y + 33.5, 19);
    PixelRect missed = regionRect(file, "slot_missed");
    disc(cr, missed.x + 33.5, missed.y + 33.5, 29, palette::red, kLineMedium);
    capsule(cr, missed.x + 21, missed.y + 21, missed.x + 46, missed.y + 46, 8, palette::white, 0);
    capsule(cr, missed.x + 46, missed.y + 21, missed.x + 21, missed.y + 46, 8, palette::white, 0);
}

// The index is both the position in the name list and the type given to drawBonusIcon, so the
// order of the names decides which symbol each region gets. The radius comes from the width alone,
// which suits regions that are about square.
void paintBonus(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    static constexpr const char* kNames[3] = {"points", "boost", "power"};
    for (int i = 0; i < 3; ++i) {
        PixelRect r = regionRect(file, kNames[i]);
        drawBonusIcon(cr, i, r.x + r.w / 2.0, r.y + r.h / 2.0, r.w * 0.45);
    }
}

void paintPanelBackground(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    // A translucent night colour over the whole image dims what is behind the panel; cairo_paint
    // ignores paths and covers the full surface.
    setColour(cr, palette::nightDeep, 0.55);
    cairo_paint(cr);
    // The board: page centred, exit and next/close along the bottom, previous at the top left.
    roundedRect(cr, 44, 150, w - 88, h - 300, 70);
    fillOutlined(cr, palette::skyDeep, kLineThick + 2);
    roundedRect(cr, 70, 176, w - 140, h - 352, 52);
    verticalGradient(cr, 176, h - 176, palette::panelCream, palette::paper.darker(0.06));
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_stroke(cr);
    // Stitched border like a football.
    roundedRect(cr, 92, 198, w - 184, h - 396, 40);
    double dashes[2] = {22, 16};
    cairo_set_dash(cr, dashes, 2, 0);
    setColour(cr, palette::skyDeep, 0.45);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The dash pattern belongs to the context and outlives the stroke, so it is switched off
    // before the ball and the stars get their outlines.
    cairo_set_dash(cr, nullptr, 0, 0);
    drawBall(cr, w / 2, 160, 62, 15);
    for (int side = -1; side <= 1; side += 2) {
        starPath(cr, w / 2 + side * 120, 165, 28, 12, 5);
        fillOutlined(cr, palette::yellow, kLineThin + 1);
    }
}

void paintConfirm(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    setColour(cr, palette::nightDeep, 0.6);
    cairo_paint(cr);
    // The "no" and "yes" buttons land at the bottom of the panel; the box reaches down to hold them.
    roundedRect(cr, 110, 880, w - 220, h - 880 - 230, 60);
    fillOutlined(cr, palette::red, kLineThick + 2);
    roundedRect(cr, 136, 906, w - 272, h - 880 - 282, 44);
    fillOutlined(cr, palette::panelCream, kLineMedium);
    // An open door with an arrow out of it.
    const double dx = w / 2;
    const double dy = 1130;
    roundedRect(cr, dx - 90, dy - 130, 180, 250, 14);
    fillOutlined(cr, palette::woodDark, kLineMedium);
    polygonPath(cr, {{dx - 70, dy - 112}, {dx + 30, dy - 90}, {dx + 30, dy + 112}, {dx - 70, dy + 104}});
    fillOutlined(cr, palette::wood, kLineMedium);
    disc(cr, dx + 12, dy + 10, 10, palette::gold, kLineThin);
    // Drawn after the door, so that the shaft starts on top of it and leads out to the right.
    drawArrow(cr, dx + 10, dy + 20, dx + 200, dy + 20, 36, palette::orange, false);
    TextStyle style;
    style.size = 84;
    style.fill = palette::navy;
    style.outlineWidth = 0;
    drawTextFit(cr, "Vuoi uscire\ndal gioco?", w / 2, 1480, w - 360, style);
    // The same style object carries on, so the second text keeps the outline width of 0 and
    // changes only font, size and colour.
    style.font = Font::Body;
    style.size = 54;
    style.fill = palette::greyDark;
    drawTextFit(cr, "Tornerai al menu principale.", w / 2, 1650, w - 360, style);
}

// Draws one of two pages by the exact file path: the winning page for "results_good.png", the
// losing page for anything else routed here.
void paintResultPage(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const bool good = file.path == "results_good.png";
    const double w = file.width;
    // The seed is the file path and not the time, so the confetti layout is tied to the name.
    // Position and angle are drawn from one sequence, and an extra or reordered call would move
    // the pieces that follow.
    Rng rng(file.path);
    if (good) {
        for (int i = 0; i < 40; ++i) {
            double x = rng.range(60, w - 60);
            double y = rng.range(60, 900);
            static constexpr Rgb kConfetti[5] = {palette::red, palette::yellow, palette::cyan, palette::green,
                                                 palette::pink};
            cairo_save(cr);
            // Moving to the spot before rotating makes the strip, drawn around the origin, turn
            // about its own middle. Half a turn covers all angles, since a rectangle looks the
            // same upside down.
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.range(0, M_PI));
            roundedRect(cr, -14, -7, 28, 14, 4);
            fillOutlined(cr, kConfetti[i % 5], 2.5);
            cairo_restore(cr);
        }
        drawTrophy(cr, w / 2, 470, 560);
        for (int i = 0; i < 3; ++i) {
            // The stars stand 230 px apart, with the middle one raised by 40 px, at row 880
            // instead of 920.
            double x = w / 2 + (i - 1) * 230;
            double y = 920 - (i == 1 ? 40 : 0);
            // Unlit: the panel lights one, two or three of them by the level's points.
            starPath(cr, x, y, 90, 40, 5);
            fillOutlined(cr, palette::white, kLineMedium + 1, palette::grey);
        }
        drawRibbon(cr, w / 2, 1130, w - 120, 170, palette::green, "Livello superato!", 92);
    } else {
        // A rain cloud over a deflated ball.
        cairo_save(cr);
        cairo_translate(cr, w / 2, 790);
        // Scaling turns the unit circle into an ellipse of 260 by 50. The transform can be undone
        // before the fill because cairo keeps the finished path through a restore.
        cairo_scale(cr, 260, 50);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColour(cr, palette::ink, 0.25);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, w / 2, 660);
        // Squashing the ball to 62 percent makes it look flat. Its radius of 220 becomes about 136
        // vertically, so it ends near row 796, resting on the shadow centred at 790.
        cairo_scale(cr, 1.0, 0.62);
        drawBall(cr, 0, 0, 220, 12);
        cairo_restore(cr);
        for (int i = 0; i < 4; ++i) {
            double x = w / 2 - 150 + i * 100;
            ellipse(cr, x, 420, 20, 30, palette::cyan, kLineThin);
        }
        for (int i = 0; i < 4; ++i)
            disc(cr, w / 2 - 180 + i * 120, 260 - (i % 2) * 40, 110, palette::grey, kLineMedium);
        // Without an outline of its own, this ellipse paints over the inner outlines of the four
        // puffs and joins them into one cloud.
        ellipse(cr, w / 2, 300, 300, 80, palette::grey, 0);
        // The cloud's sad face: eyes looking down under slanted brows, a frown and a tear.
        for (int side : {-1, 1}) {
            const double ex = w / 2 + side * 62;
            ellipse(cr, ex, 270, 17, 24, palette::ink, 0);
            disc(cr, ex - 5, 262, 6, palette::white, 0);
            // Multiplying by side mirrors the brow: its inner end is at 214 and its outer end
            // lower, at 228, which gives the sad slant. The highlight in the eye is not mirrored,
            // so the light comes from the same side in both.
            capsule(cr, ex - side * 30, 214, ex + side * 22, 228, 9, palette::ink, 0);
        }
        cairo_new_path(cr);
        // With y pointing down, this range is the upper part of the circle, so the mouth peaks at
        // row 306 and its ends drop to about 331.
        cairo_arc(cr, w / 2, 352, 46, 1.15 * M_PI, 1.85 * M_PI);
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, 11);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, w / 2 + 88, 292);
        cairo_curve_to(cr, w / 2 + 74, 318, w / 2 + 76, 334, w / 2 + 88, 334);
        cairo_curve_to(cr, w / 2 + 100, 334, w / 2 + 102, 318, w / 2 + 88, 292);
        cairo_close_path(cr);
        fillOutlined(cr, palette::cyan, kLineThin);
        drawRibbon(cr, w / 2, 1000, w - 120, 170, palette::red, "Livello fallito", 96);
        TextStyle sub;
        sub.font = Font::Body;
        sub.size = 70;
        sub.fill = palette::navy;
        // Room above it for the game's line saying why the level was lost.
        sub.size = 58;
        drawTextFit(cr, "Niente paura: riprova!", w / 2, 1240, w - 200, sub);
    }
}

// Uses the same radii and outline width as the unlit stars in paintResultPage, so a yellow star
// centred on a grey one covers it exactly. Change the two together.
void paintResultStar(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    starPath(cr, file.width / 2.0, file.height / 2.0, 90, 40, 5);
    fillOutlined(cr, palette::yellow, kLineMedium + 1);
}

// Draws the two looks of a ring around a fixed centre at 128, which fits regions of 256 px. The
// ink stroke is wider than the one over it and shows as a rim, 4.5 px for the normal ring and 5 px
// for the lit one.
void paintTarget(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    PixelRect normal = regionRect(file, "normal");
    PixelRect lit = regionRect(file, "lit");
    inRect(cr, normal, [&] {
        cairo_new_path(cr);
        cairo_arc(cr, 128, 128, 110, 0, 2 * M_PI);
        setColour(cr, palette::ink, 0.5);
        cairo_set_line_width(cr, 22);
        cairo_stroke_preserve(cr);
        setColour(cr, palette::white, 0.9);
        cairo_set_line_width(cr, 13);
        cairo_stroke(cr);
    });
    inRect(cr, lit, [&] {
        // The glow lies under the ring and reaches the full 128 px, while the ring itself ends at
        // 122.
        glow(cr, 128, 128, 128, palette::yellow, 0.5);
        cairo_new_path(cr);
        cairo_arc(cr, 128, 128, 108, 0, 2 * M_PI);
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, 28);
        cairo_stroke_preserve(cr);
        setColour(cr, palette::yellow);
        cairo_set_line_width(cr, 18);
        cairo_stroke(cr);
    });
}

// Picks the shape by path: a confetti strip, a four-pointed spark, or a soft dot for any other
// name under the folder. Half the width serves as the centre on both axes, so the image is
// expected to be square.
void paintParticle(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double c = file.width / 2.0;
    if (file.path == "particles/confetti.png") {
        roundedRect(cr, c - 22, c - 13, 44, 26, 6);
        setColour(cr, palette::white);
        cairo_fill(cr);
        setColour(cr, hex(0xdfe4ee));
        cairo_rectangle(cr, c - 20, c + 4, 40, 6);
        cairo_fill(cr);
    } else if (file.path == "particles/spark.png") {
        glow(cr, c, c, c, palette::white, 0.6);
        // The small inner radius makes the points thin. An image 64 px wide gives radii of 30.4
        // and 5.76.
        starPath(cr, c, c, c * 0.95, c * 0.18, 4);
        setColour(cr, palette::white);
        cairo_fill(cr);
    } else {
        glow(cr, c, c, c, palette::white, 1.0);
        // A second, smaller glow on the same centre gives the dot a brighter core.
        glow(cr, c, c, c * 0.4, palette::white, 1.0);
    }
}

// Draws every shirt in a normal and a selected version around a centre at 256, meant for regions
// of 512 px. The shirt number selects the name and is also passed to drawShirt, so "blue" has to
// stay at index 0.
void paintShirtChoices(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    static constexpr const char* kNames[2] = {"blue", "white"};
    for (int shirt = 0; shirt < 2; ++shirt) {
        for (int selected = 0; selected < 2; ++selected) {
            PixelRect r = regionRect(file, std::string(kNames[shirt]) + (selected ? "_selected" : "_normal"));
            inRect(cr, r, [&] {
                if (selected) {
                    glow(cr, 256, 256, 250, palette::yellow, 0.9);
                    // The backing disc of 196 covers most of this one of 215 and leaves a yellow
                    // ring of 19 px around it.
                    disc(cr, 256, 256, 215, palette::yellow, kLineThick);
                }
                disc(cr, 256, 256, 196, shirt == 0 ? palette::skyDeep.lighter(0.5) : palette::navy.lighter(0.35),
                     kLineThick);
                drawShirt(cr, 256, 262, 330, shirt);
                if (selected) drawTick(cr, 410, 100, 52);
            });
        }
    }
}

// Fills one card for each combination of shirt, avatar and selection, 16 in all, under names such
// as "white_avatar2_selected". The same indices go to avatarLook, so the name order and the figure
// have to agree.
void paintPlayerCards(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    static constexpr Rgb kCardColours[4] = {palette::orange, palette::teal, palette::pink, palette::purple};
    static constexpr const char* kShirts[2] = {"blue", "white"};
    for (int shirt = 0; shirt < 2; ++shirt) {
        for (int avatar = 0; avatar < 4; ++avatar) {
            for (int selected = 0; selected < 2; ++selected) {
                std::string name = std::string(kShirts[shirt]) + "_avatar" + std::to_string(avatar) +
                                   (selected ? "_selected" : "_normal");
                PixelRect r = regionRect(file, name);
                inRect(cr, r, [&] {
                    if (selected) {
                        roundedRect(cr, 4, 4, r.w - 8, r.h - 8, 40);
                        fillOutlined(cr, palette::yellow, kLineThick);
                    }
                    // A selected card is inset further than its yellow plate, 20 px against 4,
                    // which leaves a 16 px frame. A normal card has no plate and uses 10 px.
                    double inset = selected ? 20 : 10;
                    roundedRect(cr, inset, inset, r.w - 2 * inset, r.h - 2 * inset, 32);
                    verticalGradient(cr, inset, r.h - inset, kCardColours[avatar].lighter(0.35), kCardColours[avatar]);
                    cairo_fill_preserve(cr);
                    setColour(cr, palette::ink);
                    cairo_set_line_width(cr, kLineMedium + 1);
                    cairo_stroke(cr);
                    cairo_save(cr);
                    // Centres a figure taken as 228 units wide: on a 300 px card, the scaled width
                    // of 223.44 leaves 38.28 px on the left. The move comes before the scale, so
                    // this offset and the 44 px from the top are in card pixels.
                    cairo_translate(cr, (r.w - 228 * 0.98) / 2, 44);
                    cairo_scale(cr, 0.98, 0.98);
                    Pose pose = idlePose(0.1);
                    if (selected) {
                        pose = cheerPose(0.25);
                    }
                    drawFigure(cr, avatarLook(avatar, shirt), pose, Facing::Front);
                    cairo_restore(cr);
                    // The tick goes on after the transform is restored, so it keeps its size and
                    // sits in the upper right corner, over the figure.
                    if (selected) drawTick(cr, r.w - 54, 54, 34);
                });
            }
        }
    }
}

}  // namespace pralvio::artgen
