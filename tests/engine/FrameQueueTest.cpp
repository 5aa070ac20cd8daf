// The frame's clear left to the queue looks exactly as the frame filled first and then drawn:
// the clear colour wherever nothing is drawn, rows copied, blended and faded onto it, rows left
// out under a later opaque row, SDL's copies blended over it and opaque ones, to the bit; and
// so do the rows of it a host asks for alone.

#include "render/FrameQueue.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 97, kH = 61;  // odd widths leave tails after the four-pixel steps
constexpr int kPictureW = 16, kPictureH = 12;

uint32_t randomPixel() {
    // Alphas 0 and 255 half of the time, as pictures have them.
    const long pick = lrand48() % 4;
    const uint32_t alpha = pick == 0 ? 0u : pick == 1 ? 255u : uint32_t(lrand48() % 256);
    return alpha << 24 | (uint32_t(lrand48()) & 0xffffffu);
}

// What one seed queues: rows of every mode, some forming boxes as a sprite's do, and SDL's
// copies of a small picture, blended or opaque.
class RandomQueue {
public:
    RandomQueue(SDL_Renderer* sdl, long seed) {
        srand48(seed);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPictureW, kPictureH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            for (int i = 0; i < kPictureW * kPictureH; ++i) static_cast<uint32_t*>(s->pixels)[i] = randomPixel();
            picture_ = SDL_CreateTextureFromSurface(sdl, s);
            SDL_FreeSurface(s);
        }
        const int count = int(lrand48() % 40);
        for (int k = 0; k < count; ++k) {
            Item item;
            item.sdl = picture_ && lrand48() % 5 == 0;
            item.x = int(lrand48() % (kW - 1));
            item.y = int(lrand48() % (kH - 1));
            item.w = 1 + int(lrand48() % (kW - item.x));
            item.h = 1 + int(lrand48() % std::min(20, kH - item.y));
            item.mode = eng::FrameQueue::Mode(lrand48() % 3);
            const bool untinted = lrand48() % 2 == 0;
            item.color = {uint8_t(untinted ? 255 : lrand48() % 256), uint8_t(untinted ? 255 : lrand48() % 256),
                          uint8_t(untinted ? 255 : lrand48() % 256), uint8_t(1 + lrand48() % 255)};
            if (item.mode != eng::FrameQueue::Mode::Modulated) item.color = {};
            item.pixels.resize(size_t(item.w) * size_t(item.h));
            for (uint32_t& p : item.pixels) p = randomPixel();
            items_.push_back(std::move(item));
        }
    }
    ~RandomQueue() {
        if (picture_) SDL_DestroyTexture(picture_);
    }
    RandomQueue(const RandomQueue&) = delete;
    RandomQueue& operator=(const RandomQueue&) = delete;

    void addTo(eng::FrameQueue& queue) const {
        for (const Item& it : items_) {
            if (!it.sdl) {
                for (int row = 0; row < it.h; ++row)
                    queue.addRow(it.y + row, it.x, it.w, it.pixels.data() + ptrdiff_t(row) * it.w, it.mode, it.color);
                continue;
            }
            // Opaque copies cover exactly their box; blended ones may reach a pixel past it.
            const bool opaque = it.mode == eng::FrameQueue::Mode::Copy;
            const int w = std::min(it.w, kPictureW), h = std::min(it.h, kPictureH);
            eng::FrameQueue::SdlCopy c{picture_,      {0, 0, w, h}, {float(it.x), float(it.y), float(w), float(h)},
                                       SDL_FLIP_NONE, it.color,     opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                                       false,         {},           {it.x, it.y, w, h},
                                       opaque};
            if (!opaque) {
                const SDL_Rect wider{it.x - 1, it.y - 1, w + 2, h + 2}, frame{0, 0, kW, kH};
                SDL_IntersectRect(&wider, &frame, &c.box);
            }
            queue.addSdl(c);
        }
    }

private:
    struct Item {
        bool sdl = false;
        int x = 0, y = 0, w = 0, h = 0;
        eng::FrameQueue::Mode mode = eng::FrameQueue::Mode::Copy;
        eng::Color4B color;
        std::vector<uint32_t> pixels;
    };
    SDL_Texture* picture_ = nullptr;
    std::vector<Item> items_;
};

std::vector<uint32_t> pixelsOf(const SDL_Surface* s) {
    std::vector<uint32_t> out(size_t(kW) * size_t(kH));
    for (int y = 0; y < kH; ++y)
        std::memcpy(&out[size_t(y) * kW], static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch,
                    size_t(kW) * 4);
    return out;
}

TEST(FrameQueue, AClearLeftToTheQueueLooksAsTheFrameFilledFirst) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(frame, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    const uint32_t clears[] = {0xff000000u, 0xff2050a0u, 0x80406080u, 0x00000000u};
    int drawnOnto = 0;  // seeds where something blended landed on the clear colour
    for (long seed = 1; seed <= 60; ++seed) {
        const uint32_t clear = clears[seed % 4];
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", clear " << std::hex << clear);
        const RandomQueue items(sdl, seed);
        eng::FrameQueue queue;

        SDL_FillRect(frame, nullptr, clear);
        items.addTo(queue);
        queue.flush(sdl, frame);
        SDL_RenderFlush(sdl);
        const std::vector<uint32_t> want = pixelsOf(frame);

        SDL_FillRect(frame, nullptr, 0x5a17c3e9u);  // whatever the last frame left
        queue.clearTo(clear);
        EXPECT_FALSE(queue.empty());
        items.addTo(queue);
        queue.flush(sdl, frame);
        SDL_RenderFlush(sdl);
        const std::vector<uint32_t> got = pixelsOf(frame);
        EXPECT_TRUE(queue.empty());

        int wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += want[i] != got[i];
        EXPECT_EQ(wrong, 0);
        for (const uint32_t p : want) drawnOnto += p != clear;
    }
    EXPECT_GT(drawnOnto, 0);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
}

// A window shown smaller than the frame reads only some of its rows: those hold what the whole
// frame would, the clear put off included, and the rows left out keep what they held.
TEST(FrameQueue, OnlyTheRowsAskedForAreDrawnAndTheyLookAsInTheWholeFrame) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(frame, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    constexpr uint32_t kLeft = 0x5a17c3e9u, kClear = 0xff2050a0u;
    std::vector<uint8_t> rows(static_cast<size_t>(kH));
    for (int y = 0; y < kH; ++y) rows[size_t(y)] = y % 3 != 1 && y != 7;
    for (long seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const RandomQueue items(sdl, seed);
        eng::FrameQueue queue;
        SDL_FillRect(frame, nullptr, kLeft);
        queue.clearTo(kClear);
        items.addTo(queue);
        queue.flush(sdl, frame);
        SDL_RenderFlush(sdl);
        const std::vector<uint32_t> whole = pixelsOf(frame);

        SDL_FillRect(frame, nullptr, kLeft);
        queue.setRowsDrawn(rows);
        queue.clearTo(kClear);
        items.addTo(queue);
        queue.flush(sdl, frame);
        SDL_RenderFlush(sdl);
        const std::vector<uint32_t> some = pixelsOf(frame);
        int wrong = 0, untouched = 0, left = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + size_t(x);
                if (rows[size_t(y)]) {
                    wrong += some[i] != whole[i];
                } else {
                    ++left;
                    untouched += some[i] == kLeft;
                }
            }
        EXPECT_EQ(wrong, 0);
        // SDL's copies are drawn whole, into rows left out too; nothing else touches those.
        EXPECT_GT(untouched, left / 2);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
}

// SDL's smooth stretch of a copy (a sprite growing frame after frame, which gets no stretched
// copy of its own) is done by the queue itself and looks as SDL's software renderer draws it,
// to the bit: shrunk and grown, at fractional places, reaching past the frame, far larger than
// it, tinted and faded, clipped.
TEST(FrameQueue, AStretchedCopyLooksAsSdlDrawsIt) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(frame && reference);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    SDL_Renderer* sdlReference = SDL_CreateSoftwareRenderer(reference);
    ASSERT_TRUE(sdl && sdlReference) << SDL_GetError();
    constexpr int kTexW = 23, kTexH = 17;
    srand48(5);
    std::vector<uint32_t> texels(size_t(kTexW) * kTexH);
    for (uint32_t& p : texels) p = randomPixel();
    auto streaming = [&](SDL_Renderer* r) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kTexW, kTexH);
        if (t) {
            SDL_UpdateTexture(t, nullptr, texels.data(), kTexW * 4);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        return t;
    };
    SDL_Texture* texture = streaming(sdl);
    SDL_Texture* referenceTexture = streaming(sdlReference);
    ASSERT_TRUE(texture && referenceTexture);
    int stretched = 0;
    constexpr int kCopies = 1000;
    for (int k = 0; k < kCopies; ++k) {
        SCOPED_TRACE(::testing::Message() << "copy " << k);
        const auto within = [](int n) { return int(lrand48() % n); };
        const SDL_Rect src{within(kTexW - 2), within(kTexH - 2), 0, 0};
        const SDL_Rect part{src.x, src.y, 2 + within(kTexW - src.x - 1), 2 + within(kTexH - src.y - 1)};
        // From a tenth of the frame to four times it, anywhere around it.
        const float w = float(kW) * (0.1f + float(drand48()) * (k % 4 == 0 ? 4.0f : 1.0f));
        const float h = float(kH) * (0.1f + float(drand48()) * (k % 4 == 0 ? 4.0f : 1.0f));
        const SDL_FRect dst{float(drand48()) * float(kW) * 1.5f - w / 2, float(drand48()) * float(kH) * 1.5f - h / 2, w,
                            h};
        const bool tinted = k % 3 == 0;
        const eng::Color4B color{uint8_t(tinted ? within(256) : 255), uint8_t(tinted ? within(256) : 255),
                                 uint8_t(tinted ? within(256) : 255), uint8_t(k % 2 ? 255 : within(256))};
        const bool clipped = k % 5 == 0;
        const SDL_Rect clip{within(kW / 2), within(kH / 2), 1 + within(kW / 2), 1 + within(kH / 2)};
        for (SDL_Surface* s : {frame, reference}) {
            SDL_SetClipRect(s, nullptr);  // SDL's renderer leaves the last clip on its surface
            SDL_FillRect(s, nullptr, 0xff336699u ^ uint32_t(k));
        }

        SDL_SetTextureColorMod(referenceTexture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(referenceTexture, color.a);
        SDL_SetTextureBlendMode(referenceTexture, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(sdlReference, clipped ? &clip : nullptr);
        SDL_RenderCopyF(sdlReference, referenceTexture, &part, &dst);
        SDL_RenderFlush(sdlReference);

        eng::FrameQueue queue;
        eng::FrameQueue::SdlCopy c{texture, part, dst,           SDL_FLIP_NONE, color, SDL_BLENDMODE_BLEND,
                                   clipped, clip, {0, 0, kW, kH}};
        queue.addSdl(c);
        queue.flush(sdl, frame);
        SDL_RenderFlush(sdl);
        stretched += queue.stretchedHere();
        EXPECT_EQ(pixelsOf(frame), pixelsOf(reference));
    }
    // Not counted: the copies that miss the frame or the clip, and those wholly inside the frame
    // that the clip cuts, which SDL draws.
    EXPECT_GT(stretched, kCopies / 2);
    SDL_DestroyTexture(texture);
    SDL_DestroyTexture(referenceTexture);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyRenderer(sdlReference);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(reference);
}

}  // namespace
