// The bounce game's falling objects, each drawn as the thing it is inside its collision outline, so what the
// ball hits is what the player sees.
#include "FallingObjects.h"
#include "Art.h"

#include <cmath>
#include <utility>
#include <vector>

namespace pralvio::artgen {

namespace {

using Points = std::vector<std::pair<double, double>>;

// The bodies of game/entities/SpawnableObjectEntity.cpp, in pixels of each object's region.
const Points kOutlines[kFallingObjectCount] = {
    {{3, 112}, {17, 60}, {102, 2}, {117, 26}, {72, 57}, {77, 93}, {62, 109}, {22, 109}},
    {{5, 18}, {50, 34}, {137, 2}, {135, 78}, {69, 45}, {69, 169}, {13, 169}, {13, 61}, {0, 38}},
    {{0, 0}, {137, 0}, {137, 177}, {0, 177}},
    {{0, 0}, {137, 0}, {137, 91}, {13, 91}, {13, 170}, {0, 170}},
    {{104, 0}, {139, 36}, {72, 109}, {0, 124}, {31, 85}, {56, 22}},
    {{0, 20}, {63, 0}, {72, 15}, {136, 15}, {137, 113}, {65, 113}, {65, 101}, {28, 113}},
    {{12, 15}, {104, 9}, {122, 60}, {97, 98}, {22, 96}, {0, 36}},
};

void polygon(cairo_t* cr, const Points& p, Rgb fill, double line) {
    polygonPath(cr, p);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillOutlined(cr, fill, line);
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb colour) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// An old leather football boot lying on its side: toe to the left, shaft rising to the right.
void boot(cairo_t* cr) {
    const Rgb leather = hex(0x9a5a2c);
    polygon(cr, kOutlines[0], leather, 0);
    // Toe cap and heel counter in a darker leather, the sole and its studs in black.
    polygon(cr, {{3, 112}, {10, 84}, {30, 82}, {34, 110}}, leather.darker(0.25), 0);
    polygon(cr, {{52, 100}, {60, 60}, {74, 58}, {77, 93}, {62, 109}}, leather.darker(0.25), 0);
    polygon(cr, {{0, 118}, {6, 94}, {60, 94}, {78, 84}, {80, 118}}, palette::ink, 0);
    // Studs under the sole, light so they show at the size the boot falls.
    for (double x : {14.0, 32.0, 50.0, 68.0}) {
        roundedRect(cr, x - 5, 101, 10, 8, 2);
        fillOutlined(cr, palette::grey, 0);
    }
    // The shaft's opening, with the lining showing.
    capsule(cr, 101, 4, 116, 25, 10, hex(0xe8c79a), kLineThin);
    // Laces crossing between two rows of eyelets up the instep.
    for (int i = 0; i < 4; ++i) {
        const double x = 30 + i * 16, y = 68 - i * 12;
        line(cr, x, y - 6, x + 14, y - 2, 4, palette::white);
        line(cr, x, y - 2, x + 14, y - 10, 4, palette::white);
    }
    // Stitching along the vamp.
    cairo_set_dash(cr, std::vector<double>{5, 4}.data(), 2, 0);
    line(cr, 12, 92, 50, 92, 2, leather.lighter(0.45));
    line(cr, 60, 54, 100, 26, 2, leather.lighter(0.45));
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A red plastic folding chair, half open: back and legs upright, the seat swinging out to the right.
void chair(cairo_t* cr) {
    const Rgb plastic = palette::red;
    // Two steel legs and their braces behind the back.
    capsule(cr, 22, 80, 22, 165, 11, palette::grey, kLineThin);
    capsule(cr, 60, 70, 60, 165, 11, palette::grey, kLineThin);
    capsule(cr, 22, 130, 60, 130, 7, palette::greyDark, kLineThin);
    capsule(cr, 22, 150, 60, 112, 6, palette::greyDark, kLineThin);
    // Rubber feet.
    for (double x : {22.0, 60.0}) {
        roundedRect(cr, x - 8, 158, 16, 10, 3);
        fillOutlined(cr, palette::ink, 0);
    }
    // The backrest with its hand hole.
    polygon(cr, {{2, 38}, {6, 20}, {50, 34}, {66, 46}, {66, 92}, {16, 96}, {14, 62}}, plastic, kLineMedium);
    roundedRect(cr, 22, 48, 30, 12, 6);
    fillOutlined(cr, plastic.darker(0.45), kLineThin);
    // The seat swinging out on its hinge: a slab with a lighter top, and the front leg hanging from its far
    // end, braced back to the hinge.
    capsule(cr, 72, 52, 126, 72, 6, palette::greyDark, kLineThin);
    capsule(cr, 128, 34, 129, 74, 9, palette::grey, kLineThin);
    polygon(cr, {{66, 42}, {134, 6}, {134, 34}, {70, 56}}, plastic.darker(0.25), kLineMedium);
    polygon(cr, {{72, 43}, {130, 12}, {130, 22}, {74, 49}}, plastic.lighter(0.15), 0);
    disc(cr, 66, 48, 6, palette::greyDark, kLineThin);
}

// A cardboard moving box, its flaps open at the top, taped and marked fragile.
void box(cairo_t* cr) {
    const Rgb card = hex(0xc9925a);
    // Open flaps, the far ones darker.
    polygon(cr, {{4, 30}, {20, 4}, {117, 4}, {133, 30}}, card.darker(0.3), kLineMedium);
    polygon(cr, {{4, 30}, {0, 10}, {40, 18}, {50, 30}}, card.lighter(0.1), kLineThin);
    polygon(cr, {{133, 30}, {137, 10}, {97, 18}, {87, 30}}, card.lighter(0.1), kLineThin);
    // Front.
    roundedRect(cr, 3, 28, 131, 146, 4);
    fillOutlined(cr, card, kLineMedium);
    // Tape down the middle.
    setColour(cr, hex(0xe3c48c));
    cairo_rectangle(cr, 56, 30, 25, 40);
    cairo_fill(cr);
    // A shipping label and a red FRAGILE stamp with a glass.
    roundedRect(cr, 14, 84, 56, 34, 3);
    fillOutlined(cr, palette::white, kLineThin);
    for (int i = 0; i < 3; ++i) line(cr, 20, 92 + i * 9, 62 - i * 10, 92 + i * 9, 3, palette::greyDark);
    TextStyle stamp;
    stamp.size = 24;
    stamp.fill = palette::redDark;
    drawTextFit(cr, "FRAGILE", 68, 150, 112, stamp);
    cairo_move_to(cr, 100, 86);
    cairo_line_to(cr, 124, 86);
    cairo_line_to(cr, 116, 104);
    cairo_line_to(cr, 108, 104);
    cairo_close_path(cr);
    fillOutlined(cr, palette::white, kLineThin, palette::redDark);
    line(cr, 112, 104, 112, 118, 3, palette::redDark);
    line(cr, 104, 119, 120, 119, 3, palette::redDark);
}

// A corner flag: a striped pole and a chequered flag waving from it.
void cornerFlag(cairo_t* cr) {
    // The pole in red and white bands, planted at the bottom.
    roundedRect(cr, 1, 2, 11, 166, 5);
    fillOutlined(cr, palette::white, kLineThin);
    cairo_save(cr);
    roundedRect(cr, 1, 2, 11, 166, 5);
    cairo_clip(cr);
    setColour(cr, palette::red);
    for (double y = 20; y < 168; y += 36) {
        cairo_rectangle(cr, 0, y, 13, 18);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    roundedRect(cr, 1, 2, 11, 166, 5);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineThin);
    cairo_stroke(cr);
    // The flag: its free edge ripples in the wind.
    auto flagPath = [&] {
        cairo_move_to(cr, 12, 6);
        cairo_curve_to(cr, 50, -2, 90, 16, 133, 6);
        cairo_curve_to(cr, 128, 30, 138, 60, 132, 84);
        cairo_curve_to(cr, 90, 94, 50, 76, 12, 86);
        cairo_close_path(cr);
    };
    flagPath();
    setColour(cr, palette::yellow);
    cairo_fill(cr);
    cairo_save(cr);
    flagPath();
    cairo_clip(cr);
    setColour(cr, palette::red);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 0) {
                cairo_rectangle(cr, 12 + col * 31, row * 30, 31, 30);
                cairo_fill(cr);
            }
    // A fold of shade where the flag turns away.
    setColour(cr, palette::ink, 0.15);
    cairo_rectangle(cr, 70, 0, 22, 95);
    cairo_fill(cr);
    cairo_restore(cr);
    flagPath();
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    disc(cr, 6, 4, 7, palette::gold, kLineThin);
}

// A squeezy sports water bottle lying diagonally, cap at the top right.
void bottle(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 72, 58);
    cairo_rotate(cr, std::atan2(-92.0, 106.0));
    // Body of clear blue plastic with the water inside and a white label band.
    roundedRect(cr, -60, -24, 96, 48, 16);
    fillOutlined(cr, hex(0x9fdcf5), kLineMedium);
    cairo_save(cr);
    roundedRect(cr, -60, -24, 96, 48, 16);
    cairo_clip(cr);
    setColour(cr, palette::cyan);
    cairo_rectangle(cr, -62, -4, 100, 30);
    cairo_fill(cr);
    setColour(cr, palette::white);
    cairo_rectangle(cr, -40, -26, 30, 52);
    cairo_fill(cr);
    setColour(cr, palette::blue);
    cairo_rectangle(cr, -36, -26, 4, 52);
    cairo_rectangle(cr, -18, -26, 4, 52);
    cairo_fill(cr);
    cairo_restore(cr);
    roundedRect(cr, -60, -24, 96, 48, 16);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineMedium);
    cairo_stroke(cr);
    // A shine along the top.
    capsule(cr, 0, -14, 26, -14, 5, palette::white, 0);
    // Grip ridges, the screw cap and the push-pull spout.
    for (int i = 0; i < 3; ++i) line(cr, -52 + i * 8, -16, -52 + i * 8, 16, 2.5, palette::blueDark);
    roundedRect(cr, 34, -17, 18, 34, 5);
    fillOutlined(cr, palette::blue, kLineMedium);
    roundedRect(cr, 50, -8, 14, 16, 4);
    fillOutlined(cr, palette::white, kLineThin);
    cairo_restore(cr);
}

// A team kit bag: a blue holdall with its strap, a zip and a towel hanging out of it.
void kitBag(cairo_t* cr) {
    const Rgb fabric = palette::blueDark;
    polygon(cr, {{6, 30}, {40, 18}, {134, 18}, {135, 111}, {30, 111}}, fabric, kLineMedium);
    // The round end panel with a ball on it.
    ellipse(cr, 112, 64, 21, 44, fabric.darker(0.2), kLineThin);
    drawBall(cr, 112, 64, 13);
    // Piping along the bottom and the zip along the top with its puller.
    line(cr, 34, 100, 92, 100, 4, palette::white);
    line(cr, 40, 28, 96, 28, 5, palette::ink);
    for (double x = 44; x < 96; x += 6) line(cr, x, 25, x, 31, 1.5, palette::grey);
    capsule(cr, 94, 28, 96, 40, 6, palette::yellow, kLineThin);
    // The carrying strap over the top.
    cairo_move_to(cr, 30, 24);
    cairo_curve_to(cr, 40, 0, 62, -2, 70, 20);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_move_to(cr, 30, 24);
    cairo_curve_to(cr, 40, 0, 62, -2, 70, 20);
    setColour(cr, palette::greyDark);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // A white towel with red stripes spilling out of the open end.
    polygon(cr, {{2, 22}, {26, 20}, {40, 60}, {36, 111}, {18, 98}, {14, 60}}, palette::shirtWhite, kLineThin);
    line(cr, 12, 44, 32, 42, 5, palette::red);
    line(cr, 16, 70, 37, 70, 5, palette::red);
}

// A roll of white sports tape seen from above at an angle, its loose end curling off.
void tapeRoll(cairo_t* cr) {
    const Rgb tape = palette::shirtWhite;
    // The roll's side, then its top with the cardboard core.
    cairo_save(cr);
    cairo_translate(cr, 61, 0);
    cairo_new_path(cr);
    cairo_move_to(cr, -57, 44);
    cairo_line_to(cr, -57, 62);
    cairo_curve_to(cr, -57, 108, 57, 108, 57, 62);
    cairo_line_to(cr, 57, 44);
    cairo_close_path(cr);
    fillOutlined(cr, tape.darker(0.12), kLineMedium);
    for (int i = 1; i < 4; ++i) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 44 + i * 6);
        cairo_scale(cr, 1, 0.62);
        cairo_arc(cr, 0, 0, 56, 0.15 * M_PI, 0.85 * M_PI);
        cairo_restore(cr);
        setColour(cr, palette::grey);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    ellipse(cr, 0, 44, 57, 34, tape, kLineMedium);
    ellipse(cr, 0, 44, 27, 16, palette::wood, kLineThin);
    ellipse(cr, 0, 46, 19, 10, palette::ink, 0);
    cairo_restore(cr);
    // The loose end.
    polygon(cr, {{100, 70}, {118, 62}, {112, 92}, {96, 96}}, tape, kLineThin);
}

}  // namespace

void drawFallingObject(cairo_t* cr, int index, const PixelRect& r) {
    inRect(cr, r, [&] {
        // Drawn a little inside the outline so the ink stroke stays in the region, and clipped to the
        // outline so nothing shows where the body is not.
        cairo_translate(cr, 4, 4);
        cairo_scale(cr, (r.w - 8.0) / r.w, (r.h - 8.0) / r.h);
        cairo_save(cr);
        polygonPath(cr, kOutlines[index]);
        cairo_clip(cr);
        switch (index) {
            case 0:
                boot(cr);
                break;
            case 1:
                chair(cr);
                break;
            case 2:
                box(cr);
                break;
            case 3:
                cornerFlag(cr);
                break;
            case 4:
                bottle(cr);
                break;
            case 5:
                kitBag(cr);
                break;
            default:
                tapeRoll(cr);
                break;
        }
        cairo_restore(cr);
        // The boot fills its whole outline, so the outline is its ink line.
        if (index == 0) {
            polygonPath(cr, kOutlines[0]);
            setColour(cr, palette::ink);
            cairo_set_line_width(cr, kLineMedium);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    });
}

}  // namespace pralvio::artgen
