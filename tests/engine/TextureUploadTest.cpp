// Images are converted to the frame's layout (ARGB) straight into their texture: whatever
// layout the decoder gave, the texture holds the pixels SDL's whole-surface conversion gives.

#include "base/Ref.h"
#include "render/Texture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Random pixels in format, w × h; with a palette of random colours when it is indexed.
SDL_Surface* noiseSurface(int w, int h, uint32_t format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, int(SDL_BITSPERPIXEL(format)), format);
    if (!s) return nullptr;
    if (s->format->palette) {
        std::vector<SDL_Color> colours(size_t(s->format->palette->ncolors));
        for (SDL_Color& c : colours)
            c = {uint8_t(lrand48()), uint8_t(lrand48()), uint8_t(lrand48()), uint8_t(lrand48())};
        SDL_SetPaletteColors(s->format->palette, colours.data(), 0, int(colours.size()));
    }
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    for (int i = 0; i < s->pitch * h; ++i) bytes[i] = uint8_t(lrand48());
    return s;
}

// The pixels of a texture of renderer r, copied unblended onto its target surface.
std::vector<uint32_t> pixelsOf(SDL_Renderer* r, SDL_Surface* target, eng::Texture* tex) {
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    SDL_SetTextureBlendMode(tex->sdl(), SDL_BLENDMODE_NONE);
    const SDL_Rect all{0, 0, w, h};
    EXPECT_EQ(SDL_RenderCopy(r, tex->sdl(), nullptr, &all), 0) << SDL_GetError();
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + ptrdiff_t(y) * w, static_cast<uint8_t*>(target->pixels) + ptrdiff_t(y) * target->pitch,
                    size_t(w) * 4);
    return out;
}

TEST(TextureUpload, EveryLayoutHoldsThePixelsOfSdlsWholeConversion) {
    // JPEG and PNG decoders' layouts, the frame's own, a 16-bit one, a palette and a colour key;
    // heights that are not a whole number of bands.
    struct Case {
        uint32_t format;
        int w, h;
        bool colourKey;
    };
    const Case cases[] = {{SDL_PIXELFORMAT_RGB24, 101, 77, false}, {SDL_PIXELFORMAT_ABGR8888, 64, 33, false},
                          {SDL_PIXELFORMAT_ARGB8888, 3, 1, false}, {SDL_PIXELFORMAT_RGBA8888, 40, 65, false},
                          {SDL_PIXELFORMAT_RGB565, 17, 40, false}, {SDL_PIXELFORMAT_INDEX8, 50, 50, false},
                          {SDL_PIXELFORMAT_RGB24, 30, 40, true}};
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    srand48(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(c.format) << " " << c.w << "x" << c.h
                                        << (c.colourKey ? " keyed" : ""));
        SDL_Surface* s = noiseSurface(c.w, c.h, c.format);
        ASSERT_TRUE(s) << SDL_GetError();
        if (c.colourKey) SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, 10, 20, 30));
        SDL_Surface* whole = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_TRUE(whole) << SDL_GetError();
        std::vector<uint32_t> expected(size_t(c.w) * size_t(c.h));
        for (int y = 0; y < c.h; ++y)
            std::memcpy(expected.data() + ptrdiff_t(y) * c.w,
                        static_cast<uint8_t*>(whole->pixels) + ptrdiff_t(y) * whole->pitch, size_t(c.w) * 4);
        SDL_FreeSurface(whole);

        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(r) << SDL_GetError();
        eng::Texture* tex = eng::Texture::createFromSurface(r, s, "noise");
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->getPixelsWide(), c.w);
        EXPECT_EQ(tex->getPixelsHigh(), c.h);
        const std::vector<uint32_t> got = pixelsOf(r, target, tex);
        size_t different = 0;
        for (size_t i = 0; i < got.size(); ++i) different += got[i] != expected[i];
        EXPECT_EQ(different, 0u);
        eng::AutoreleasePool::instance().drain();
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
        SDL_FreeSurface(s);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
