/*
 * Paints the full-page backdrops of the image pack, along with scenery such as crowds, floodlights
 * and rays that code outside can call too. A painter takes its width and height from the manifest
 * entry, but many vertical positions are fixed pixels that suit a page 2208 high. Scenes are built
 * from back to front, so the order of calls decides what hides what. Pages with scattered detail
 * make one Rng from the file path and pass it by reference through the helpers; adding, removing
 * or reordering a random draw therefore changes the details drawn after it.
 */
#include "Art.h"
#include "Characters.h"
#include "Kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pralvio::artgen {

namespace {

// Heights in the portrait backgrounds, pixels from the top.
constexpr double kPressDeskTop = 2208 - 521;  // the avatar stands on this line
// The factor 0.796 is measured from the bottom, so the plate's centre lies about 450 px from the
// top. It does not follow file.height.
constexpr double kScorePlateY = 2208 * (1 - 0.796);

// Draws the text twice with the same maximum width, so shadow and title are fitted alike. At size
// 300 the outline is 27 wide and the shadow sits 12 px right and 24 px down.
void title(cairo_t* cr, std::string_view text, double cx, double cy, double size, double maxWidth,
           Rgb fill = palette::yellow) {
    TextStyle style;
    style.size = size;
    style.fill = fill;
    style.outlineWidth = size * 0.09;
    // A drop shadow first, then the outlined title.
    TextStyle shadow = style;
    // Fill and outline are both ink, which turns the copied style into a solid silhouette as thick
    // as the outlined title.
    shadow.fill = palette::ink;
    shadow.outline = palette::ink;
    drawTextFit(cr, text, cx + size * 0.04, cy + size * 0.08, maxWidth, shadow);
    drawTextFit(cr, text, cx, cy, maxWidth, style);
}

// The paint covers the whole clip area, not just the part down to h, so callers draw the stands
// and the pitch afterwards.
void daySky(cairo_t* cr, double w, double h, Rng& rng) {
    verticalGradient(cr, 0, h, palette::skyDeep, palette::sky);
    cairo_paint(cr);
    for (int i = 0; i < 6; ++i) {
        double x = rng.range(0, w);
        double y = rng.range(80, h * 0.8);
        // One cloud is three overlapping discs without outline. For x = 500 they sit at 430, 500
        // and 570, the middle one 36 px higher.
        for (int j = 0; j < 3; ++j) disc(cr, x + j * 70 - 70, y - (j == 1 ? 36 : 0), 64, palette::white, 0);
    }
}

// The stands with their ad board; `adText` writes the game's name on the board, else a row of stars, for
// pages whose figures stand in front of it and would hide part of a word.
void stadium(cairo_t* cr, double w, double standsTop, double pitchTop, bool night, Rng& rng, bool adText = true) {
    // The roof reaches 30 px below standsTop, where the stand is painted over it. These shapes run
    // 30 px past both sides so that their rounded corners and side outlines fall outside the page.
    roundedRect(cr, -30, standsTop - 60, w + 60, 90, 20);
    fillOutlined(cr, night ? palette::greyDark : palette::grey, kLineThick);
    roundedRect(cr, -30, standsTop, w + 60, pitchTop - standsTop + 20, 10);
    fillOutlined(cr, night ? palette::navy : palette::boardBlue, kLineThick);
    // Heads may spill a little below the end of this area; the ad board, drawn next, starts there
    // and covers them.
    drawCrowd(cr, 0, standsTop + 30, w, pitchTop - 60, 17, rng);
    cairo_rectangle(cr, -10, pitchTop - 60, w + 20, 60);
    fillOutlined(cr, palette::red, kLineMedium);
    TextStyle ad;
    ad.size = 38;
    ad.fill = palette::white;
    if (adText) {
        // Words are 460 px apart and at most 320 wide, which leaves a gap of at least 140 px
        // between them.
        for (double x = 180; x < w; x += 460) drawTextFit(cr, "PRALVIO", x, pitchTop - 30, 320, ad);
        return;
    }
    for (double x = 40; x < w; x += 120) {
        starPath(cr, x, pitchTop - 30, 20, 9, 5);
        setColour(cr, palette::white);
        cairo_fill(cr);
    }
}

// Stripes start with the light green and go on until one would begin at or below h; the last may
// run off the page. With top 1500 and h 2208 there are six, the last starting at 2200. The chalk
// line lies 160 px below the top, inside the second stripe.
void pitchBelow(cairo_t* cr, double w, double top, double h) {
    for (int i = 0; top + i * 140 < h; ++i) {
        setColour(cr, i % 2 ? palette::grassDark : palette::grassLight);
        cairo_rectangle(cr, 0, top + i * 140, w, 140);
        cairo_fill(cr);
    }
    setColour(cr, palette::chalk, 0.9);
    cairo_set_line_width(cr, 12);
    cairo_move_to(cr, 0, top + 160);
    cairo_line_to(cr, w, top + 160);
    cairo_stroke(cr);
}

}  // namespace

void drawCrowd(cairo_t* cr, double x0, double y0, double x1, double y1, double headRadius, Rng& rng) {
    static constexpr Rgb kColours[7] = {palette::red,  palette::yellow, palette::white, palette::orange,
                                        palette::cyan, palette::pink,   palette::blue};
    const double step = headRadius * 2.8;
    for (double y = y0 + headRadius; y < y1; y += step) {
        for (double x = x0 + headRadius; x < x1; x += step) {
            double jx = rng.range(-headRadius * 0.4, headRadius * 0.4);
            double jy = rng.range(-headRadius * 0.3, headRadius * 0.3);
            // The bound must match the size of kColours; change both together.
            Rgb shirt = kColours[rng.below(7)];
            ellipse(cr, x + jx, y + jy + headRadius * 1.1, headRadius * 1.2, headRadius * 0.8, shirt, 2.5);
            // Drawn after the body so that the head overlaps the shoulders. The skin is a random
            // blend between two tones.
            disc(cr, x + jx, y + jy, headRadius * 0.75, hex(0xe8b894).mix(hex(0x7a4b32), rng.uniform()), 2.5);
            // About one person in nine raises an arm, in the colour of the shirt.
            if (rng.below(9) == 0)
                capsule(cr, x + jx + headRadius, y + jy, x + jx + headRadius * 1.8, y + jy - headRadius * 1.6,
                        headRadius * 0.4, shirt, 2);
        }
    }
}

// The dimensions scale with size, apart from the line widths. At 110 the housing is 154 by 99 px,
// with two rows of three lamps spaced 48.4 px across and 44 px down. The glow comes first so that
// it stays behind the housing.
void drawFloodlight(cairo_t* cr, double cx, double cy, double size) {
    glow(cr, cx, cy, size * 2.6, palette::paper, 0.55);
    roundedRect(cr, cx - size * 0.7, cy - size * 0.45, size * 1.4, size * 0.9, size * 0.12);
    fillOutlined(cr, palette::greyDark, kLineMedium);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            disc(cr, cx - size * 0.44 + c * size * 0.44, cy - size * 0.2 + r * size * 0.4, size * 0.16, palette::paper,
                 2);
}

// Paints the whole clip area in a, then lays wedges of b over the even sectors. With count 28 that
// makes 14 wedges of about 12.9 degrees. An odd count would put two b wedges side by side where
// the circle closes. The radius must reach past the page corners, or the wedge ends show.
void drawRays(cairo_t* cr, double cx, double cy, double radius, Rgb a, Rgb b, int count) {
    setColour(cr, a);
    cairo_paint(cr);
    for (int i = 0; i < count; i += 2) {
        double a0 = i * 2 * M_PI / count;
        double a1 = (i + 1) * 2 * M_PI / count;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + radius * std::cos(a0), cy + radius * std::sin(a0));
        cairo_line_to(cr, cx + radius * std::cos(a1), cy + radius * std::sin(a1));
        cairo_close_path(cr);
        setColour(cr, b);
        cairo_fill(cr);
    }
}

void paintPressRoom(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    Rng rng(file.path);
    // Sponsor wall: a grid of logos behind the speaker.
    setColour(cr, palette::shirtWhite);
    cairo_paint(cr);
    // Seven rows fit above the desk, as 6 * 260 is below 1687 and 7 * 260 is not. Columns start at
    // -1 because odd rows are shifted by half a column: there column -1 lands on x = 0 and fills
    // the left edge.
    for (int row = 0; row * 260 < kPressDeskTop; ++row)
        for (int col = -1; col * 330 < w; ++col) {
            double x = col * 330 + (row % 2) * 165 + 165;
            double y = row * 260 + 130;
            // Alternates balls and words like a chessboard. In row 0, column -1 the remainder is
            // -1, which is why the test compares with 0 and not with 1.
            if ((row + col) % 2 == 0) {
                drawBall(cr, x, y, 58, row * 20.0);
            } else {
                TextStyle logo;
                logo.size = 64;
                logo.fill = palette::blue;
                drawTextFit(cr, "PRALVIO", x, y, 280, logo);
            }
        }
    // Tints the wall from black down to navy. The gradient is set before the group opens and is
    // still the current source inside it. The group is transparent outside the rectangle, so
    // painting it at 12 percent leaves the desk area alone.
    verticalGradient(cr, 0, kPressDeskTop, hex(0x000000), palette::navy);
    cairo_push_group(cr);
    cairo_rectangle(cr, 0, 0, w, kPressDeskTop);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.12);
    // Side spotlights.
    glow(cr, 120, 200, 500, palette::yellow, 0.35);
    glow(cr, w - 120, 200, 500, palette::yellow, 0.35);
    // The desk: cloth front with the screen's name.
    cairo_rectangle(cr, -10, kPressDeskTop, w + 20, h - kPressDeskTop + 10);
    fillOutlined(cr, palette::navy, kLineThick);
    cairo_rectangle(cr, -10, kPressDeskTop, w + 20, 40);
    fillOutlined(cr, palette::wood, kLineMedium);
    // The plate is 140 high and starts 90 below the desk top, so its middle is at 160, where the
    // text is placed.
    roundedRect(cr, w / 2 - 480, kPressDeskTop + 90, 960, 140, 24);
    fillOutlined(cr, palette::blue, kLineMedium);
    TextStyle plate;
    plate.size = 72;
    plate.fill = palette::white;
    plate.outlineWidth = 5;
    drawTextFit(cr, "CONFERENZA STAMPA", w / 2, kPressDeskTop + 160, 880, plate);
    // Journalists in front of the desk with microphones and cameras raised.
    for (int i = 0; i < 9; ++i) {
        // Nine people share the width between 60 and w - 60, before a random shift of up to 20 px.
        double x = 60 + i * (w - 120) / 8 + rng.range(-20, 20);
        double y = h - 70 + rng.range(-20, 20);
        ellipse(cr, x, y + 90, 110, 90, palette::greyDark.mix(palette::ink, rng.uniform() * 0.6), kLineMedium);
        disc(cr, x, y - 20, 62, palette::ink.lighter(0.15 + 0.1 * rng.uniform()), kLineMedium);
        // Numbers 1, 4 and 7 hold a microphone, 2, 5 and 8 a camera; 0, 3 and 6 have empty hands.
        if (i % 3 == 1) {
            capsule(cr, x + 40, y - 10, x + 110, y - 190, 14, palette::greyDark, kLineThin);
            ellipse(cr, x + 114, y - 210, 24, 30, palette::ink, kLineThin);
        } else if (i % 3 == 2) {
            roundedRect(cr, x - 60, y - 170, 120, 80, 12);
            fillOutlined(cr, palette::ink.lighter(0.2), kLineMedium);
            disc(cr, x, y - 130, 28, palette::greyDark, kLineThin);
            disc(cr, x, y - 130, 14, palette::skyDeep, 0);
        }
    }
}

void paintStadium(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    Rng rng(file.path);
    verticalGradient(cr, 0, 700, palette::nightDeep, palette::night);
    cairo_paint(cr);
    // Stars stay above 500 px, clear of the roof, whose top edge is at 560.
    for (int i = 0; i < 80; ++i) disc(cr, rng.range(0, w), rng.range(0, 500), rng.range(2, 5), palette::white, 0);
    drawFloodlight(cr, 170, 260, 110);
    drawFloodlight(cr, w - 170, 260, 110);
    stadium(cr, w, 620, 1500, true, rng);
    pitchBelow(cr, w, 1500, h);
    // Light falling on the pitch.
    glow(cr, w / 2, 1900, 900, palette::paper, 0.25);
}

// The path picks the scene by substring: the home page, the shirt page, or the players' tunnel for
// whatever else is sent here.
void paintMenuPage(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    Rng rng(file.path);
    const double cx = w / 2;
    if (file.path.find("04-Home") != std::string::npos) {
        daySky(cr, w, 900, rng);
        stadium(cr, w, 760, 1380, false, rng, false);
        pitchBelow(cr, w, 1380, h);
        glow(cr, cx, 520, 620, palette::yellow, 0.6);
        title(cr, "Pralvio", cx, 470, 300, 1100);
        drawRibbon(cr, cx, 700, 900, 120, palette::red, "La tua carriera nel calcio", 62);
        // Save and restore keep the 2.2 scale and the shift from carrying over to the second
        // figure. The left one is moved by 228 units, 501.6 px once scaled, plus 10 px; the right
        // one starts 10 px right of the centre.
        cairo_save(cr);
        cairo_translate(cr, cx - 228 * 2.2 - 10, 980);
        cairo_scale(cr, 2.2, 2.2);
        drawFigure(cr, avatarLook(0, 0), cheerPose(0.1), Facing::Front);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, cx + 10, 980);
        cairo_scale(cr, 2.2, 2.2);
        drawFigure(cr, avatarLook(2, 1), cheerPose(0.6), Facing::Front);
        cairo_restore(cr);
        drawBall(cr, cx, 1770, 90, 30);
    } else if (file.path.find("05-Maglie") != std::string::npos) {
        // Dressing room: a row of lockers with shirts hanging.
        setColour(cr, hex(0xdfe7f2));
        cairo_paint(cr);
        // Lockers are 280 wide at steps of 300, leaving gaps of 20 px. The first starts at -60 and
        // the loop runs past w, so both page edges cut through the row. They end at 1720, where
        // the floor begins.
        for (int i = 0; i * 300 < w + 300; ++i) {
            double x = i * 300 - 60;
            roundedRect(cr, x, 220, 280, 1500, 16);
            fillOutlined(cr, i % 2 ? palette::blue.lighter(0.55) : palette::blue.lighter(0.65), kLineMedium);
            for (int v = 0; v < 4; ++v)
                capsule(cr, x + 60, 280 + v * 22, x + 220, 280 + v * 22, 8, palette::blue.lighter(0.3), 0);
        }
        cairo_rectangle(cr, -10, 1720, w + 20, h);
        fillOutlined(cr, palette::wood, kLineThick);
        cairo_rectangle(cr, -10, 1720, w + 20, 60);
        fillOutlined(cr, palette::woodDark, kLineMedium);
        glow(cr, cx, 1104, 700, palette::white, 0.8);
        title(cr, "Scegli la maglia", cx, 480, 130, 1100);
    } else {
        // The players' tunnel opening onto a sunny stadium.
        setColour(cr, palette::navy);
        cairo_paint(cr);
        // Builds the tunnel opening as a path. It is a lambda because clipping uses the path up
        // and the outline needs it again. With y pointing down, the arc from pi to 2 pi passes
        // over the top, at y = 60.
        auto arch = [&] {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 700, h);
            cairo_line_to(cr, cx - 700, 760);
            cairo_arc(cr, cx, 760, 700, M_PI, 2 * M_PI);
            cairo_line_to(cr, cx + 700, h);
            cairo_close_path(cr);
        };
        // The clip keeps the sunny scene inside the opening; without it the sky's full paint would
        // cover the navy walls. The restore below lifts it before the rings are drawn.
        cairo_save(cr);
        arch();
        cairo_clip(cr);
        daySky(cr, w, 900, rng);
        stadium(cr, w, 640, 1180, false, rng);
        pitchBelow(cr, w, 1180, h);
        glow(cr, cx, 1104, 800, palette::white, 0.45);
        cairo_restore(cr);
        // Rings are as wide as their spacing, so they touch without overlapping. Radii go from 712
        // to 1020 and the opacity from 0.08 to 0.64, which darkens the vault outwards.
        for (int i = 0; i < 8; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, 760, 712 + i * 44, M_PI, 2 * M_PI);
            setColour(cr, palette::ink, 0.08 * (i + 1));
            cairo_set_line_width(cr, 44);
            cairo_stroke(cr);
        }
        // Stroked last, so the thick line hides the edge of the clipped scene and the inner rim of
        // the first ring.
        arch();
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, kLineThick + 4);
        cairo_stroke(cr);
        title(cr, "Scegli il giocatore", cx, 250, 120, 1100);
    }
}

void paintScoreBackground(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    // rfind with start 0 can match at the beginning only, so this is a prefix test.
    const bool final = file.path.rfind("scorefinal/", 0) == 0;
    drawRays(cr, w / 2, h * 0.5, 2000, final ? palette::purple : palette::skyDeep,
             final ? palette::purple.lighter(0.12) : palette::skyDeep.lighter(0.12), 28);
    glow(cr, w / 2, h * 0.5, 900, palette::white, 0.35);
    // Confetti and stars around the picture that the screen puts in the middle.
    Rng rng(file.path);
    static constexpr Rgb kConfetti[5] = {palette::red, palette::yellow, palette::white, palette::green, palette::pink};
    // On a page 2208 high the centres lie between 560 and 1888. That keeps the pieces below the
    // score plate, which ends near 525, and above the grass strip at 1908.
    for (int i = 0; i < 70; ++i) {
        double x = rng.range(20, w - 20);
        double y = rng.range(560, h - 320);
        cairo_save(cr);
        // Moving the origin before rotating turns the piece about its own centre, since the
        // rectangle is drawn around 0, 0.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rng.range(0, M_PI));
        roundedRect(cr, -16, -8, 32, 16, 4);
        fillOutlined(cr, kConfetti[i % 5], 2.5);
        cairo_restore(cr);
    }
    for (int i = 0; i < 8; ++i) {
        // The margins are tighter than for confetti because a star reaches up to 40 px from its
        // centre: 340 - 40 stops it right at the grass.
        starPath(cr, rng.range(60, w - 60), rng.range(600, h - 340), rng.range(24, 40), 11, 5);
        fillOutlined(cr, palette::yellow, kLineThin);
    }
    title(cr, final ? "CAPITANO" : "CONVOCAZIONE", w / 2, 200, 120, w - 120);
    // Score plate: the game writes the digits right-aligned just left of the centre. "PUNTI" is a tab on the
    // plate's top edge over the digits, so it is read before them as in the game's score bar, and the ball
    // of the score bar sits on the right.
    TextStyle label;
    label.size = 52;
    label.fill = palette::yellow;
    label.outlineWidth = 4;
    // The tab must be drawn before the plate, which hides its lower 45 px and leaves 65 px
    // showing. The word is placed in that visible part.
    roundedRect(cr, 170, kScorePlateY - 140, 300, 110, 26);
    fillOutlined(cr, palette::navy, kLineThick);
    drawTextFit(cr, "PUNTI", 320, kScorePlateY - 104, 260, label);
    roundedRect(cr, 120, kScorePlateY - 75, w - 240, 150, 40);
    fillOutlined(cr, palette::navy, kLineThick);
    // The dark window for the digits ends exactly at the page centre.
    roundedRect(cr, 150, kScorePlateY - 55, w / 2 - 150, 110, 26);
    fillOutlined(cr, palette::nightDeep, kLineMedium, palette::cyan.darker(0.2));
    drawBall(cr, w * 0.72, kScorePlateY, 50, 20);
    for (int side : {-1, 1}) {
        starPath(cr, w * 0.72 + side * 120, kScorePlateY, 34, 15, 5);
        fillOutlined(cr, palette::yellow, kLineThin);
    }
    // A strip of pitch under the buttons.
    cairo_rectangle(cr, -10, h - 300, w + 20, 320);
    fillOutlined(cr, palette::grassDark, kLineThick);
    setColour(cr, palette::grassLight);
    cairo_rectangle(cr, 0, h - 220, w, 90);
    cairo_fill(cr);
}

void paintCreditsBackground(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const double w = file.width;
    const double h = file.height;
    Rng rng(file.path);
    // Built by hand because it needs three colours, dark at both ends and lighter in the middle,
    // while verticalGradient takes two.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::nightDeep.r, palette::nightDeep.g, palette::nightDeep.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, palette::night.r, palette::night.g, palette::night.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::nightDeep.r, palette::nightDeep.g, palette::nightDeep.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up only the one made here.
    cairo_pattern_destroy(p);
    for (int i = 0; i < 140; ++i) disc(cr, rng.range(0, w), rng.range(0, h), rng.range(2, 6), palette::white, 0);
    drawFloodlight(cr, 150, 700, 90);
    drawFloodlight(cr, w - 150, 700, 90);
    // A faint pitch seen from above in the middle.
    cairo_push_group(cr);
    // The pitch is drawn opaque into a group and faded once to 35 percent, so grass does not show
    // through the chalk and crossing lines don't build up. The lines sit 40 px inside the grass,
    // and 1400 is the middle of both rectangles.
    roundedRect(cr, 140, 900, w - 280, 1000, 30);
    setColour(cr, palette::grassDark);
    cairo_fill(cr);
    cairo_rectangle(cr, 180, 940, w - 360, 920);
    setColour(cr, palette::chalk);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    cairo_move_to(cr, 180, 1400);
    cairo_line_to(cr, w - 180, 1400);
    cairo_stroke(cr);
    // The stroke before has emptied the path, so no stray line joins the halfway line to the
    // circle.
    cairo_arc(cr, w / 2, 1400, 160, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.35);
}

// Paints one colour and varies only its opacity. It is the colour at the top and bottom of the
// credits background, so text passing under a mask seems to fade into the sky. A path other than
// the top mask's gets the bottom version.
void paintCreditsMask(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    const bool top = file.path == "credits/mask_top.png";
    const double h = file.height;
    const Rgb c = palette::nightDeep;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    // The credits' back button sits on the bottom mask, up to about 170 px of it: that part is fully opaque,
    // so the rolling lines have faded out before they reach the button.
    if (top) {
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 1.0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0.0);
    } else {
        // Stops are fractions of the height. The lower 58 percent is fully opaque, so covering 170
        // px takes a mask at least 294 px high.
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.0);
        cairo_pattern_add_color_stop_rgba(p, 0.3, c.r, c.g, c.b, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 0.42, c.r, c.g, c.b, 1.0);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 1.0);
    }
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

}  // namespace pralvio::artgen
