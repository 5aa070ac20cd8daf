// The particles' triangles drawn straight into the frame give SDL's own pixels: the same
// turned, tinted, faded quads drawn by SDL_RenderGeometry and by the renderer's code over the
// same frame match to the bit, blended or added, clipped, offset by a viewport, partly outside.

#include "render/TriangleBlit.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws the same random quads twice into equal software frames, once through SDL_RenderGeometry
// and once through drawGeometry, and compares the pixels. The random numbers come from the drand48
// family, whose state is global; draw reseeds it so that background and texture are the same on
// each call. A test that wants repeatable quads therefore seeds just before makeQuads. A second
// test spoils good input in one way at a time and expects drawGeometry to decline and leave the
// frame untouched.
constexpr int kFrameW = 160, kFrameH = 120, kTextureW = 16, kTextureH = 12;

struct Case {
    const char* name;
    bool additive;
    bool clipped;
    SDL_Rect viewport;  // w 0: the whole frame
    float minSizePx, maxSizePx;
    Uint8 alpha;  // 0: random
};
// The second test takes entry 0 as its plain case, so a new entry should not go in front of it.
const Case kCases[] = {
    {"blended", false, false, {0, 0, 0, 0}, 2, 30, 255},
    {"blended and faded", false, false, {0, 0, 0, 0}, 2, 30, 0},
    {"added", true, false, {0, 0, 0, 0}, 2, 30, 0},
    {"clipped", false, true, {0, 0, 0, 0}, 4, 60, 0},
    {"in a viewport", false, false, {13, 7, 120, 90}, 4, 40, 0},
    {"clipped in a viewport", true, true, {13, 7, 120, 90}, 4, 40, 0},
    {"tiny", false, false, {0, 0, 0, 0}, 0.2f, 3, 0},
    {"large, past the edges", true, false, {0, 0, 0, 0}, 40, 200, 0},
};

double random01() {
    return drand48();
}

// Quads of two triangles each, turned by any angle, as the particles make them.
void makeQuads(const Case& c, std::vector<SDL_Vertex>& v, std::vector<int>& indices) {
    for (int q = 0; q < 60; ++q) {
        // Centres range from 20 pixels before the frame to 20 past its far side, so some quads can
        // hang over the edges.
        const float cx = float(random01() * (kFrameW + 40) - 20), cy = float(random01() * (kFrameH + 40) - 20);
        const float h = float(c.minSizePx + random01() * (c.maxSizePx - c.minSizePx)) / 2;
        const float angle = float(random01() * 6.283), cs = std::cos(angle), sn = std::sin(angle);
        const SDL_Color colour{Uint8(lrand48() & 255), Uint8(lrand48() & 255), Uint8(lrand48() & 255),
                               c.alpha ? c.alpha : Uint8(lrand48() & 255)};
        const int base = int(v.size());
        // Each row is x offset, y offset, u, v. The triangles 0, 1, 2 and 2, 1, 3 below share the
        // diagonal from 1 to 2; for the second quad base is 4, giving 4, 5, 6, 6, 5, 7.
        const float corners[4][4] = {{-h, -h, 0, 1}, {h, -h, 1, 1}, {-h, h, 0, 0}, {h, h, 1, 0}};
        for (const auto& k : corners)
            v.push_back({{cx + k[0] * cs + k[1] * sn, cy - k[0] * sn + k[1] * cs}, colour, {k[2], k[3]}});
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
    }
}

struct Drawn {
    std::vector<uint32_t> pixels;
    bool ours = true;
};

// The frame after drawing the quads, by SDL or by our code (false when it declined).
Drawn draw(const Case& c, const std::vector<SDL_Vertex>& v, const std::vector<int>& indices, bool bySdl) {
    Drawn out;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    SDL_Texture* texture =
        sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kTextureW, kTextureH)
            : nullptr;
    // An ASSERT needs a function returning void, so a failed setup is only recorded here; the
    // function then frees what it made and returns no pixels.
    EXPECT_TRUE(texture) << SDL_GetError();
    if (texture) {
        srand48(11);
        auto* f = static_cast<uint32_t*>(frame->pixels);
        // Four pixels in five are opaque and every fifth gets a random alpha, so the handling of
        // the destination's alpha is compared as well.
        for (int i = 0; i < kFrameW * kFrameH; ++i)
            f[i] = (i % 5 ? 0xff000000u : uint32_t(lrand48()) << 24) | (uint32_t(lrand48()) & 0xffffffu);
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(texture, nullptr, &pixels, &pitch);
        for (int y = 0; y < kTextureH; ++y)
            for (int x = 0; x < kTextureW; ++x) {
                // Every kind of alpha: clear, opaque and between.
                const uint32_t a = (x + y) % 4 == 0 ? 0u : (x + y) % 4 == 1 ? 255u : uint32_t(lrand48() & 255);
                // The pitch is in bytes and may be wider than the 16 texels, hence the division by
                // 4 for a uint32_t index.
                static_cast<uint32_t*>(pixels)[y * (pitch / 4) + x] = a << 24 | (uint32_t(lrand48()) & 0xffffffu);
            }
        SDL_UnlockTexture(texture);
        SDL_SetTextureBlendMode(texture, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        if (c.viewport.w > 0) SDL_RenderSetViewport(sdl, &c.viewport);
        // SDL takes the clip relative to the viewport: with the viewport at (13, 7) it starts at
        // frame pixel (34, 24).
        const SDL_Rect clip{21, 17, 90, 61};
        if (c.clipped) SDL_RenderSetClipRect(sdl, &clip);
        const int n = int(v.size()), count = int(indices.size());
        if (bySdl)
            SDL_RenderGeometry(sdl, texture, v.data(), n, indices.data(), count);
        else
            out.ours =
                eng::triangles::drawGeometry(sdl, frame, texture, v.data(), n, indices.data(), count, c.additive);
        // SDL queues its drawing commands; without the flush the copy below could miss them.
        SDL_RenderFlush(sdl);
        out.pixels.assign(f, f + ptrdiff_t(kFrameW) * kFrameH);
    }
    // The renderer draws into the surface, so the surface is freed last.
    if (texture) SDL_DestroyTexture(texture);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (frame) SDL_FreeSurface(frame);
    return out;
}

TEST(TriangleBlit, TurnedQuadsLookAsSdlDrawsThemToTheBit) {
    for (const Case& c : kCases) {
        for (int round = 0; round < 4; ++round) {
            srand48(100 + round);
            std::vector<SDL_Vertex> v;
            std::vector<int> indices;
            makeQuads(c, v, indices);
            const Drawn sdl = draw(c, v, indices, true), ours = draw(c, v, indices, false);
            ASSERT_TRUE(ours.ours) << c.name << ": drawn by SDL instead";
            ASSERT_EQ(sdl.pixels.size(), ours.pixels.size());
            int differ = 0, changed = 0, first = -1;
            for (size_t i = 0; i < sdl.pixels.size(); ++i) {
                // differ++ runs only for unequal pixels, so first keeps the index of the first
                // one. Index 1765 is reported as (1765 % 160, 1765 / 160) = (5, 11).
                if (sdl.pixels[i] != ours.pixels[i] && differ++ == 0) first = int(i);
            }
            // Without quads this is the bare background. It shows that the quads changed
            // something, since two frames left blank would also match.
            const Drawn before = draw(c, {}, {}, true);
            for (size_t i = 0; i < sdl.pixels.size() && !before.pixels.empty(); ++i)
                changed += sdl.pixels[i] != before.pixels[i];
            EXPECT_EQ(differ, 0) << c.name << " round " << round << ": first at (" << first % kFrameW << ", "
                                 << first / kFrameW << ") SDL " << std::hex
                                 << (first >= 0 ? sdl.pixels[size_t(first)] : 0) << " ours "
                                 << (first >= 0 ? ours.pixels[size_t(first)] : 0);
            EXPECT_GT(changed, 0) << c.name << ": the quads drew nothing to compare";
        }
    }
}

TEST(TriangleBlit, LeavesToSdlWhatItDoesNotDrawExactly) {
    srand48(5);
    const Case plain = kCases[0];
    std::vector<SDL_Vertex> v;
    std::vector<int> indices;
    makeQuads(plain, v, indices);
    struct Bad {
        const char* name;
        void (*spoil)(std::vector<SDL_Vertex>&, std::vector<int>&);
    };
    // 60 quads make 240 vertices and 360 indices, so vs.size() is the first invalid index, and
    // pop_back leaves 359, which is not a multiple of 3. Most of the quads stay drawable in each
    // entry, so pixels would change if drawing went ahead.
    const Bad bad[] = {
        {"an upright rectangle", [](auto& vs, auto&) { vs[1].position.y = vs[0].position.y; }},
        {"colours varying", [](auto& vs, auto&) { vs[2].color.r = Uint8(vs[2].color.r + 1); }},
        {"an index out of range", [](auto& vs, auto& is) { is[4] = int(vs.size()); }},
        {"a negative index", [](auto&, auto& is) { is[0] = -1; }},
        {"a count not of triangles", [](auto&, auto& is) { is.pop_back(); }},
        {"texels outside", [](auto& vs, auto&) { vs[0].tex_coord.x = 1.5f; }},
        {"far away", [](auto& vs, auto&) { vs[3].position.x = 1e9f; }},
        {"not a number", [](auto& vs, auto&) { vs[3].position.y = std::nanf(""); }},
    };
    for (const Bad& b : bad) {
        auto vs = v;
        auto is = indices;
        b.spoil(vs, is);
        const Drawn ours = draw(plain, vs, is, false);
        EXPECT_FALSE(ours.ours) << b.name;
        const Drawn untouched = draw(plain, {}, {}, true);
        EXPECT_EQ(ours.pixels, untouched.pixels) << b.name << ": drew before declining";
    }
}

}  // namespace
