// The renderer's own row blends give SDL's pixels to the bit: blended over the same frame by
// SDL's software blit and by the row loops, every pixel matches, whatever the tint and fade,
// the row's length and where in the row it starts; so does a fade's colour over the frame. The
// added rows match their one-pixel reference, which the triangle tests hold to SDL's triangles.

#include "render/PixelBlend.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Mod {
    const char* name;
    uint8_t r, g, b, a;
};
const Mod kMods[] = {
    {"plain", 255, 255, 255, 255},   {"faded to half", 255, 255, 255, 128},  {"nearly gone", 255, 255, 255, 3},
    {"tinted", 200, 100, 50, 255},   {"tinted and faded", 200, 100, 50, 90}, {"black", 0, 0, 0, 255},
    {"faded out", 255, 255, 255, 0},
};

// Every source alpha against frames opaque and not, random colours.
void fill(std::vector<uint32_t>& src, std::vector<uint32_t>& dst) {
    srand48(7);
    for (size_t i = 0; i < src.size(); ++i) {
        const auto random = [] { return uint32_t(lrand48()) & 0xffffffu; };
        // Every alpha in turn, with stretches of opaque pixels among them.
        const uint32_t alpha = (i / 256) % 3 == 1 && i % 256 < 100 ? 255u : uint32_t(i % 256);
        src[i] = alpha << 24 | random();
        dst[i] = (i % 3 ? 0xff000000u : (uint32_t(lrand48()) & 0xff000000u)) | random();
    }
}

// What SDL's software blit makes of src over dst.
std::vector<uint32_t> sdlBlend(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst, const Mod& m) {
    const int w = int(src.size());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, w, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_TRUE(s && d);
    std::vector<uint32_t> out(dst);
    if (s && d) {
        std::memcpy(s->pixels, src.data(), src.size() * 4);
        std::memcpy(d->pixels, dst.data(), dst.size() * 4);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(s, m.r, m.g, m.b);
        SDL_SetSurfaceAlphaMod(s, m.a);
        SDL_BlitSurface(s, nullptr, d, nullptr);
        std::memcpy(out.data(), d->pixels, out.size() * 4);
    }
    if (s) SDL_FreeSurface(s);
    if (d) SDL_FreeSurface(d);
    return out;
}

TEST(PixelBlend, RowsBlendAsSdlDoesToTheBit) {
    std::vector<uint32_t> src(size_t(256) * 40), dst(src.size());
    fill(src, dst);
    for (const Mod& m : kMods) {
        SCOPED_TRACE(m.name);
        if (m.a == 0) continue;  // the renderer draws nothing faded out; SDL leaves the frame as it was
        const std::vector<uint32_t> want = sdlBlend(src, dst, m);
        const bool plain = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
        // Lengths and starts that leave a tail of one to three pixels after the wide steps.
        for (int start : {0, 1, 3}) {
            for (int length : {1, 2, 5, 64, 255, int(src.size()) - 4}) {
                std::vector<uint32_t> got(dst);
                if (plain)
                    eng::pixelblend::over(got.data() + start, src.data() + start, length);
                else
                    eng::pixelblend::overModulated(got.data() + start, src.data() + start, length, m.r, m.g, m.b, m.a);
                int wrong = 0;
                for (int i = start; i < start + length; ++i) wrong += got[size_t(i)] != want[size_t(i)];
                EXPECT_EQ(wrong, 0) << "start " << start << ", " << length << " pixels";
                EXPECT_EQ(got[size_t(start + length)], dst[size_t(start + length)]) << "wrote past the row";
            }
        }
    }
}

TEST(PixelBlend, OnePixelAtATimeMatchesTheRows) {
    std::vector<uint32_t> src(1024), dst(src.size());
    fill(src, dst);
    std::vector<uint32_t> rows(dst), pixels(dst);
    eng::pixelblend::over(rows.data(), src.data(), int(src.size()));
    for (size_t i = 0; i < src.size(); ++i) pixels[i] = eng::pixelblend::overPixel(pixels[i], src[i]);
    EXPECT_EQ(rows, pixels);
    rows = pixels = dst;
    eng::pixelblend::overModulated(rows.data(), src.data(), int(src.size()), 10, 200, 255, 77);
    for (size_t i = 0; i < src.size(); ++i)
        pixels[i] = eng::pixelblend::overModulatedPixel(pixels[i], src[i], 10, 200, 255, 77);
    EXPECT_EQ(rows, pixels);
}

// Onto a frame known to hold one colour (just cleared), the rows are blended without reading it.
TEST(PixelBlend, RowsOntoOneColourMatchTheRowsBlendedOverIt) {
    std::vector<uint32_t> src(size_t(256) * 40), unused(src.size());
    fill(src, unused);
    for (const uint32_t below : {0xff000000u, 0xff2050a0u, 0x00000000u}) {
        for (const Mod& m : kMods) {
            SCOPED_TRACE(::testing::Message() << m.name << " onto " << std::hex << below);
            const bool plain = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
            for (int start : {0, 1, 3}) {
                for (int length : {1, 2, 5, 255, int(src.size()) - 4}) {
                    std::vector<uint32_t> want(src.size(), below), got(src.size(), 0x5a17c3e9u);
                    uint32_t* w = want.data() + start;
                    uint32_t* g = got.data() + start;
                    if (plain) {
                        eng::pixelblend::over(w, src.data() + start, length);
                        eng::pixelblend::overOnto(g, src.data() + start, length, below);
                    } else {
                        eng::pixelblend::overModulated(w, src.data() + start, length, m.r, m.g, m.b, m.a);
                        eng::pixelblend::overModulatedOnto(g, src.data() + start, length, m.r, m.g, m.b, m.a, below);
                    }
                    int wrong = 0;
                    for (int i = start; i < start + length; ++i) wrong += got[size_t(i)] != want[size_t(i)];
                    EXPECT_EQ(wrong, 0) << "start " << start << ", " << length << " pixels";
                    EXPECT_EQ(got[size_t(start + length)], 0x5a17c3e9u) << "wrote past the row";
                }
            }
        }
    }
}

TEST(PixelBlend, AddedRowsMatchTheOnePixelReferenceAndKeepTheFramesAlpha) {
    std::vector<uint32_t> src(size_t(256) * 40), dst(src.size());
    fill(src, dst);
    for (const Mod& m : kMods) {
        SCOPED_TRACE(m.name);
        std::vector<uint32_t> want(dst);
        for (size_t i = 0; i < src.size(); ++i)
            want[i] = eng::pixelblend::addModulatedPixel(dst[i], src[i], m.r, m.g, m.b, m.a);
        for (int start : {0, 1, 3}) {
            for (int length : {1, 2, 5, 64, 255, int(src.size()) - 4}) {
                std::vector<uint32_t> got(dst);
                eng::pixelblend::addModulated(got.data() + start, src.data() + start, length, m.r, m.g, m.b, m.a);
                int wrong = 0, alphaChanged = 0;
                for (int i = start; i < start + length; ++i) {
                    wrong += got[size_t(i)] != want[size_t(i)];
                    alphaChanged += (got[size_t(i)] >> 24) != (dst[size_t(i)] >> 24);
                }
                EXPECT_EQ(wrong, 0) << "start " << start << ", " << length << " pixels";
                EXPECT_EQ(alphaChanged, 0);
                EXPECT_EQ(got[size_t(start + length)], dst[size_t(start + length)]) << "wrote past the row";
            }
        }
    }
}

// A fade's colour over the frame: SDL's software renderer copying an opaque layer of the colour
// with an alpha, against the rows, for every alpha (128 has a blit of its own in SDL).
TEST(PixelBlend, FadedRowsMatchSdlsCopyOfAnOpaqueLayerOfTheColour) {
    std::vector<uint32_t> unused(size_t(256) * 4), frame(unused.size());
    fill(unused, frame);
    const int w = int(frame.size());
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    SDL_Texture* layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, 1);
    ASSERT_NE(layer, nullptr) << SDL_GetError();
    const struct {
        const char* name;
        uint8_t r, g, b;
    } colours[] = {{"black", 0, 0, 0}, {"white", 255, 255, 255}, {"a colour", 37, 140, 250}};
    int wrong = 0, checked = 0;
    for (const auto& c : colours) {
        SDL_SetRenderTarget(sdl, layer);
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderTarget(sdl, nullptr);
        for (int a = 1; a < 255; ++a) {
            std::memcpy(target->pixels, frame.data(), frame.size() * 4);
            SDL_SetTextureAlphaMod(layer, uint8_t(a));
            SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(sdl, layer, nullptr, nullptr);
            SDL_RenderFlush(sdl);
            const auto* want = static_cast<const uint32_t*>(target->pixels);
            // Starts and lengths that leave a tail after the four-pixel steps.
            std::vector<uint32_t> got(frame);
            const int start = a % 4, length = w - start - (a % 3);
            eng::pixelblend::fadeTowards(got.data() + start, length, c.r, c.g, c.b, uint8_t(a));
            for (int i = 0; i < w; ++i) {
                const bool inside = i >= start && i < start + length;
                wrong += got[size_t(i)] != (inside ? want[i] : frame[size_t(i)]);
                if (inside)
                    wrong += got[size_t(i)] !=
                             eng::pixelblend::fadeTowardsPixel(frame[size_t(i)], c.r, c.g, c.b, uint8_t(a));
            }
            checked += w;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    EXPECT_GT(checked, 0);
    SDL_DestroyTexture(layer);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST(PixelBlend, CopiesAndNothingForEmptyRows) {
    std::vector<uint32_t> src{1, 2, 3, 4, 5}, dst{9, 9, 9, 9, 9};
    eng::pixelblend::copy(dst.data() + 1, src.data(), 3);
    EXPECT_EQ(dst, (std::vector<uint32_t>{9, 1, 2, 3, 9}));
    for (int n : {0, -4}) {
        eng::pixelblend::copy(dst.data(), src.data(), n);
        eng::pixelblend::over(dst.data(), src.data(), n);
        eng::pixelblend::overModulated(dst.data(), src.data(), n, 1, 2, 3, 4);
        eng::pixelblend::addModulated(dst.data(), src.data(), n, 1, 2, 3, 4);
        eng::pixelblend::fadeTowards(dst.data(), n, 1, 2, 3, 4);
    }
    EXPECT_EQ(dst, (std::vector<uint32_t>{9, 1, 2, 3, 9}));
}

}  // namespace
