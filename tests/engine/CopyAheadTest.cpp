// Copies made ahead of time: a picture stretched band by band over several frames has the
// pixels SDL's own stretch gives it at once.

#include "render/LinearStretch.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

struct Sizes {
    int srcW, srcH, dstW, dstH;
};

std::vector<uint32_t> noise(int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (uint32_t& p : pixels) p = uint32_t(lrand48()) ^ (uint32_t(lrand48()) << 16);
    return pixels;
}

// What SDL's software stretch makes of src, whole.
std::vector<uint32_t> stretchedBySdl(std::vector<uint32_t>& src, const Sizes& s) {
    std::vector<uint32_t> out(size_t(s.dstW) * size_t(s.dstH));
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(src.data(), s.srcW, s.srcH, 32, s.srcW * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormatFrom(out.data(), s.dstW, s.dstH, 32, s.dstW * 4, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_TRUE(from && to);
    if (from && to) {
        EXPECT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0) << SDL_GetError();
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

TEST(LinearStretch, BandByBandGivesThePixelsOfSdlsWholeStretch) {
    // The menu's background at both widths a slide truncates it to, sheet frames shrunk,
    // pictures blown up, the smallest pictures.
    const Sizes cases[] = {{1656, 2208, 1440, 1920}, {1656, 2208, 1439, 1920}, {440, 158, 382, 137},
                           {512, 512, 445, 445},     {100, 50, 333, 177},      {2, 2, 7, 9},
                           {300, 2, 2, 300},         {64, 64, 64, 31}};
    srand48(7);
    for (const Sizes& s : cases) {
        SCOPED_TRACE(testing::Message() << s.srcW << "x" << s.srcH << " to " << s.dstW << "x" << s.dstH);
        std::vector<uint32_t> src = noise(s.srcW, s.srcH);
        const std::vector<uint32_t> whole = stretchedBySdl(src, s);
        ASSERT_TRUE(eng::LinearStretch::supports(s.srcW, s.srcH, s.dstW, s.dstH));
        const eng::LinearStretch stretch(s.srcW, s.srcH, s.dstW, s.dstH);
        std::vector<uint32_t> banded(whole.size());
        constexpr int kBandRows = 37;  // bands that do not divide the picture evenly
        for (int y = 0; y < s.dstH; y += kBandRows) {
            const int to = std::min(s.dstH, y + kBandRows);
            int first = 0, last = 0;
            stretch.sourceRowsFor(y, to, first, last);
            ASSERT_LE(0, first);
            ASSERT_LE(last, s.srcH);
            // Only the rows it asks for are given.
            const std::vector<uint32_t> rows(src.begin() + ptrdiff_t(first) * s.srcW,
                                             src.begin() + ptrdiff_t(last) * s.srcW);
            stretch.stretchRows(rows.data(), first, banded.data() + ptrdiff_t(y) * s.dstW, y, to);
        }
        size_t different = 0;
        for (size_t i = 0; i < whole.size(); ++i) different += whole[i] != banded[i];
        EXPECT_EQ(different, 0u);
    }
}

TEST(LinearStretch, RefusesSizesItCannotStretch) {
    EXPECT_FALSE(eng::LinearStretch::supports(1, 10, 10, 10));
    EXPECT_FALSE(eng::LinearStretch::supports(10, 10, 10, 0));
    EXPECT_FALSE(eng::LinearStretch::supports(40000, 10, 10, 10));
    EXPECT_TRUE(eng::LinearStretch::supports(2, 2, 2, 2));
}

}  // namespace
