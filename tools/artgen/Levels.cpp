/*
 * Paints the pitches and sprite sheets of the mini-games with cairo. A paint function takes a
 * manifest file and either covers the whole picture or looks up named rectangles with regionRect
 * and fills those. Helpers given a PixelRect work in sheet coordinates; grass, adBoards, burst and
 * drawGoal draw from a local origin, so for a region they run inside inRect. The cairo context is
 * shared state: a path traced by one call is filled or stroked by a later one, and colour, line
 * width and dashes stay set. Random details come from a generator built on the file's path, so
 * draw order shapes the picture.
 */
#include "Art.h"
#include "FallingObjects.h"
#include "Kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pralvio::artgen {

namespace {

// Mown stripes of the pitches, pixels; the dribbling field repeats every 2048 px, so 256 divides it.
constexpr double kStripe = 256;

// Fills w by h from the origin: light green first, then the dark stripes, gathered into one path
// and filled once. A light and dark pair takes 512 px, so a height of 2048 holds four pairs and
// ends on dark where the next copy starts on light. A height that is not a multiple of 512 would
// break the rhythm at the seam.
void grass(cairo_t* cr, double w, double h, Rng& rng, double tufts) {
    setColour(cr, palette::grassLight);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    setColour(cr, palette::grassDark);
    for (double y = 0; y < h; y += 2 * kStripe) cairo_rectangle(cr, 0, y + kStripe, w, kStripe);
    cairo_fill(cr);
    // Small tufts; each one is drawn again one period lower and higher so a repeated field has no seam.
    for (int i = 0; i < static_cast<int>(tufts); ++i) {
        // A tuft takes x, y and len from the generator in this order. Another draw in between
        // moves the later tufts and whatever the caller places with the same generator afterwards,
        // such as the crowd of the penalty field.
        double x = rng.range(0, w);
        double y = rng.range(0, h);
        double len = rng.range(8, 18);
        // At y = 5 with len 15 the tip is at -10, above the edge; the copy at y + h shows it at h
        // - 10. The copies reuse the values already drawn, so they match.
        for (double shift : {-h, 0.0, h}) {
            setColour(cr, palette::grassDeep, 0.35);
            cairo_set_line_width(cr, 3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, x, y + shift);
            cairo_line_to(cr, x - 4, y + shift - len);
            cairo_move_to(cr, x + 6, y + shift);
            cairo_line_to(cr, x + 9, y + shift - len * 0.8);
            cairo_stroke(cr);
        }
    }
}

// Strokes the path the caller has just traced and uses it up, so the shape must be traced again
// before it can be filled or stroked once more.
void chalkLine(cairo_t* cr, double lineWidth) {
    setColour(cr, palette::chalk, 0.92);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

// Lays 320 px boards end to end, down the height when vertical and along the width otherwise. The
// count rounds up so that no gap is left at the end: a run of 700 gets three boards, the last one
// reaching to 960.
void adBoards(cairo_t* cr, double w, double h, bool vertical) {
    static constexpr Rgb kBoards[4] = {palette::blue, palette::red, palette::yellow, palette::teal};
    const double along = vertical ? h : w;
    const double across = vertical ? w : h;
    const double panel = 320;
    for (int i = 0; along > i * panel; ++i) {
        cairo_save(cr);
        if (vertical)
            cairo_translate(cr, 0, i * panel);
        else
            cairo_translate(cr, i * panel, 0);
        double pw = vertical ? across : panel;
        double ph = vertical ? panel : across;
        cairo_rectangle(cr, 0, 0, pw, ph);
        fillOutlined(cr, kBoards[i % 4], kLineMedium);
        TextStyle style;
        style.size = across * 0.42;
        // The third board of the four is yellow, where white letters would hardly show.
        style.fill = i % 4 == 2 ? palette::navy : palette::white;
        style.outlineWidth = 0;
        // With the origin at the board's centre one text call serves both directions: after the
        // quarter turn the 272 px limit (85% of 320) still runs along the board.
        cairo_translate(cr, pw / 2, ph / 2);
        if (vertical) cairo_rotate(cr, M_PI / 2);
        drawTextFit(cr, "PRALVIO", 0, 0, panel * 0.85, style);
        cairo_restore(cr);
    }
}

// The radius comes from the width alone and stays 3 px short of the edge: a region 100 px wide
// gives 47.
void ballSprite(cairo_t* cr, const PixelRect& r) {
    drawBall(cr, r.x + r.w / 2.0, r.y + r.h / 2.0, r.w / 2.0 - 3, 12);
}

// A unit circle of ink that fades from 0.45 opacity at the centre to nothing at the rim. Both
// stops carry the same colour, so only the opacity changes on the way out.
void shadowSprite(cairo_t* cr, const PixelRect& r) {
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, palette::ink.r, palette::ink.g, palette::ink.b, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, palette::ink.r, palette::ink.g, palette::ink.b, 0.0);
    // The scale must be in force before cairo_set_source, because cairo ties a pattern to the user
    // space of that moment. This is what stretches the round gradient to the region's width and
    // height.
    cairo_translate(cr, r.x + r.w / 2.0, r.y + r.h / 2.0);
    cairo_scale(cr, r.w / 2.0, r.h / 2.0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this drops the one from creation, which
    // would leak otherwise.
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void arrowSprite(cairo_t* cr, const PixelRect& r) {
    const double cx = r.x + r.w / 2.0;
    const double top = r.y + 8;
    const double bottom = r.y + r.h - 8;
    const double head = 170;
    // Seven corners, clockwise from the tip. The head is a fixed 170 px high and the shaft narrows
    // from 92 px below it to 68 px at the tail, so the region must be more than 186 px high to
    // leave room for a shaft.
    polygonPath(cr, {{cx, top},
                     {r.x + r.w - 8.0, top + head},
                     {cx + 46, top + head},
                     {cx + 34, bottom},
                     {cx - 34, bottom},
                     {cx - 46, top + head},
                     {r.x + 8.0, top + head}});
    verticalGradient(cr, top, bottom, palette::yellow, palette::orange);
    // The path is kept so the same shape can be stroked over the gradient.
    cairo_fill_preserve(cr);
    setColour(cr, palette::ink);
    cairo_set_line_width(cr, kLineThick);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    polygonPath(cr, {{cx, top + 30}, {cx + 40, top + head - 30}, {cx - 40, top + head - 30}});
    setColour(cr, palette::white, 0.35);
    cairo_fill(cr);
}

// Half the inner width as corner radius turns the ends into half circles. Four marks split the
// height into fifths: at 500 px they lie 100, 200, 300 and 400 px down.
void gaugeFrame(cairo_t* cr, const PixelRect& r) {
    roundedRect(cr, r.x + 2, r.y + 2, r.w - 4, r.h - 4, (r.w - 4) / 2.0);
    fillOutlined(cr, palette::nightDeep.lighter(0.1), kLineMedium);
    for (int i = 1; i < 5; ++i) {
        double y = r.y + r.h * i / 5.0;
        capsule(cr, r.x + 10, y, r.x + r.w - 10, y, 3, palette::grey, 0);
    }
}

// The fill is stored a quarter turn round: its left end is the bottom of the bar (empty), its right end the top.
void gaugeFill(cairo_t* cr, const PixelRect& r) {
    // The gradient uses sheet coordinates, so it has to start at r.x. Yellow sits at 55%: a bar
    // 200 px long is pure yellow 110 px from its left end.
    cairo_pattern_t* p = cairo_pattern_create_linear(r.x, 0, r.x + r.w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::green.r, palette::green.g, palette::green.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, palette::yellow.r, palette::yellow.g, palette::yellow.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::red.r, palette::red.g, palette::red.b);
    cairo_rectangle(cr, r.x, r.y + 6, r.w, r.h - 12);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    setColour(cr, palette::white, 0.35);
    cairo_rectangle(cr, r.x, r.y + 10, r.w, 8);
    cairo_fill(cr);
}

void gaugeBase(cairo_t* cr, const PixelRect& r) {
    roundedRect(cr, r.x, r.y, r.w, r.h, r.h / 2.0);
    fillOutlined(cr, palette::ink, 0);
}

// A short splash: a burst of rays and puffs that grows and fades over four frames.
void burst(cairo_t* cr, double cx, double cy, int frame) {
    // t is 0.25, 0.5, 0.75 and 1 for frames 0 to 3, and alpha falls through 0.85, 0.7, 0.55 and
    // 0.4. The alpha is applied to the puffs and the star, not to the rays.
    const double t = (frame + 1) / 4.0;
    const double alpha = 1.0 - 0.6 * t;
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4 + frame * 0.2;
        // The rays move outwards as they shorten: frame 0 spans 32.5 to 95 px from the centre,
        // frame 3 spans 70 to 110 px, while the width drops from 13.3 to 2.8. That 110 px reach
        // sets the room a cell needs round the centre.
        double r0 = 20 + 50 * t;
        double r1 = r0 + 40 + 30 * (1 - t);
        capsule(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a), cx + r1 * std::cos(a), cy + r1 * std::sin(a),
                14 * (1.2 - t), palette::yellow, kLineThin);
    }
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 + 0.5;
        double r = 30 + 45 * t;
        // The puff is drawn into a group and painted once with alpha, so fill and outline fade as
        // one shape; fading them separately would let the fill show through the line.
        cairo_push_group(cr);
        disc(cr, cx + r * std::cos(a), cy + r * std::sin(a), 26 * (1.1 - t * 0.6), palette::white, kLineThin);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    // cairo_push_group leaves the current path in place, so the star traced here is what gets
    // filled inside the group.
    starPath(cr, cx, cy, 60 * (1.1 - t * 0.5), 26 * (1.1 - t * 0.5), 8, frame * 12.0);
    cairo_push_group(cr);
    fillOutlined(cr, palette::orange, kLineMedium);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

}  // namespace

// Draws a goal of w by h from the local origin. The penalty sheet and the tutorial pages share it,
// so a change shows in both. The margins are fixed pixels: the feet of the posts stand 160 px from
// each side, and w must stay well above 320 to keep them apart.
void drawGoal(cairo_t* cr, double w, double h) {
    // Net behind the posts.
    polygonPath(cr, {{60, 30}, {w - 60, 30}, {w - 150, h - 10}, {150, h - 10}});
    setColour(cr, palette::white, 0.25);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    setColour(cr, palette::white, 0.7);
    cairo_set_line_width(cr, 3);
    // Each step adds two crossing 45 degree lines over the full height. The start at -h covers the
    // left side: the first falling line reaches x = 0 at the bottom. The clip trims what lies
    // outside the net.
    for (double x = -h; x < w + h; x += 34) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + h, h);
        cairo_move_to(cr, x + h, 0);
        cairo_line_to(cr, x, h);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Posts lean out towards the back of the net, crossbar on top.
    capsule(cr, 160, h - 12, 70, 34, 26, palette::white, kLineMedium);
    capsule(cr, w - 160, h - 12, w - 70, 34, 26, palette::white, kLineMedium);
    // Drawn last to cover the tops of both posts, which end at its two end points.
    capsule(cr, 70, 34, w - 70, 34, 26, palette::white, kLineMedium);
}

void paintPassLevel(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    Rng rng(file.path);
    PixelRect bg = regionRect(file, "background");
    inRect(cr, bg, [&] {
        const double w = bg.w;
        const double h = bg.h;
        grass(cr, w, h, rng, 500);
        cairo_new_path(cr);
        // Top and bottom edges lie 20 px outside the region, so the two side lines are what falls
        // inside. The two boxes below start at -20 as well and show three sides.
        cairo_rectangle(cr, 110, -20, w - 220, h + 40);
        chalkLine(cr, 12);
        // Penalty area and goal at the top, centre circle lower down.
        cairo_rectangle(cr, 250, -20, w - 500, 440);
        chalkLine(cr, 12);
        cairo_rectangle(cr, 420, -20, w - 840, 170);
        chalkLine(cr, 12);
        cairo_new_path(cr);
        // With y pointing down, 0.15 to 0.85 pi is the lower part of the circle, so the arc bulges
        // out of the area, whose edge is also at 420 (-20 + 440).
        cairo_arc(cr, w / 2, 420, 150, 0.15 * M_PI, 0.85 * M_PI);
        chalkLine(cr, 12);
        cairo_move_to(cr, 110, 1420);
        cairo_line_to(cr, w - 110, 1420);
        chalkLine(cr, 12);
        cairo_new_path(cr);
        cairo_arc(cr, w / 2, 1420, 230, 0, 2 * M_PI);
        chalkLine(cr, 12);
        disc(cr, w / 2, 1420, 14, palette::chalk, 0);
        disc(cr, w / 2, 300, 12, palette::chalk, 0);
        // The upper 30 of these 50 px lie above the region, leaving a 20 px strip of the goal.
        roundedRect(cr, w / 2 - 180, -30, 360, 50, 10);
        fillOutlined(cr, palette::white, kLineMedium);
    });
    for (const char* wall : {"wall_left", "wall_right"}) {
        PixelRect r = regionRect(file, wall);
        inRect(cr, r, [&] { adBoards(cr, r.w, r.h, true); });
    }
    // The sprites find their own place in the sheet from their regions, so they need no inRect,
    // and their order matters only where regions overlap.
    ballSprite(cr, regionRect(file, "ball"));
    arrowSprite(cr, regionRect(file, "arrow"));
    shadowSprite(cr, regionRect(file, "ball_shadow"));
    gaugeFill(cr, regionRect(file, "gauge_fill"));
    gaugeFrame(cr, regionRect(file, "gauge_frame"));
    gaugeBase(cr, regionRect(file, "gauge_base"));
}

void paintBounceLevel(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    Rng rng(file.path);
    PixelRect bg = regionRect(file, "background");
    inRect(cr, bg, [&] {
        const double w = bg.w;
        const double h = bg.h;
        // This only sets the source; cairo_paint spreads it. The gradient ends at 760, behind the
        // stands that begin at 640.
        verticalGradient(cr, 0, 760, palette::skyDeep, palette::sky);
        cairo_paint(cr);
        for (int i = 0; i < 5; ++i) {
            double x = rng.range(100, w - 100);
            double y = rng.range(120, 520);
            // A cloud is three discs 60 px apart with the middle one 30 px higher: x = 300 gives
            // centres at 240, 300 and 360.
            for (int j = 0; j < 3; ++j) disc(cr, x + j * 60 - 60, y - (j == 1 ? 30 : 0), 55, palette::white, 0);
        }
        // Stands with a crowd, roof and the scoreboard in the middle.
        roundedRect(cr, -20, 640, w + 40, 700, 20);
        fillOutlined(cr, palette::boardBlue, kLineThick);
        static constexpr Rgb kCrowd[6] = {palette::red,    palette::yellow, palette::white,
                                          palette::orange, palette::cyan,   palette::pink};
        // Thirteen rows, from 700 to 1252, keep the heads above the pitch that starts at 1320.
        for (double y = 700; y < 1290; y += 46)
            for (double x = 10; x < w; x += 44) {
                double jx = rng.range(-6, 6);
                disc(cr, x + jx, y + rng.range(-4, 4), 15, kCrowd[rng.below(6)], 2.5);
            }
        // The columns at 616 and 916 used below are sx - 150 and sx + 150 written out, so moving
        // sx means changing them too.
        const double sx = 766;
        const double sy = 1008;
        // The posts come before the board so that it hides their tops: they start at 1128 and the
        // board ends at 1138.
        capsule(cr, sx - 240, sy + 120, sx - 240, 1320, 22, palette::greyDark, kLineMedium);
        capsule(cr, sx + 240, sy + 120, sx + 240, 1320, 22, palette::greyDark, kLineMedium);
        roundedRect(cr, sx - 330, sy - 170, 660, 300, 30);
        fillOutlined(cr, palette::navy, kLineThick);
        TextStyle cap;
        cap.font = Font::Body;
        cap.size = 50;
        cap.fill = palette::yellow;
        drawTextFit(cr, "PALLEGGI", 616, sy - 110, 260, cap);
        drawTextFit(cr, "TEMPO", 916, sy - 110, 260, cap);
        // Both windows are centred on sy and measure 230 by 124 px; nothing is written into them
        // here.
        roundedRect(cr, 616 - 115, sy - 62, 230, 124, 18);
        fillOutlined(cr, palette::nightDeep, kLineMedium, palette::cyan.darker(0.3));
        roundedRect(cr, 916 - 115, sy - 62, 230, 124, 18);
        fillOutlined(cr, palette::nightDeep, kLineMedium, palette::teal.darker(0.3));
        // The pitch in front of the stands.
        setColour(cr, palette::grassDark);
        // The base runs to the bottom of the region. The six bands cover 1320 to 2100, and below
        // them this colour remains.
        cairo_rectangle(cr, 0, 1320, w, h - 1320);
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            setColour(cr, i % 2 ? palette::grassDark : palette::grassLight);
            cairo_rectangle(cr, 0, 1320 + i * 130, w, 130);
            cairo_fill(cr);
        }
        setColour(cr, palette::grassDeep);
        cairo_rectangle(cr, 0, 1320, w, 16);
        cairo_fill(cr);
        cairo_move_to(cr, 0, 1520);
        cairo_line_to(cr, w, 1520);
        chalkLine(cr, 10);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, w / 2, 1840);
        cairo_scale(cr, 1, 0.25);
        cairo_arc(cr, 0, 0, 420, 0, 2 * M_PI);
        // The path survives the restore, while the scale does not. Stroked under the 0.25 scale,
        // the 10 px line would thin to 2.5 px at the top and bottom of the ellipse.
        cairo_restore(cr);
        chalkLine(cr, 10);
    });
    // The ground strip beyond the background: grass edge (only its invisible body is used in play).
    PixelRect ground = regionRect(file, "ground");
    // Leaves the background's own grass alone: if the background ends at x = 1000 and the ground
    // spans 0 to 1200, the strip painted is 1000 to 1200.
    cairo_rectangle(cr, std::max<double>(ground.x, bg.x + bg.w), ground.y, ground.x + ground.w - (bg.x + bg.w),
                    ground.h);
    setColour(cr, palette::grassDeep);
    cairo_fill(cr);
    ballSprite(cr, regionRect(file, "ball"));
    // A dark ring round the ball: the crowd behind it is made of white and bright discs.
    PixelRect halo = regionRect(file, "ball_halo");
    cairo_new_path(cr);
    cairo_arc(cr, halo.x + halo.w / 2.0, halo.y + halo.h / 2.0, halo.w / 2.0 - 4, 0, 2 * M_PI);
    setColour(cr, palette::ink, 0.7);
    cairo_fill(cr);
    // The arrow pointing up at a ball above the screen: yellow with a dark edge.
    PixelRect marker = regionRect(file, "ball_marker");
    polygonPath(cr, {{marker.x + marker.w / 2.0, marker.y + 8.0},
                     {marker.x + marker.w - 8.0, marker.y + marker.h - 8.0},
                     {marker.x + 8.0, marker.y + marker.h - 8.0}});
    fillOutlined(cr, palette::yellow, kLineThick);
    // Region names are built from the index, so the manifest has to number its objects from
    // object0 up without gaps.
    for (int i = 0; i < kFallingObjectCount; ++i)
        drawFallingObject(cr, i, regionRect(file, "object" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) {
        PixelRect r = regionRect(file, "object_burst" + std::to_string(i));
        // A centre 115 px from the left leaves room for the rays, which reach 110 px in the last
        // frame.
        inRect(cr, r, [&] { burst(cr, 115, 210, i); });
    }
}

void paintIcon(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    ballSprite(cr, regionRect(file, "ball"));
}

void paintBonusBurst(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    for (int i = 0; i < 4; ++i) {
        PixelRect r = regionRect(file, "frame" + std::to_string(i));
        // The splash sits two pixels further left in its cell than the falling objects' one.
        inRect(cr, r, [&] { burst(cr, 113, 210, i); });
    }
}

void paintDribblingLevel(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    for (const char* line : {"line_left", "line_right"}) {
        PixelRect r = regionRect(file, line);
        inRect(cr, r, [&] {
            // The boards stop 14 px short of the bottom and the chalk line fills exactly that
            // strip, so the two numbers must change together.
            adBoards(cr, r.w, r.h - 14, false);
            setColour(cr, palette::chalk);
            cairo_rectangle(cr, 0, r.h - 14, r.w, 14);
            cairo_fill(cr);
        });
    }
    PixelRect goal = regionRect(file, "goal");
    inRect(cr, goal, [&] {
        const double w = goal.w;
        const double h = goal.h;
        // Net box behind the line, seen from above, then the goal line itself.
        roundedRect(cr, 380, 14, w - 760, h - 18, 10);
        setColour(cr, palette::white, 0.35);
        cairo_fill_preserve(cr);
        cairo_save(cr);
        // Clipping uses up the path, so the box is traced again below for its outline. That
        // happens after the restore, since the clip would cut off the outer half of the line.
        cairo_clip(cr);
        setColour(cr, palette::white, 0.8);
        cairo_set_line_width(cr, 3);
        for (double x = 380; x < w - 380; x += 24) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, h);
        }
        for (double y = 20; y < h; y += 24) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, w, y);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        roundedRect(cr, 380, 14, w - 760, h - 18, 10);
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, kLineMedium);
        cairo_stroke(cr);
        setColour(cr, palette::chalk);
        // Covers the top edge of the box at y = 14. The line spans 4 to 22, which puts the posts
        // at y = 13 on its middle.
        cairo_rectangle(cr, 0, 4, w, 18);
        cairo_fill(cr);
        disc(cr, 380, 13, 16, palette::white, kLineMedium);
        disc(cr, w - 380, 13, 16, palette::white, kLineMedium);
    });
}

void paintDribblingField(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    Rng rng(file.path);
    grass(cr, file.width, file.height, rng, 700);
    // Dashed lane marks help to read the speed of the run; their period divides the height.
    double dashes[2] = {64, 64};
    cairo_set_dash(cr, dashes, 2, 0);
    for (int i = 1; i <= 3; ++i) {
        cairo_move_to(cr, file.width * i / 4.0, 0);
        cairo_line_to(cr, file.width * i / 4.0, file.height);
    }
    setColour(cr, palette::chalk, 0.18);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Dashes belong to the context and would otherwise carry over to the next stroke.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void paintPenaltyLevel(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    PixelRect goal = regionRect(file, "goal");
    inRect(cr, goal, [&] { drawGoal(cr, goal.w, goal.h); });
    gaugeFill(cr, regionRect(file, "gauge_fill"));
    ballSprite(cr, regionRect(file, "ball"));
    shadowSprite(cr, regionRect(file, "ball_shadow"));
    arrowSprite(cr, regionRect(file, "arrow"));
    gaugeFrame(cr, regionRect(file, "gauge_frame"));
    gaugeBase(cr, regionRect(file, "gauge_base"));
}

void paintPenaltyField(cairo_t* cr, const ManifestFile& file, const ArtContext&) {
    Rng rng(file.path);
    const double w = file.width;
    const double h = file.height;
    // The grass covers the full picture first; stands, board and markings are then laid over it
    // from back to front.
    grass(cr, w, h, rng, 700);
    // The game puts the goal's top 120 px under the top of the picture, under the score bar, and
    // its posts stand on the goal line; the stands and their ad board lie behind the goal, seen
    // through its net, and the goal mouth in front of it is grass.
    constexpr double kBoardTop = 340, kBoardBottom = 392, kGoalLine = 404;
    // The stands end at 380, between the board's edges at 340 and 392, so the board hides where
    // they stop.
    verticalGradient(cr, 0, kBoardTop + 40, palette::night, palette::boardBlue);
    cairo_rectangle(cr, 0, 0, w, kBoardTop + 40);
    cairo_fill(cr);
    static constexpr Rgb kCrowd[5] = {palette::red, palette::yellow, palette::white, palette::cyan, palette::pink};
    for (double y = 30; y < kBoardTop; y += 40)
        for (double x = 10; x < w; x += 40)
            disc(cr, x + rng.range(-5, 5), y + rng.range(-4, 4), 13, kCrowd[rng.below(5)], 2);
    cairo_rectangle(cr, 0, kBoardTop, w, kBoardBottom - kBoardTop);
    fillOutlined(cr, palette::red, kLineMedium);
    TextStyle ad;
    ad.size = 34;
    ad.fill = palette::white;
    // Centres fall at 160, 600, 1040 and so on; a 300 px limit at 440 px spacing keeps neighbours
    // at least 140 px apart.
    for (double x = 160; x < w; x += 440) drawTextFit(cr, "PRALVIO", x, (kBoardTop + kBoardBottom) / 2, 300, ad);
    cairo_move_to(cr, 0, kGoalLine);
    cairo_line_to(cr, w, kGoalLine);
    chalkLine(cr, 14);
    // With the full h as height from 404 down, the lower edge falls below the picture and stays
    // unseen. The smaller box closes at 864.
    cairo_rectangle(cr, 110, kGoalLine, w - 220, h);
    chalkLine(cr, 14);
    cairo_rectangle(cr, 460, kGoalLine, w - 920, 460);
    chalkLine(cr, 14);
    disc(cr, w / 2, 1990, 22, palette::chalk, 0);
    cairo_new_path(cr);
    // Painted after the spot, so this faint disc darkens the spot along with the grass round it.
    cairo_arc(cr, w / 2, 1990, 130, 0, 2 * M_PI);
    setColour(cr, palette::grassDeep, 0.25);
    cairo_fill(cr);
}

}  // namespace pralvio::artgen
