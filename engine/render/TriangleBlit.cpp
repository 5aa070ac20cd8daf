#include "render/TriangleBlit.h"

#include "render/PixelBlend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace eng::triangles {

namespace {

// Positions carry one fractional bit, so that pixel centres fall on whole numbers.
constexpr int kFractionBits = 1;
// Texels gathered from a row before they are blended together, at most.
constexpr int kGatherPx = 256;

int64_t cross(const Corner& a, const Corner& b, int64_t cx, int64_t cy) {
    return int64_t(b.x - a.x) * (cy - a.y) - int64_t(b.y - a.y) * (cx - a.x);
}

// Which edges own the pixels whose centres they pass through.
bool topLeft(const Corner& a, const Corner& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Texels interpolate up to the highest one included, so the triangle's last column and row of
// texels move in by one (u × width reaches the width itself).
void pullIn(Corner (&c)[3]) {
    const int minU = std::min({c[0].u, c[1].u, c[2].u}), maxU = std::max({c[0].u, c[1].u, c[2].u});
    const int minV = std::min({c[0].v, c[1].v, c[2].v}), maxV = std::max({c[0].v, c[1].v, c[2].v});
    for (Corner& k : c) {
        if (maxU > minU && k.u == maxU) --k.u;
        if (maxV > minV && k.v == maxV) --k.v;
    }
}

int64_t floorDiv(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return q * d > n ? q - 1 : q;
}

// The columns [lo, hi) where value + x step >= 0.
void limit(int64_t value, int64_t step, int64_t& lo, int64_t& hi) {
    if (step == 0) {
        if (value < 0) hi = lo;
    } else if (step > 0) {
        lo = std::max(lo, -floorDiv(value, step));
    } else {
        hi = std::min(hi, value < 0 ? int64_t(0) : floorDiv(value, -step) + 1);
    }
}

// A texel coordinate along a row: the interpolated numerator over the area, kept as quotient
// and remainder so that each step adds instead of dividing.
struct Stepper {
    int64_t q, r, dq, dr, area;
    Stepper(int64_t start, int64_t step, int64_t a) : q(start / a), r(start % a), dq(floorDiv(step, a)), area(a) {
        dr = step - dq * a;
    }
    void next() {
        q += dq;
        r += dr;
        // Without a branch: whether the remainder wraps follows no pattern the processor guesses.
        const int64_t wrapped = -int64_t(r >= area);
        r -= area & wrapped;
        q -= wrapped;
    }
};

}  // namespace

bool drawable(const Picture& texture, Corner c0, Corner c1, Corner c2) {
    Corner c[3] = {c0, c1, c2};
    constexpr int limitHalfPx = kMaxCoordinatePx << kFractionBits;
    for (const Corner& k : c)
        if (std::abs(k.x) > limitHalfPx || std::abs(k.y) > limitHalfPx) return false;
    pullIn(c);
    for (const Corner& k : c)
        if (k.u < 0 || k.v < 0 || k.u >= texture.w || k.v >= texture.h) return false;
    // SDL multiplies the third corner's texel by the area in an int.
    const int64_t area = std::abs(cross(c[0], c[1], c[2].x, c[2].y));
    return area * std::max(c[2].u, c[2].v) <= INT_MAX;
}

void blit(const Picture& texture, Corner c0, Corner c1, Corner c2, Frame& frame, Color4B color, bool additive) {
    Corner c[3] = {c0, c1, c2};
    int64_t area = cross(c[0], c[1], c[2].x, c[2].y);
    if (area == 0) return;
    pullIn(c);

    // The bounding box in whole pixels, within the frame's rectangle.
    const int minX = std::min({c[0].x, c[1].x, c[2].x}), maxX = std::max({c[0].x, c[1].x, c[2].x});
    const int minY = std::min({c[0].y, c[1].y, c[2].y}), maxY = std::max({c[0].y, c[1].y, c[2].y});
    const int boxW = (maxX - minX) >> kFractionBits, boxH = (maxY - minY) >> kFractionBits;
    if (boxW <= 0 || boxH <= 0) return;
    const int boxX = minX >> kFractionBits, boxY = minY >> kFractionBits;
    const int x0 = std::max(boxX, frame.x0), x1 = std::min(boxX + boxW, frame.x1);
    const int y0 = std::max(boxY, frame.y0), y1 = std::min(boxY + boxH, frame.y1);
    if (x1 <= x0 || y1 <= y0) return;

    const bool clockwise = area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    area = std::abs(area);
    // How each edge's weight changes a pixel to the right, and a row down.
    const int64_t stepX[3] = {sign * (int64_t(c[1].y - c[2].y) << kFractionBits),
                              sign * (int64_t(c[2].y - c[0].y) << kFractionBits),
                              sign * (int64_t(c[0].y - c[1].y) << kFractionBits)};
    const int64_t stepY[3] = {sign * (int64_t(c[2].x - c[1].x) << kFractionBits),
                              sign * (int64_t(c[0].x - c[2].x) << kFractionBits),
                              sign * (int64_t(c[1].x - c[0].x) << kFractionBits)};
    // Weights at the centre of the first pixel.
    const int64_t px = (int64_t(x0) << kFractionBits) + (1 << kFractionBits) / 2;
    const int64_t py = (int64_t(y0) << kFractionBits) + (1 << kFractionBits) / 2;
    int64_t row[3] = {sign * cross(c[1], c[2], px, py), sign * cross(c[2], c[0], px, py),
                      sign * cross(c[0], c[1], px, py)};
    const int64_t bias[3] = {topLeft(c[1], c[2], clockwise) ? 0 : -1, topLeft(c[2], c[0], clockwise) ? 0 : -1,
                             topLeft(c[0], c[1], clockwise) ? 0 : -1};

    uint32_t gathered[kGatherPx];
    const int64_t u20 = c[0].u - c[2].u, u21 = c[1].u - c[2].u, v20 = c[0].v - c[2].v, v21 = c[1].v - c[2].v;
    const int64_t u2Area = int64_t(c[2].u) * area, v2Area = int64_t(c[2].v) * area;
    const int64_t uStep = stepX[0] * u20 + stepX[1] * u21, vStep = stepX[0] * v20 + stepX[1] * v21;

    for (int y = y0; y < y1; ++y, row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2]) {
        int64_t lo = 0, hi = x1 - x0;
        for (int e = 0; e < 3; ++e) limit(row[e] + bias[e], stepX[e], lo, hi);
        if (hi <= lo) continue;
        const int64_t w0 = row[0] + lo * stepX[0], w1 = row[1] + lo * stepX[1];
        // Every weight is at least zero inside, so the numerators are too and divide as SDL's do.
        Stepper u(w0 * u20 + w1 * u21 + u2Area, uStep, area);
        Stepper v(w0 * v20 + w1 * v21 + v2Area, vStep, area);
        uint32_t* out = frame.pixels + ptrdiff_t(y) * frame.pitch + x0;
        // The row's texels are gathered first, then blended or added several at a time.
        for (int64_t x = lo; x < hi;) {
            const int64_t n = std::min<int64_t>(hi - x, kGatherPx);
            for (int64_t i = 0; i < n; ++i, u.next(), v.next())
                gathered[i] = texture.pixels[ptrdiff_t(v.q) * texture.pitch + u.q];
            if (additive)
                pixelblend::addModulated(out + x, gathered, int(n), color.r, color.g, color.b, color.a);
            else
                pixelblend::overModulated(out + x, gathered, int(n), color.r, color.g, color.b, color.a);
            x += n;
        }
    }
}

bool drawGeometry(SDL_Renderer* sdl, SDL_Surface* frame, SDL_Texture* texture, const SDL_Vertex* vertices,
                  int vertexCount, const int* indices, int indexCount, bool additive) {
    if (!sdl || !frame || !texture || !vertices || vertexCount <= 0) return false;
    if (!frame->format || frame->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(frame)) return false;
    Uint32 format = 0;
    int access = 0, texW = 0, texH = 0;
    if (SDL_QueryTexture(texture, &format, &access, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING || texW <= 0 || texH <= 0)
        return false;
    // SDL draws nothing for a hidden or minimised window; let it decide.
    if (SDL_Window* window = SDL_RenderGetWindow(sdl);
        window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return false;
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(sdl, &scaleX, &scaleY);
    if (scaleX != 1.0f || scaleY != 1.0f) return false;
    const int count = indices ? indexCount : vertexCount;
    if (count < 3 || count % 3 != 0) return false;

    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl, &viewport);
    // SDL draws within the viewport, and within the clip rectangle (relative to the viewport) too.
    Frame out{static_cast<uint32_t*>(frame->pixels),
              frame->pitch / 4,
              std::max(0, viewport.x),
              std::max(0, viewport.y),
              std::min(frame->w, viewport.x + viewport.w),
              std::min(frame->h, viewport.y + viewport.h)};
    if (SDL_RenderIsClipEnabled(sdl)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(sdl, &clip);
        out.x0 = std::max(out.x0, clip.x + viewport.x);
        out.y0 = std::max(out.y0, clip.y + viewport.y);
        out.x1 = std::min(out.x1, clip.x + viewport.x + clip.w);
        out.y1 = std::min(out.y1, clip.y + viewport.y + clip.h);
    }
    if (std::abs(viewport.x) > kMaxCoordinatePx || std::abs(viewport.y) > kMaxCoordinatePx) return false;

    // Every corner checked before anything is drawn: either all of it here, or all of it by SDL.
    std::vector<Corner> corners(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int k = indices ? indices[i] : i;
        if (k < 0 || k >= vertexCount) return false;
        const SDL_Vertex& q = vertices[k];
        const float u = q.tex_coord.x, v = q.tex_coord.y;
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
        const float limit = float(kMaxCoordinatePx - std::max(std::abs(viewport.x), std::abs(viewport.y)));
        if (!(std::fabs(q.position.x) < limit && std::fabs(q.position.y) < limit)) return false;
        // SDL truncates the position to whole pixels, then halves them; the texel truncates too.
        corners[size_t(i)] = {(int(q.position.x) + viewport.x) << kFractionBits,
                              (int(q.position.y) + viewport.y) << kFractionBits, int(u * float(texW)),
                              int(v * float(texH))};
    }
    for (int i = 0; i < count; i += 3) {
        const SDL_Vertex& a = vertices[indices ? indices[i] : i];
        const SDL_Vertex& b = vertices[indices ? indices[i + 1] : i + 1];
        const SDL_Vertex& c = vertices[indices ? indices[i + 2] : i + 2];
        const auto same = [](SDL_Color p, SDL_Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
        if (!same(a.color, b.color) || !same(b.color, c.color)) return false;
        // SDL copies two triangles making an upright rectangle as a rectangle; any triangle with
        // an upright or level side could be half of one.
        const auto level = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            return p.position.x == q.position.x || p.position.y == q.position.y;
        };
        if (level(a, b) || level(b, c) || level(c, a)) return false;
        if (!drawable({nullptr, 0, texW, texH}, corners[size_t(i)], corners[size_t(i) + 1], corners[size_t(i) + 2]))
            return false;
    }

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || !pixels) return false;
    const Picture picture{static_cast<const uint32_t*>(pixels), pitch / 4, texW, texH};
    for (int i = 0; i < count; i += 3) {
        const SDL_Color col = vertices[indices ? indices[i] : i].color;
        blit(picture, corners[size_t(i)], corners[size_t(i) + 1], corners[size_t(i) + 2], out,
             {col.r, col.g, col.b, col.a}, additive);
    }
    SDL_UnlockTexture(texture);
    return true;
}

}  // namespace eng::triangles
