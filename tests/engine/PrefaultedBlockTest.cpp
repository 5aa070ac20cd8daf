// Memory touched ahead for a texture's pixels: SDL's allocation of that size gets it, any
// other allocation does not, and it goes back to SDL with the texture.

#include "render/PrefaultedBlock.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

TEST(PrefaultedBlock, GoesToTheTextureOfItsSizeAndToNothingElse) {
    constexpr int kW = 300, kH = 200;
    struct Case {
        int w, h;
        bool takesIt;
    };
    const Case cases[] = {{kW, kH, true}, {kW, kH / 2, false}, {kW * 2, kH, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        eng::PrefaultedBlock block;
        ASSERT_TRUE(block.reserve(size_t(kW) * kH * 4));
        EXPECT_FALSE(block.isTouched());
        block.touch(1000);
        EXPECT_FALSE(block.isTouched());
        while (!block.touch(4096)) {
        }
        EXPECT_TRUE(block.isTouched());
        SDL_Surface* s = block.handOverDuring(
            [&] { return SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888); });
        ASSERT_TRUE(s) << SDL_GetError();
        EXPECT_EQ(block.wasHandedOver(), c.takesIt);
        // Cleared as SDL clears a new surface, and freed by SDL (the sanitizers check the pairing).
        const auto* px = static_cast<const uint32_t*>(s->pixels);
        size_t set = 0;
        for (int i = 0; i < c.w * c.h; ++i) set += px[i] != 0;
        EXPECT_EQ(set, 0u);
        SDL_FreeSurface(s);
        EXPECT_EQ(block.untouched(), 0u);  // nothing left held either way
    }
}

TEST(PrefaultedBlock, AnAllocationWithoutAnOfferGetsFreshMemory) {
    eng::PrefaultedBlock block;
    ASSERT_TRUE(block.reserve(size_t(64) * 64 * 4));
    block.touch(SIZE_MAX);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    SDL_FreeSurface(s);
    EXPECT_TRUE(block.isTouched());  // still ours, freed when the block goes
}

}  // namespace
