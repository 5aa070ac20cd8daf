// Copies made ahead of time: a picture stretched band by band over several frames (or row by
// row, part of each) has the pixels SDL's own stretch gives it at once, a sprite about to come
// on screen is shown from a copy made ahead, to the pixel as drawn directly, an animation's next
// frame is shown from a copy made while the one before showed, and the host's time between
// frames finishes such a copy; none of it takes a second walk of the scene.

#include "support/EngineFixture.h"

#include "actions/Actions.h"
#include "render/LinearStretch.h"
#include "render/Texture.h"
#include "scene/Animation.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

        // Row by row, only some columns, from the picture in rows wider than it: the same pixels.
        const int pitchPx = s.srcW + 5;
        std::vector<uint32_t> wide(size_t(pitchPx) * size_t(s.srcH));
        for (int y = 0; y < s.srcH; ++y)
            std::copy_n(src.begin() + ptrdiff_t(y) * s.srcW, s.srcW, wide.begin() + ptrdiff_t(y) * pitchPx);
        const int from = s.dstW / 3, to = std::max(from + 1, s.dstW - s.dstW / 5);
        std::vector<uint32_t> part(size_t(to - from));
        size_t partDifferent = 0;
        for (int y = 0; y < s.dstH; ++y) {
            stretch.stretchRowPart(wide.data(), pitchPx, y, from, to, part.data());
            for (int x = from; x < to; ++x)
                partDifferent += part[size_t(x - from)] != whole[size_t(y) * s.dstW + size_t(x)];
        }
        EXPECT_EQ(partDifferent, 0u);
    }
}

TEST(LinearStretch, RefusesSizesItCannotStretch) {
    EXPECT_FALSE(eng::LinearStretch::supports(1, 10, 10, 10));
    EXPECT_FALSE(eng::LinearStretch::supports(10, 10, 10, 0));
    EXPECT_FALSE(eng::LinearStretch::supports(40000, 10, 10, 10));
    EXPECT_TRUE(eng::LinearStretch::supports(2, 2, 2, 2));
}

// A sprite just off the frame's right edge gets its copy over a few frames without being
// drawn; once on screen it is drawn from that copy and looks as if stretched directly.
class CopyAheadTest : public testsupport::EngineTest {
protected:
    /// A 600 x 800 picture drawn at 900 x 1200 pixels just right of the frame, in scene, after one
    /// frame drawn: more than one frame's allowance, so its copy is still being made.
    eng::Sprite* addSpriteJustOffTheFrame(eng::Scene* scene, eng::Texture* tex) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(tex);
        sprite->setAnchorPoint({0, 1});
        sprite->setScale(1.5f / director()->getViewScale());
        sprite->setPosition(director()->convertFramePixelToPoint({float(kFrameWidthPx) + 10, 100}));
        scene->addChild(sprite);
        director()->drawScene();
        return sprite;
    }
};

TEST_F(CopyAheadTest, ASpriteJustOffTheFrameIsCopiedAheadAndLooksTheSameOnScreen) {
    eng::Scene* scene = runScene();
    constexpr int kTexW = 600, kTexH = 800;
    constexpr float kOnScreenScale = 1.5f;  // 900 x 1200 pixels: more than one frame's allowance
    srand48(11);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTexW, kTexH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < kTexH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < kTexW; ++x) row[x] = 0xFF000000u | (uint32_t(lrand48()) & 0xFFFFFFu);
    }
    eng::Texture* tex = eng::Texture::createFromSurface(sdlRenderer(), s, "noise");
    SDL_FreeSurface(s);
    ASSERT_NE(tex, nullptr);
    eng::Sprite* sprite = eng::Sprite::createWithTexture(tex);
    sprite->setAnchorPoint({0, 1});
    sprite->setScale(kOnScreenScale / director()->getViewScale());
    scene->addChild(sprite);
    auto placeAtPixel = [&](float x, float y) { sprite->setPosition(director()->convertFramePixelToPoint({x, y})); };
    placeAtPixel(float(kFrameWidthPx) + 10, 100);

    int frames = 0;
    for (; frames < 30 && renderer().copiesMadeAhead() == 0; ++frames) director()->drawScene();
    EXPECT_EQ(renderer().copiesMadeAhead(), 1u);
    EXPECT_GT(frames, 1) << "a copy larger than a frame's allowance is made over several frames";
    EXPECT_FALSE(renderer().isMakingCopyAhead());
    const size_t bytesAhead = renderer().scaledCacheBytes();
    EXPECT_GT(bytesAhead, 0u);

    placeAtPixel(40, 100);
    director()->drawScene();
    EXPECT_EQ(renderer().stats().cachedCopies, 1u);
    EXPECT_EQ(renderer().scaledCacheBytes(), bytesAhead) << "no second copy was made on screen";
    std::vector<uint32_t> fromCopy(size_t(kFrameWidthPx) * kFrameHeightPx), direct(fromCopy.size());
    ASSERT_EQ(
        SDL_RenderReadPixels(sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, fromCopy.data(), kFrameWidthPx * 4), 0);
    renderer().setScaledCopyCache(false);
    director()->drawScene();
    ASSERT_EQ(SDL_RenderReadPixels(sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, direct.data(), kFrameWidthPx * 4),
              0);
    size_t different = 0;
    for (size_t i = 0; i < direct.size(); ++i) different += direct[i] != fromCopy[i];
    EXPECT_EQ(different, 0u);
}

TEST_F(CopyAheadTest, ATextureDestroyedWhileItsCopyIsBeingMadeTakesTheUnfinishedCopyWithIt) {
    eng::Scene* scene = runScene();
    eng::Texture* tex = makeTexture(600, 800, {10, 200, 30, 255});
    ASSERT_NE(tex, nullptr);
    tex->retain();
    eng::Sprite* sprite = addSpriteJustOffTheFrame(scene, tex);
    ASSERT_TRUE(renderer().isMakingCopyAhead());
    sprite->removeFromParent();
    tex->release();
    step(1);
    EXPECT_FALSE(renderer().isMakingCopyAhead());
    EXPECT_EQ(renderer().scaledCacheBytes(), 0u);
}

TEST_F(CopyAheadTest, TheTimeBetweenFramesFinishesACopyBeingMadeAheadAndNotPastItsDeadline) {
    eng::Scene* scene = runScene();
    eng::Texture* tex = makeTexture(600, 800, {10, 200, 30, 255});
    ASSERT_NE(tex, nullptr);
    eng::Sprite* sprite = addSpriteJustOffTheFrame(scene, tex);
    ASSERT_TRUE(renderer().isMakingCopyAhead());

    using Clock = std::chrono::steady_clock;
    EXPECT_FALSE(director()->useIdleTime(Clock::now() - std::chrono::milliseconds(1)));
    EXPECT_TRUE(renderer().isMakingCopyAhead()) << "no time left, no work done";
    EXPECT_EQ(renderer().copiesMadeAhead(), 0u);

    EXPECT_TRUE(director()->useIdleTime(Clock::now() + std::chrono::seconds(10)));
    EXPECT_FALSE(renderer().isMakingCopyAhead());
    EXPECT_EQ(renderer().copiesMadeAhead(), 1u) << "finished between frames, without another frame drawn";
    const size_t bytesAhead = renderer().scaledCacheBytes();

    sprite->setPosition(director()->convertFramePixelToPoint({40, 100}));
    director()->drawScene();
    EXPECT_EQ(renderer().stats().cachedCopies, 1u);
    EXPECT_EQ(renderer().scaledCacheBytes(), bytesAhead) << "no second copy was made on screen";
}

// Each frame of a character's animation is a region of its sheet stretched to the screen: the
// first frame to show a region finds its copy made ahead, while the region before it showed.
TEST_F(CopyAheadTest, AnAnimationsNextFrameIsCopiedAheadAndShownFromTheCopy) {
    eng::Scene* scene = runScene();
    constexpr int kFrames = 3, kFrameW = 200, kFrameH = 400;  // sheet pixels
    constexpr int kDisplayFramesEach = 10;
    eng::Texture* sheet = makeTexture(kFrames * kFrameW, kFrameH, {200, 40, 90, 255});
    ASSERT_NE(sheet, nullptr);
    const float k = director()->getContentScaleFactor();
    std::vector<eng::SpriteFrame*> frames(kFrames);
    for (int i = 0; i < kFrames; ++i)
        frames[size_t(i)] = eng::SpriteFrame::createWithTexture(
            sheet, {float(i * kFrameW) / k, 0, float(kFrameW) / k, float(kFrameH) / k});
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames[0]);
    sprite->setScale(1.5f / director()->getViewScale());
    sprite->setPosition(director()->convertFramePixelToPoint({400, 800}));
    scene->addChild(sprite);
    sprite->runAction(eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, kDisplayFramesEach * kFrameSec))));

    // Through two loops: every region after the first shows from a copy in its first frame.
    int shownFromCopy = 0;
    for (int f = 1; f < 2 * kFrames * kDisplayFramesEach; ++f) {
        step(1);
        if (f % kDisplayFramesEach != 0) continue;
        SCOPED_TRACE(testing::Message() << "display frame " << f);
        EXPECT_EQ(renderer().stats().cachedCopies, 1u);
        shownFromCopy += renderer().stats().cachedCopies == 1u;
    }
    EXPECT_EQ(shownFromCopy, 2 * kFrames - 1);
    EXPECT_GE(renderer().copiesMadeAhead(), uint64_t(kFrames - 1));
}

// A node that counts the walks that reach it.
class WalkCounter : public eng::Node {
public:
    static WalkCounter* create() {
        return eng::createObject(new WalkCounter(), [](WalkCounter* n) { return n->init(); });
    }
    void draw(eng::Renderer& renderer, const eng::Affine& world, uint8_t opacity) override {
        ++walks;
        Node::draw(renderer, world, opacity);
    }
    int walks = 0;

private:
    WalkCounter() = default;
};

// The copies made ahead come from the frame's own walk: a scene on show is walked once a
// frame, not again for what lies just off it, and a fade's incoming scene once a frame until
// it shows; the copy of a sprite just off the frame is still made ahead.
TEST_F(CopyAheadTest, TheAheadPassWalksNoSceneASecondTime) {
    eng::Scene* scene = runScene();
    auto* counter = WalkCounter::create();
    scene->addChild(counter);
    eng::Texture* tex = makeTexture(200, 100, {10, 200, 30, 255});
    ASSERT_NE(tex, nullptr);
    eng::Sprite* sprite = eng::Sprite::createWithTexture(tex);
    sprite->setAnchorPoint({0, 1});
    sprite->setScale(1.5f / director()->getViewScale());
    sprite->setPosition(director()->convertFramePixelToPoint({float(kFrameWidthPx) + 10, 100}));
    scene->addChild(sprite);
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; ++i) director()->drawScene();
    EXPECT_EQ(counter->walks, kFrames);
    EXPECT_EQ(renderer().copiesMadeAhead(), 1u);

    eng::Scene* next = eng::Scene::create();
    auto* incoming = WalkCounter::create();
    next->addChild(incoming);
    constexpr float kFadeSec = 1.0f;
    director()->replaceSceneWithFade(next, kFadeSec, {0, 0, 0});
    step(1);
    const int before = counter->walks, incomingBefore = incoming->walks;
    step(kFrames);
    EXPECT_EQ(counter->walks - before, kFrames) << "the outgoing scene, drawn under the fade";
    EXPECT_EQ(incoming->walks - incomingBefore, kFrames) << "the incoming scene, only for its copies";
}

}  // namespace
