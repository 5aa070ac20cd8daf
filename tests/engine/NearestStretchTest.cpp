// The window's nearest-pixel stretch gives SDL_BlitScaled's pixels to the bit, shrinking and
// growing, at the sizes the desktop shows its frames at and at awkward ones; and the rows it
// says it reads are all it reads: a picture whose other rows hold anything stretches the same.

#include "render/NearestStretch.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Sizes {
    int srcW, srcH, dstW, dstH;
};
const Sizes kSizes[] = {
    {1080, 1920, 388, 691},   {1080, 1920, 518, 921},
    {1080, 1920, 608, 1080},  {1440, 2560, 388, 691},
    {1440, 2560, 1215, 2160}, {720, 1280, 1080, 1920},
    {1080, 1920, 1080, 1919}, {7, 5, 3, 2},
    {3, 3, 17, 29},           {1, 1, 5, 4},
    {1000, 3, 999, 7},        {1080, 1920, 1, 1},
};

std::vector<uint32_t> randomPicture(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (uint32_t& px : p) px = uint32_t(lrand48()) ^ uint32_t(lrand48()) << 16;
    return p;
}

// SDL's stretch of src (w × h, packed) into a dstW × dstH surface of the same format.
std::vector<uint32_t> sdlStretch(std::vector<uint32_t>& src, const Sizes& s) {
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(src.data(), s.srcW, s.srcH, 32, s.srcW * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, s.dstW, s.dstH, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<uint32_t> out;
    if (from && to) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_Rect at{0, 0, s.dstW, s.dstH};
        if (SDL_BlitScaled(from, nullptr, to, &at) == 0)
            for (int y = 0; y < s.dstH; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(to->pixels) +
                                                                    ptrdiff_t(y) * to->pitch);
                out.insert(out.end(), row, row + s.dstW);
            }
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return out;
}

TEST(NearestStretch, GivesSdlsPixelsAndReadsOnlyTheRowsItNames) {
    srand48(11);
    for (const Sizes& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.srcW << "x" << s.srcH << " -> " << s.dstW << "x" << s.dstH);
        ASSERT_TRUE(eng::NearestStretch::supports(s.srcW, s.srcH, s.dstW, s.dstH));
        std::vector<uint32_t> src = randomPicture(s.srcW, s.srcH);
        const std::vector<uint32_t> expected = sdlStretch(src, s);
        ASSERT_EQ(expected.size(), size_t(s.dstW) * size_t(s.dstH));

        const eng::NearestStretch stretch(s.srcW, s.srcH, s.dstW, s.dstH);
        // A row of destination pitch wider than the picture: the stretch writes only its own pixels.
        const int pitchPx = s.dstW + 3;
        std::vector<uint32_t> out(size_t(pitchPx) * size_t(s.dstH), 0x12345678u);
        stretch.stretch(src.data(), s.srcW * 4, out.data(), pitchPx * 4);
        int wrong = 0;
        for (int y = 0; y < s.dstH; ++y)
            for (int x = 0; x < pitchPx; ++x) {
                const uint32_t want = x < s.dstW ? expected[size_t(y) * size_t(s.dstW) + size_t(x)] : 0x12345678u;
                wrong += out[size_t(y) * size_t(pitchPx) + size_t(x)] != want;
            }
        EXPECT_EQ(wrong, 0);

        // Rows it does not read spoiled: the same picture.
        const std::vector<uint8_t> rows = stretch.rowsRead();
        ASSERT_EQ(rows.size(), size_t(s.srcH));
        for (int y = 0; y < s.srcH; ++y)
            if (!rows[size_t(y)])
                for (int x = 0; x < s.srcW; ++x) src[size_t(y) * size_t(s.srcW) + size_t(x)] = 0xdeadbeefu;
        std::vector<uint32_t> spoiled(size_t(s.dstW) * size_t(s.dstH));
        stretch.stretch(src.data(), s.srcW * 4, spoiled.data(), s.dstW * 4);
        EXPECT_EQ(spoiled, expected);
    }
}

}  // namespace
