#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pralvio::artgen {

// A colour with components from 0 to 1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;

    // The colour moved towards `other` by t (0 keeps this colour, 1 gives `other`).
    Rgb mix(Rgb other, double t) const;
    // Darker by the fraction f (0 unchanged, 1 black).
    Rgb darker(double f) const { return mix(Rgb{0, 0, 0}, f); }
    // Lighter by the fraction f (0 unchanged, 1 white).
    Rgb lighter(double f) const { return mix(Rgb{1, 1, 1}, f); }
};

// 0xRRGGBB to a colour.
constexpr Rgb hex(std::uint32_t v) {
    return Rgb{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// The one palette of the whole pack: flat, saturated colours with a dark ink for outlines.
namespace palette {
inline constexpr Rgb ink = hex(0x1d2233);
inline constexpr Rgb white = hex(0xffffff);
inline constexpr Rgb paper = hex(0xfdf8ec);
inline constexpr Rgb grassLight = hex(0x5cc24a);
inline constexpr Rgb grassDark = hex(0x49a83c);
inline constexpr Rgb grassDeep = hex(0x2f7d2c);
inline constexpr Rgb chalk = hex(0xf4f7f2);
inline constexpr Rgb sky = hex(0x6cc6f2);
inline constexpr Rgb skyDeep = hex(0x2b7fd0);
inline constexpr Rgb night = hex(0x1a2350);
inline constexpr Rgb nightDeep = hex(0x0e1433);
inline constexpr Rgb blue = hex(0x2f6fe0);
inline constexpr Rgb blueDark = hex(0x1d4aa8);
inline constexpr Rgb navy = hex(0x1b2a5c);
inline constexpr Rgb shirtWhite = hex(0xf3f5fa);
inline constexpr Rgb red = hex(0xe2403a);
inline constexpr Rgb redDark = hex(0xa8231f);
inline constexpr Rgb orange = hex(0xf5902a);
inline constexpr Rgb yellow = hex(0xffd23c);
inline constexpr Rgb gold = hex(0xf6b91e);
inline constexpr Rgb green = hex(0x34b55a);
inline constexpr Rgb greenDark = hex(0x1f7a3b);
inline constexpr Rgb teal = hex(0x19b5a5);
inline constexpr Rgb cyan = hex(0x22b8f0);
inline constexpr Rgb purple = hex(0x8a4fd8);
inline constexpr Rgb pink = hex(0xff6f9c);
inline constexpr Rgb grey = hex(0x9aa3b5);
inline constexpr Rgb greyDark = hex(0x5a6275);
inline constexpr Rgb wood = hex(0xb87942);
inline constexpr Rgb woodDark = hex(0x8a5429);
inline constexpr Rgb boardBlue = hex(0x2a4fa8);
inline constexpr Rgb panelCream = hex(0xfff4d6);
}  // namespace palette

// Outline widths, in pixels of the art, so the whole pack shares one line weight per size class.
inline constexpr double kLineThick = 8.0;
inline constexpr double kLineMedium = 5.0;
inline constexpr double kLineThin = 3.0;

// Deterministic random numbers (splitmix64), seeded from a file name so every run draws the same.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : mState(seed) {}
    explicit Rng(std::string_view name);
    // Next raw 64-bit value.
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Integer in [0, n).
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t mState;
};

enum class Font { Display, Body, Digits };
enum class Align { Left, Centre, Right };

// Text style: size in pixels, fill colour and an optional outline drawn under the fill.
struct TextStyle {
    Font font = Font::Display;
    double size = 48;
    Rgb fill = palette::white;
    Rgb outline = palette::ink;
    double outlineWidth = 0;
    Align align = Align::Centre;
    double lineSpacing = 1.2;
};

// Loads the fonts once, before any thread draws; false (and a message) if a font file is missing.
bool loadFonts(std::string& error);
// The font files in use, for the credits: (file path, Debian package).
std::vector<std::pair<std::string, std::string>> fontFiles();

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
// Adds a rounded rectangle to the current path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Fills the current path and strokes it with the ink outline (width 0: no outline); clears the path.
void fillOutlined(cairo_t* cr, Rgb fill, double lineWidth, Rgb line = palette::ink);
// A filled, outlined circle.
void disc(cairo_t* cr, double cx, double cy, double radius, Rgb fill, double lineWidth, Rgb line = palette::ink);
// A filled, outlined ellipse.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb fill, double lineWidth,
             Rgb line = palette::ink);
// A thick segment with round caps and an ink border (limbs, posts, bars).
void capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb fill, double lineWidth);
// Adds a star polygon to the path.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotationDeg = -90);
// Adds a closed polygon to the path.
void polygonPath(cairo_t* cr, const std::vector<std::pair<double, double>>& points);
// Vertical linear gradient over [y0, y1] as the source.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// Soft radial glow (colour fading to transparent) painted at (cx, cy).
void glow(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha);

// Draws text; multi-line with '\n'. (x, y) is the anchor of the first line's baseline.
void drawText(cairo_t* cr, std::string_view text, double x, double y, const TextStyle& style);
// Width of the widest line of `text` in `style`.
double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style);
// Draws text centred on (cx, cy), shrinking it until it fits in maxWidth.
void drawTextFit(cairo_t* cr, std::string_view text, double cx, double cy, double maxWidth, TextStyle style);

// The football: white with dark patches, at (cx, cy) with the given radius.
void drawBall(cairo_t* cr, double cx, double cy, double radius, double rotationDeg = 0);

}  // namespace pralvio::artgen
