/*
 * Draws the pack's basic shapes, text and football through cairo, and supplies repeatable random
 * numbers. Path builders such as roundedRect and starPath leave a path for the caller to paint,
 * usually with fillOutlined, while disc, ellipse, capsule and glow build and paint in one call.
 * Text goes through splitLines and useFont, which reads the shared face table that loadFonts
 * fills, so loadFonts has to succeed before text comes out in the intended faces. Source colour,
 * line width and similar settings stay changed on the context after most shape calls, so callers
 * set their own before painting.
 */
#include "Draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace pralvio::artgen {

namespace {

struct FontFile {
    Font font;
    const char* path;
    const char* debian;
};

// Rounded bold display face for titles and buttons, a compact bold face for longer texts.
constexpr FontFile kFontFiles[] = {
    {Font::Display, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", "fonts-comfortaa"},
    {Font::Body, "/usr/share/fonts/opentype/dosis/Dosis-Bold.otf", "fonts-dosis"},
    {Font::Digits, "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf", "fonts-dosis"},
};

FT_Library gFreeType = nullptr;
// Indexed by the numeric value of Font, so its length has to keep up with that enum.
cairo_font_face_t* gFaces[3] = {nullptr, nullptr, nullptr};

cairo_font_face_t* faceFor(Font font) {
    return gFaces[static_cast<int>(font)];
}

// The pieces are views into `text` and must not outlive it. The result has at least one entry:
// "a\nb" gives "a" and "b", "a\n" gives "a" and an empty line, and empty text gives one empty
// line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Changes the context's font, so the callers wrap it in cairo_save and cairo_restore. Without a
// loaded face only the size changes.
void useFont(cairo_t* cr, const TextStyle& style) {
    cairo_font_face_t* face = faceFor(style.font);
    if (face) cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, style.size);
}

}  // namespace

// Linear per component and not clamped: 0.2 mixed towards 1.0 with t = 0.5 gives 0.6, and t
// outside 0 to 1 runs past either colour.
Rgb Rgb::mix(Rgb o, double t) const {
    return Rgb{r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t};
}

Rng::Rng(std::string_view name) {
    // FNV-1a over the name gives each file its own fixed sequence.
    std::uint64_t h = 1469598103934665603ull;
    for (char c : name) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed, and the
        // same name would give different art on different platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    mState = h;
}

// The state only steps by an odd constant, so it passes through all 64-bit values before
// repeating; the shifts and multiplications scramble a copy of it.
std::uint64_t Rng::next() {
    mState += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = mState;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the
    // largest result is just below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

bool loadFonts(std::string& error) {
    if (gFreeType) return true;
    if (FT_Init_FreeType(&gFreeType) != 0) {
        error = "FreeType could not be initialised";
        return false;
    }
    for (const FontFile& f : kFontFiles) {
        FT_Face face = nullptr;
        if (FT_New_Face(gFreeType, f.path, 0, &face) != 0) {
            error = std::string("font ") + f.path + " is missing: apt-get install " + f.debian;
            return false;
        }
        // Cairo does not take ownership of the FreeType face, so the face and its library must
        // stay alive as long as the cairo face is in use.
        gFaces[static_cast<int>(f.font)] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> fontFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const FontFile& f : kFontFiles) files.emplace_back(f.path, f.debian);
    return files;
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    if (w <= 0 || h <= 0) return;
    // Limits the corners to half the shorter side: a 10 x 8 rectangle asked for radius 6 gets 4. A
    // larger radius would make the arcs overlap.
    double r = std::max(0.0, std::min({radius, w / 2, h / 2}));
    // Stops cairo from joining an earlier current point to the first arc with a stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillOutlined(cairo_t* cr, Rgb fill, double lineWidth, Rgb line) {
    setColour(cr, fill);
    if (lineWidth <= 0) {
        cairo_fill(cr);
        return;
    }
    // The path is kept for the stroke, which straddles it: a width of 8 reaches 4 pixels outside
    // the shape.
    cairo_fill_preserve(cr);
    setColour(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void disc(cairo_t* cr, double cx, double cy, double radius, Rgb fill, double lineWidth, Rgb line) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    fillOutlined(cr, fill, lineWidth, line);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb fill, double lineWidth, Rgb line) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before painting keeps the path but drops the scale, so the outline has the same
    // width all round instead of being stretched with the radii.
    cairo_restore(cr);
    fillOutlined(cr, fill, lineWidth, line);
}

void capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb fill, double lineWidth) {
    cairo_new_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    if (lineWidth > 0) {
        setColour(cr, palette::ink);
        // The wider ink stroke goes under the fill: width 11 with a line of 3 strokes 17, leaving
        // 3 visible on each side. The round caps reach past both end points.
        cairo_set_line_width(cr, width + 2 * lineWidth);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Discards any pending path, then alternates outer and inner corners. Five points give ten corners
// 36 degrees apart; a rotation of -90 puts the first tip straight up, as y grows downwards.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotationDeg) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = (rotationDeg + i * 180.0 / points) * M_PI / 180.0;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a);
        double y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void polygonPath(cairo_t* cr, const std::vector<std::pair<double, double>>& points) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, points[i].first, points[i].second);
        else
            cairo_line_to(cr, points[i].first, points[i].second);
    }
    cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be released here.
    cairo_pattern_destroy(p);
}

void glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style) {
    cairo_save(cr);
    useFont(cr, style);
    double widest = 0;
    for (std::string_view line : splitLines(text)) {
        // Cairo needs a terminated string, which a view into the middle of the text is not.
        std::string s(line);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, s.c_str(), &ext);
        // The advance counts trailing spaces, but the outline is not included in the width.
        widest = std::max(widest, ext.x_advance);
    }
    cairo_restore(cr);
    return widest;
}

void drawText(cairo_t* cr, std::string_view text, double x, double y, const TextStyle& style) {
    cairo_save(cr);
    useFont(cr, style);
    double lineY = y;
    for (std::string_view line : splitLines(text)) {
        std::string s(line);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, s.c_str(), &ext);
        double lineX = x;
        if (style.align == Align::Centre)
            lineX = x - ext.x_advance / 2;
        else if (style.align == Align::Right)
            lineX = x - ext.x_advance;
        cairo_new_path(cr);
        cairo_move_to(cr, lineX, lineY);
        cairo_text_path(cr, s.c_str());
        if (style.outlineWidth > 0) {
            setColour(cr, style.outline);
            // The fill covers the inner half of the stroke, so doubling the width leaves
            // outlineWidth visible outside the letters.
            cairo_set_line_width(cr, style.outlineWidth * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        setColour(cr, style.fill);
        cairo_fill(cr);
        lineY += style.size * style.lineSpacing;
    }
    cairo_restore(cr);
}

void drawTextFit(cairo_t* cr, std::string_view text, double cx, double cy, double maxWidth, TextStyle style) {
    double w = textWidth(cr, text, style);
    // One scaling step is enough because width grows roughly in proportion to size: text 400 wide
    // in a limit of 100 drops from size 48 to 12. The outline never loses more than half, so 4
    // becomes 2, not 1.
    if (w > maxWidth && w > 0) {
        style.size *= maxWidth / w;
        style.outlineWidth *= std::max(0.5, maxWidth / w);
    }
    style.align = Align::Centre;
    int lines = static_cast<int>(splitLines(text).size());
    // Distance from first to last baseline, zero for a single line. Two lines of size 48 at
    // spacing 1.2 span 57.6, so the first baseline moves up by 28.8.
    double blockHeight = style.size * style.lineSpacing * (lines - 1);
    // Cap height of these faces is about 0.36 of the size above the centre line.
    drawText(cr, text, cx, cy - blockHeight / 2 + style.size * 0.36, style);
}

void drawBall(cairo_t* cr, double cx, double cy, double radius, double rotationDeg) {
    disc(cr, cx, cy, radius, palette::white, std::max(2.0, radius * 0.07));
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius * 0.96, 0, 2 * M_PI);
    // Cuts off the outer patches where they pass the rim.
    cairo_clip(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotationDeg * M_PI / 180.0);
    // A centre pentagon and five partial ones around it.
    auto pentagon = [&](double px, double py, double r, double rot) {
        cairo_new_path(cr);
        for (int i = 0; i < 5; ++i) {
            double a = rot + i * 2 * M_PI / 5;
            double x = px + r * std::cos(a);
            double y = py + r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        setColour(cr, palette::ink);
        cairo_fill(cr);
    };
    pentagon(0, 0, radius * 0.32, -M_PI / 2);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + M_PI / 5 + i * 2 * M_PI / 5;
        // The extra turn of 36 degrees points one corner back at the centre. That corner lies at
        // 0.9 - 0.3 = 0.6 of the radius, and the seam drawn below runs to 0.62, so the two meet.
        pentagon(radius * 0.9 * std::cos(a), radius * 0.9 * std::sin(a), radius * 0.3, a + M_PI / 5);
        setColour(cr, palette::ink);
        cairo_set_line_width(cr, std::max(1.5, radius * 0.05));
        cairo_move_to(cr, radius * 0.32 * std::cos(a), radius * 0.32 * std::sin(a));
        cairo_line_to(cr, radius * 0.62 * std::cos(a), radius * 0.62 * std::sin(a));
        cairo_stroke(cr);
    }
    // Ends the clip and the rotation, so the highlight stays at the upper left however far the
    // ball has turned.
    cairo_restore(cr);
    // Highlight for a little volume.
    glow(cr, cx - radius * 0.35, cy - radius * 0.4, radius * 0.45, palette::white, 0.55);
}

}  // namespace pralvio::artgen
