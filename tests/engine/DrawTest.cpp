// What reaches the frame: draw order of siblings (z, then insertion; held so between draws), the renderer's fast,
// triangle and culled paths (turned sprites on tall frames too), cascading opacity, and labels
// rendering their text only on change.

#include "support/EngineFixture.h"

#include "render/Texture.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Node;
using eng::Sprite;
using eng::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class DrawTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }

    Vec2 centre() const { return {240, 160}; }

    /// A 20 x 20 point sprite of one colour centred on the visible area.
    Sprite* square(Color4B colour) {
        Sprite* s = Sprite::createWithTexture(makeTexture(20, 20, colour));
        s->setPosition(centre());
        return s;
    }

    /// Draws the running scene now and returns the colour at the centre.
    Color4B drawnCentre() {
        director()->drawScene();
        return pixelAtPoint(centre());
    }

    eng::Scene* scene_ = nullptr;
};

TEST_F(DrawTest, SiblingsDrawByZThenInInsertionOrder) {
    struct Case {
        const char* name;
        int zRed, zGreen, zBlue;  // added in this order
        Color4B top;
    };
    const Case cases[] = {
        {"all equal: the last added is on top", 0, 0, 0, kBlue},
        {"highest z on top", 2, 1, 0, kRed},
        {"tie at the top goes to the later one", 1, 1, 0, kGreen},
        {"negative z below a zero", 0, -1, -2, kRed},
        {"tie below zero", -1, -1, -3, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        scene_->addChild(square(kRed), c.zRed);
        scene_->addChild(square(kGreen), c.zGreen);
        scene_->addChild(square(kBlue), c.zBlue);
        EXPECT_EQ(drawnCentre(), c.top);
    }
}

TEST_F(DrawTest, ChangingZKeepsTiesInInsertionOrder) {
    Sprite* red = square(kRed);
    Sprite* green = square(kGreen);
    scene_->addChild(red);
    scene_->addChild(green);
    EXPECT_EQ(drawnCentre(), kGreen);
    red->setLocalZOrder(1);
    EXPECT_EQ(drawnCentre(), kRed);
    green->setLocalZOrder(1);  // a tie again: green was added later
    EXPECT_EQ(drawnCentre(), kGreen);
    red->setLocalZOrder(1);  // no change
    EXPECT_EQ(drawnCentre(), kGreen);
}

// Whatever walks the children between draws (updates, bodies entering the physics world, hit
// tests, checkpoints) sees them in draw order already, and drawing leaves that order alone.
TEST_F(DrawTest, ChildrenAreHeldInDrawOrderSoDrawingReordersNothing) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    scene_->addChild(a, 2);
    scene_->addChild(b, -1);
    scene_->addChild(c, 2);
    scene_->addChild(d, 0);
    using Order = std::vector<Node*>;
    EXPECT_EQ(scene_->getChildren(), (Order{b, d, a, c}));
    a->setLocalZOrder(-1);  // a tie with b, which came later
    EXPECT_EQ(scene_->getChildren(), (Order{a, b, d, c}));
    c->setLocalZOrder(0);
    EXPECT_EQ(scene_->getChildren(), (Order{a, b, c, d}));
    const Order before = scene_->getChildren();
    director()->drawScene();
    EXPECT_EQ(scene_->getChildren(), before);
}

// A node that moves itself in front of its siblings as it leaves the running scene.
class RaisedOnExit : public Node {
public:
    static RaisedOnExit* create() {
        return eng::createObject(new RaisedOnExit(), [](RaisedOnExit* n) { return n->init(); });
    }
    void onExit() override {
        Node::onExit();
        setLocalZOrder(getLocalZOrder() + 2);
    }

private:
    RaisedOnExit() = default;
};

TEST_F(DrawTest, AChildReorderedWhileLeavingLeavesItsParentsOrderSound) {
    Node* holder = Node::create();
    scene_->addChild(holder);
    RaisedOnExit* leaving = RaisedOnExit::create();
    Node* stays = Node::create();
    holder->addChild(leaving);
    holder->addChild(stays, 1);
    holder->removeChild(leaving);  // raised past the one that stays while it leaves
    EXPECT_EQ(holder->getChildren(), std::vector<Node*>{stays});
    holder->addChild(RaisedOnExit::create(), 2);
    holder->removeAllChildren();  // its children are taken away before each one's exit
    EXPECT_TRUE(holder->getChildren().empty());
}

TEST_F(DrawTest, ChildrenBelowZeroDrawUnderTheirParent) {
    Sprite* parent = square(kRed);
    scene_->addChild(parent);
    Sprite* under = Sprite::createWithTexture(makeTexture(20, 20, kBlue));
    under->setAnchorPoint({0, 0});
    parent->addChild(under, -1);
    EXPECT_EQ(drawnCentre(), kRed);
    under->setLocalZOrder(0);
    EXPECT_EQ(drawnCentre(), kBlue);
}

TEST_F(DrawTest, RendererTakesTheFastPathOnlyForAxisAlignedSprites) {
    struct Case {
        const char* name;
        float rotation;
        Vec2 position;
        bool visible;
        uint8_t opacity;
        uint32_t copies, geometry, culled;
    };
    const Case cases[] = {
        {"upright", 0, {240, 160}, true, 255, 1, 0, 0},
        {"half turn stays a copy", 180, {240, 160}, true, 255, 1, 0, 0},
        {"turned", 30, {240, 160}, true, 255, 0, 1, 0},
        {"left of the visible area", 0, {100, 160}, true, 255, 0, 0, 1},
        {"above the visible area", 45, {240, 400}, true, 255, 0, 0, 1},
        {"invisible", 0, {240, 160}, false, 255, 0, 0, 0},
        {"transparent", 0, {240, 160}, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Sprite* s = square(kRed);
        s->setRotation(c.rotation);
        s->setPosition(c.position);
        s->setVisible(c.visible);
        s->setOpacity(c.opacity);
        scene_->addChild(s);
        director()->drawScene();
        EXPECT_EQ(renderer().stats().copies, c.copies);
        EXPECT_EQ(renderer().stats().geometry, c.geometry);
        EXPECT_EQ(renderer().stats().culled, c.culled);
    }
}

TEST_F(DrawTest, TurnedSpriteCoversWhereItsTransformSaysAndNothingElse) {
    // A 60 x 10 bar turned 90 degrees stands upright: its ends are above and below the centre.
    Sprite* bar = Sprite::createWithTexture(makeTexture(60, 10, kRed));
    bar->setPosition(centre());
    bar->setRotation(90);
    scene_->addChild(bar);
    director()->drawScene();
    EXPECT_EQ(pixelAtPoint(centre() + Vec2(0, 25)), kRed);
    EXPECT_EQ(pixelAtPoint(centre() + Vec2(0, -25)), kRed);
    EXPECT_EQ(pixelAtPoint(centre() + Vec2(25, 0)), (Color4B{0, 0, 0, 255}));
}

// A 60 x 10 bar, red on its left half and blue on its right; null when it cannot be made.
eng::Texture* twoColourBar(SDL_Renderer* sdl) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 60, 10, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    const SDL_Rect right{30, 0, 30, 10};
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    eng::Texture* bar = eng::Texture::createFromSurface(sdl, surface, "two colours");
    SDL_FreeSurface(surface);
    return bar;
}

TEST_F(DrawTest, AQuarterTurnTurnsThePictureNotJustItsBox) {
    // A 60 x 10 bar, red on its left half and blue on its right: turned a quarter clockwise its
    // right end points down, turned the other way up; mirrored as well, the ends swap back.
    eng::Texture* two = twoColourBar(renderer().sdl());
    ASSERT_NE(two, nullptr);
    const struct {
        float rotation;
        float scaleY;
        Color4B above, below;
    } cases[] = {{90, 1, kRed, kBlue}, {-90, 1, kBlue, kRed}, {90, -1, kRed, kBlue}, {270, 1, kBlue, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        scene_->removeAllChildren();
        Sprite* bar = Sprite::createWithTexture(two);
        bar->setPosition(centre());
        bar->setRotation(c.rotation);
        bar->setScaleY(c.scaleY);
        scene_->addChild(bar);
        director()->drawScene();
        EXPECT_EQ(pixelAtPoint(centre() + Vec2(0, 20)), c.above);
        EXPECT_EQ(pixelAtPoint(centre() + Vec2(0, -20)), c.below);
        EXPECT_EQ(pixelAtPoint(centre() + Vec2(15, 0)), (Color4B{0, 0, 0, 255}));
    }
}

TEST_F(DrawTest, ASpriteBlownUpFarPastTheFrameShowsItsMiddleWhereItWouldBe) {
    // The two-colour bar 400 times its size: the frame sees only the texels around its middle,
    // reddish left of the centre and bluish right of it, the other way round when mirrored.
    eng::Texture* two = twoColourBar(renderer().sdl());
    ASSERT_NE(two, nullptr);
    for (const float scaleX : {400.0f, -400.0f}) {
        SCOPED_TRACE(scaleX);
        scene_->removeAllChildren();
        Sprite* bar = Sprite::createWithTexture(two);
        bar->setPosition(centre());
        bar->setScaleX(scaleX);
        bar->setScaleY(400);
        scene_->addChild(bar);
        director()->drawScene();
        // A texel is some 90 points wide here, so the smooth stretch blends across the centre.
        auto redness = [&](Vec2 p) {
            const Color4B c = pixelAtPoint(p);
            return int(c.r) - int(c.b);
        };
        const int side = scaleX > 0 ? 1 : -1;
        EXPECT_GT(side * redness(centre() + Vec2(-20, 0)), 0);
        EXPECT_LT(side * redness(centre() + Vec2(20, 0)), 0);
        EXPECT_GT(side * redness(centre() + Vec2(-80, 150)), 80);
        EXPECT_LT(side * redness(centre() + Vec2(80, -150)), -80);
        EXPECT_EQ(pixelAtPoint(centre() + Vec2(-80, 150)).a, 255);
        EXPECT_EQ(renderer().scaledCacheBytes(), 0u) << "a copy far larger than the frame is not kept";
    }
}

TEST(ClipCopyToFrame, KeepsOnlyTheWholeTexelsThatReachTheFrame) {
    // A 100-texel row stretched to 1000 pixels (10 a texel) on a 100-pixel frame side.
    const struct {
        float dstX;
        int flip;
        bool visible;
        int srcX, srcW;
        float clippedX, clippedW;
    } cases[] = {
        // Texels 0-9 reach the frame, and texel 10 is their neighbour.
        {0, SDL_FLIP_NONE, true, 0, 11, 0, 110},
        // Texels 50-60 reach it (half of each end one), 49 and 61 are their neighbours.
        {-505, SDL_FLIP_NONE, true, 49, 13, -15, 130},
        // Mirrored, the texels are counted from the right.
        {-505, SDL_FLIP_HORIZONTAL, true, 38, 13, -15, 130},
        {-2000, SDL_FLIP_NONE, false, 0, 0, 0, 0},  // wholly left of the frame
        {100, SDL_FLIP_NONE, false, 0, 0, 0, 0},    // starts where the frame ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dstX);
        SDL_Rect src{0, 0, 100, 1};
        SDL_FRect dst{c.dstX, 0, 1000, 10};
        ASSERT_EQ(eng::Renderer::clipCopyToFrame(src, dst, c.flip, {100, 100}), c.visible);
        if (!c.visible) continue;
        EXPECT_EQ(src.x, c.srcX);
        EXPECT_EQ(src.w, c.srcW);
        EXPECT_FLOAT_EQ(dst.x, c.clippedX);
        EXPECT_FLOAT_EQ(dst.w, c.clippedW);
        EXPECT_EQ(src.h, 1);
        EXPECT_FLOAT_EQ(dst.h, 10);
    }
}

// A node that reports the opacity it is drawn with.
class OpacityProbe : public Node {
public:
    static OpacityProbe* create() {
        return eng::createObject(new OpacityProbe(), [](OpacityProbe* p) { return p->init(); });
    }
    void draw(eng::Renderer&, const eng::Affine&, uint8_t opacity) override { drawnWith = opacity; }
    int drawnWith = -1;

private:
    OpacityProbe() = default;
};

TEST_F(DrawTest, OpacityCascadesThroughParentsThatCascade) {
    struct Case {
        const char* name;
        uint8_t grand, parent, child;
        bool grandCascades, parentCascades;
        int expected;
    };
    const Case cases[] = {
        {"opaque", 255, 255, 255, true, true, 255},
        {"half parent", 255, 128, 255, true, true, 128},
        {"half of half", 255, 128, 128, true, true, 64},
        {"three levels", 128, 128, 255, true, true, 64},
        {"parent does not cascade", 255, 128, 200, true, false, 200},
        {"a parent that does not cascade also stops the grandparent", 128, 255, 255, true, false, 255},
        {"grandparent does not cascade", 128, 128, 255, false, true, 128},
        {"transparent parent hides the child", 255, 0, 255, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Node* grand = Node::create();
        Node* parent = Node::create();
        OpacityProbe* child = OpacityProbe::create();
        grand->setOpacity(c.grand);
        grand->setCascadeOpacityEnabled(c.grandCascades);
        parent->setOpacity(c.parent);
        parent->setCascadeOpacityEnabled(c.parentCascades);
        child->setOpacity(c.child);
        scene_->addChild(grand);
        grand->addChild(parent);
        parent->addChild(child);
        director()->drawScene();
        EXPECT_NEAR(child->drawnWith, c.expected, 1) << "opacity handed to draw";
        EXPECT_NEAR(child->getDisplayedOpacity(), c.expected, 1) << "getDisplayedOpacity";
    }
}

class LabelTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!std::filesystem::exists(font)) GTEST_SKIP() << "needs fonts-dejavu-core";
        std::filesystem::create_directories(std::filesystem::path(assetRoot()) / "fonts");
        std::filesystem::copy_file(font, std::filesystem::path(assetRoot()) / "fonts/ui.ttf");
    }
};

TEST_F(LabelTest, RendersOnlyWhenItsTextOrColourChanges) {
    eng::Label* score = eng::Label::createWithTTF("0", "fonts/ui.ttf", 20);
    eng::Label* title = eng::Label::createWithTTF("Titolo", "fonts/ui.ttf", 20);
    ASSERT_NE(score, nullptr);
    scene_->addChild(score);
    scene_->addChild(title);
    EXPECT_EQ(score->getRenderCount(), 1u);
    EXPECT_GT(score->getContentSize().width, 0);
    step(3);
    score->setString("0");
    score->setTextColor(score->getTextColor());
    step(3);
    EXPECT_EQ(score->getRenderCount(), 1u) << "nothing changed";
    score->setString("10");
    step(3);
    EXPECT_EQ(score->getRenderCount(), 2u);
    score->setTextColor({255, 0, 0, 255});
    step(3);
    EXPECT_EQ(score->getRenderCount(), 3u);
    EXPECT_EQ(title->getRenderCount(), 1u) << "only the changed label renders";
}

// Texts come back (a clock counting down level after level): one shown again, from what was
// kept of it or rendered afresh, draws exactly what it drew the first time.
TEST_F(LabelTest, ATextShownAgainDrawsWhatItDrewTheFirstTime) {
    eng::Label::forgetRenderedTexts();
    eng::Label* clock = eng::Label::createWithTTF("88", "fonts/ui.ttf", 40);
    ASSERT_NE(clock, nullptr);
    clock->setTextColor({250, 200, 20, 255});
    clock->setPosition(centre());
    scene_->addChild(clock);
    auto drawn = [&]() {
        director()->drawScene();
        std::vector<uint32_t> out;
        const Vec2 c = director()->getViewTransform().apply(centre());
        for (int y = int(c.y) - 30; y < int(c.y) + 30; ++y)
            for (int x = int(c.x) - 40; x < int(c.x) + 40; ++x) {
                const Color4B p = pixelAt(x, y);
                out.push_back(uint32_t(p.r) << 24 | uint32_t(p.g) << 16 | uint32_t(p.b) << 8 | p.a);
            }
        return out;
    };
    const std::vector<uint32_t> first = drawn();
    const eng::Size firstSize = clock->getContentSize();
    clock->setString("11");
    const std::vector<uint32_t> other = drawn();
    EXPECT_NE(other, first) << "another text shows";
    clock->setString("88");
    EXPECT_EQ(drawn(), first) << "shown again from what was kept";
    EXPECT_EQ(clock->getContentSize(), firstSize);
    eng::Label::forgetRenderedTexts();
    clock->setString("11");
    clock->setString("88");
    EXPECT_EQ(drawn(), first) << "rendered afresh";
    EXPECT_EQ(clock->getRenderCount(), 6u) << "each change is a render, kept or not";
}

TEST_F(LabelTest, MissingFontShowsNothingAndWarnsOnce) {
    eng::EventLog::shared().clear();
    eng::Label* l = eng::Label::createWithTTF("Ciao", "fonts/none.ttf", 20);
    ASSERT_NE(l, nullptr) << "a label without its font still exists";
    scene_->addChild(l);
    l->setString("Ancora");
    step(2);
    EXPECT_EQ(logs("fonts/none.ttf", "warning").size(), 1u);
    EXPECT_EQ(l->getContentSize(), eng::Size(0, 0));
}

}  // namespace

namespace {

// One frame of a given size drawn by SDL's software renderer, with a director of its own.
class SoftwareFrame {
public:
    SoftwareFrame(int w, int h) : w_(w), h_(h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        eng::Director* d = eng::Director::getInstance();
        d->setRenderer(renderer_.get());
        d->setFrameSize({float(w), float(h)});
        d->setDesignResolutionSize({480, 320});
        d->setContentScaleFactor(1.0f);
    }
    ~SoftwareFrame() {
        eng::Director::destroyInstance();  // its textures belong to this renderer
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return sdl_ != nullptr; }
    SDL_Renderer* sdl() const { return sdl_; }
    eng::Renderer* renderer() const { return renderer_.get(); }
    SDL_Surface* surface() const { return surface_; }
    /// Draws the running scene and returns a copy of the frame's pixels (ARGB).
    std::vector<uint32_t> draw() {
        eng::Director::getInstance()->drawScene();
        SDL_RenderFlush(sdl_);
        std::vector<uint32_t> out(size_t(w_) * size_t(h_));
        for (int y = 0; y < h_; ++y)
            std::memcpy(&out[size_t(y) * size_t(w_)],
                        static_cast<const uint8_t*>(surface_->pixels) + ptrdiff_t(y) * surface_->pitch, size_t(w_) * 4);
        return out;
    }

private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
};

bool nearColour(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 48) return false;
    return true;
}

}  // namespace

// A sprite cut from the far corner of a large sheet and turned, drawn as big as the pass game's
// aiming arrow is on each frame: it must show the same picture as the unturned sprite rotated
// here, pixel by pixel, and nothing of the rest of the sheet.
TEST(TurnedSpriteOnTallFrames, LooksLikeTheUnturnedSpriteRotated) {
    constexpr int kSheetPx = 2048;
    const eng::Rect region{1900, 1500, 90, 300};
    constexpr float kScale = 0.37f, kTurnDeg = 35;
    const std::pair<int, int> frames[] = {{1080, 1920}, {1080, 2400}, {1440, 2560}, {1440, 3200}, {2160, 3840}};
    for (auto [w, h] : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << w << "x" << h);
        SoftwareFrame frame(w, h);
        ASSERT_TRUE(frame.ok()) << SDL_GetError();
        // The sheet is blue; the region holds red, green-and-white and yellow bands.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSheetPx, kSheetPx, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        const int x0 = int(region.minX()), y0 = int(region.minY());
        const SDL_Rect red{x0, y0, 90, 100}, green{x0, y0 + 100, 90, 100}, white{x0, y0 + 100, 40, 100},
            yellow{x0, y0 + 200, 90, 100};
        SDL_FillRect(s, &red, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &green, SDL_MapRGBA(s->format, 0, 255, 0, 255));
        SDL_FillRect(s, &white, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        SDL_FillRect(s, &yellow, SDL_MapRGBA(s->format, 255, 255, 0, 255));
        eng::Texture* sheet = eng::Texture::createFromSurface(frame.sdl(), s, "sheet");
        SDL_FreeSurface(s);
        ASSERT_NE(sheet, nullptr);

        eng::Scene* scene = eng::Scene::create();
        Sprite* sprite = Sprite::createWithTexture(sheet, region);
        sprite->setPosition({240, 160});
        sprite->setScale(kScale);
        scene->addChild(sprite);
        Node* unturned = Node::create();  // where the sprite was before it turned
        unturned->setContentSize(sprite->getContentSize());
        unturned->setAnchorPoint(sprite->getAnchorPoint());
        unturned->setPosition(sprite->getPosition());
        unturned->setScale(kScale);
        scene->addChild(unturned);
        eng::Director* d = eng::Director::getInstance();
        d->runWithScene(scene);
        d->mainLoop(1.0f / 60);
        const std::vector<uint32_t> straight = frame.draw();
        sprite->setRotation(kTurnDeg);
        const std::vector<uint32_t> turned = frame.draw();

        const eng::Affine view = d->getViewTransform();
        const Vec2 c = view.apply({240, 160});
        const float reachPx = 160 * kScale * d->getViewScale();
        int samples = 0, wrong = 0;
        constexpr float kMarginPoints = 3;
        for (float y = c.y - reachPx; y <= c.y + reachPx; y += 3)
            for (float x = c.x - reachPx; x <= c.x + reachPx; x += 3) {
                const Vec2 local = sprite->convertToNodeSpace(d->convertFramePixelToPoint({x, y}));
                if (local.x < kMarginPoints || local.y < kMarginPoints || local.x > region.size.width - kMarginPoints ||
                    local.y > region.size.height - kMarginPoints)
                    continue;
                const Vec2 before = view.apply(unturned->convertToWorldSpace(local));
                const uint32_t want = straight[size_t(before.y) * size_t(w) + size_t(before.x)];
                const uint32_t got = turned[size_t(y) * size_t(w) + size_t(x)];
                ++samples;
                if (!nearColour(want, got)) ++wrong;
            }
        ASSERT_GT(samples, 1000);
        // Only pixels on the edges between two bands may differ, through filtering.
        EXPECT_LT(float(wrong) / float(samples), 0.03f) << wrong << " of " << samples << " samples differ";
    }
}

namespace {

// A 64 x 48 picture with every kind of pixel: opaque, empty and partly transparent areas wide
// enough to get runs of their own, and a gradient of alpha.
eng::Texture* mixedPicture(SDL_Renderer* sdl) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t alpha = x < 20 ? 255u : x < 40 ? 0u : uint32_t((x * 37 + y * 11) % 256);
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
                alpha << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) % 256);
        }
    eng::Texture* t = eng::Texture::createFromSurface(sdl, s, "mixed");
    SDL_FreeSurface(s);
    return t;
}

}  // namespace

// The renderer blending its copies into the frame surface itself draws what SDL draws from
// the sprites directly, to the bit: stretched, faded, tinted, mirrored and partly off the frame.
// The frame drawn by SDL from the images, then from copies blended into the frame surface
// (once to make them, once from them): how many pixels differ.
size_t pixelsBlendedOtherwiseThanSdl(SoftwareFrame& frame) {
    frame.renderer()->setFrameSurface(nullptr);
    frame.renderer()->setScaledCopyCache(false);
    const std::vector<uint32_t> direct = frame.draw();
    frame.renderer()->setScaledCopyCache(true);
    frame.renderer()->setFrameSurface(frame.surface());
    frame.draw();  // the copies are made
    const std::vector<uint32_t> blended = frame.draw();
    size_t wrong = 0;
    for (size_t i = 0; i < direct.size(); ++i) wrong += direct[i] != blended[i];
    return wrong;
}

TEST(CopiesBlendedIntoTheFrame, LookExactlyAsTheSpritesDrawnBySdl) {
    struct Case {
        const char* name;
        float scale;
        uint8_t opacity;
        eng::Color3B tint;
        bool flip;
        Vec2 position;
    };
    const Case cases[] = {
        {"stretched", 3.5f, 255, {255, 255, 255}, false, {240, 160}},
        {"faded", 3.5f, 100, {255, 255, 255}, false, {240, 160}},
        {"tinted", 2.0f, 255, {250, 120, 30}, false, {240, 160}},
        {"tinted and faded", 2.0f, 60, {250, 120, 30}, false, {240, 160}},
        {"mirrored", 2.5f, 255, {255, 255, 255}, true, {240, 160}},
        {"off the frame's corner", 6.0f, 200, {255, 255, 255}, false, {10, 5}},
    };
    SoftwareFrame frame(360, 640);
    ASSERT_TRUE(frame.ok()) << SDL_GetError();
    eng::Texture* picture = mixedPicture(frame.sdl());
    ASSERT_NE(picture, nullptr);
    eng::Scene* scene = eng::Scene::create();
    Sprite* below = Sprite::createWithTexture(picture);  // something to blend over
    below->setPosition({250, 150});
    below->setScale(4.0f);
    scene->addChild(below);
    Sprite* sprite = Sprite::createWithTexture(picture);
    scene->addChild(sprite);
    eng::Director* d = eng::Director::getInstance();
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setScale(c.scale);
        sprite->setOpacity(c.opacity);
        sprite->setColor(c.tint);
        sprite->setFlippedX(c.flip);
        sprite->setPosition(c.position);
        EXPECT_EQ(pixelsBlendedOtherwiseThanSdl(frame), 0u);
        EXPECT_GT(frame.renderer()->stats().cachedCopies, 0u);
    }
}

// A fade's colour blended over the frame surface by the renderer looks exactly as SDL's copy
// of an opaque layer of the colour, in both halves of the fade.
TEST(CopiesBlendedIntoTheFrame, AFadeLooksExactlyAsSdlsCopyOfALayerOfItsColour) {
    SoftwareFrame frame(360, 640);
    ASSERT_TRUE(frame.ok()) << SDL_GetError();
    eng::Texture* picture = mixedPicture(frame.sdl());
    ASSERT_NE(picture, nullptr);
    eng::Director* d = eng::Director::getInstance();
    auto sceneWith = [&](Vec2 position, float scale) {
        eng::Scene* scene = eng::Scene::create();
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(position);
        sprite->setScale(scale);
        scene->addChild(sprite);
        return scene;
    };
    d->runWithScene(sceneWith({240, 160}, 5.0f));
    d->mainLoop(1.0f / 60);
    d->replaceSceneWithFade(sceneWith({200, 100}, 3.0f), 1.0f, {30, 140, 250});
    int compared = 0;
    for (int f = 1; f < 60; ++f) {
        d->mainLoop(1.0f / 60);
        if (f % 7 != 0) continue;
        SCOPED_TRACE(::testing::Message() << "frame " << f << " of the fade");
        frame.renderer()->setFrameSurface(nullptr);
        const std::vector<uint32_t> layered = frame.draw();
        frame.renderer()->setFrameSurface(frame.surface());
        const std::vector<uint32_t> blended = frame.draw();
        size_t wrong = 0;
        for (size_t i = 0; i < layered.size(); ++i) wrong += layered[i] != blended[i];
        EXPECT_EQ(wrong, 0u);
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}

// What an opaque sprite drawn later covers is left out of the frame surface, and the frame
// looks exactly as when everything is drawn: sprites wholly, partly and not covered, stretched
// copies, SDL's own copies of small pictures and turned sprites (which SDL draws as meshes), under
// a cover faded or not.
TEST(CopiesBlendedIntoTheFrame, WhatALaterOpaqueSpriteCoversIsNotDrawn) {
    struct Case {
        const char* name;
        uint8_t coverOpacity;
    };
    // A faded cover hides nothing; what is left out then is where the pictures cover each other.
    const Case cases[] = {{"an opaque cover", 255}, {"a faded cover", 128}};
    std::vector<int64_t> hidden;
    SoftwareFrame frame(360, 640);
    ASSERT_TRUE(frame.ok()) << SDL_GetError();
    eng::Texture* picture = mixedPicture(frame.sdl());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xff3080c0u);
    eng::Texture* opaque = eng::Texture::createFromSurface(frame.sdl(), s, "opaque");
    SDL_FreeSurface(s);
    ASSERT_TRUE(picture && opaque);
    eng::Scene* scene = eng::Scene::create();
    const struct {
        Vec2 position;
        float scale, rotation;
    } below[] = {{{240, 160}, 2.0f, 0}, {{230, 150}, 1.0f, 30}, {{240, 160}, 1.0f, 0}, {{150, 100}, 3.0f, 0},
                 {{60, 300}, 1.0f, 0},  {{420, 40}, 1.5f, 0},   {{330, 250}, 1.0f, 20}};
    for (const auto& b : below) {
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(b.position);
        sprite->setScale(b.scale);
        sprite->setRotation(b.rotation);
        scene->addChild(sprite);
    }
    Sprite* cover = Sprite::createWithTexture(opaque);
    cover->setPosition({240, 160});
    cover->setScale(5.0f);
    scene->addChild(cover);
    eng::Director* d = eng::Director::getInstance();
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cover->setOpacity(c.coverOpacity);
        EXPECT_EQ(pixelsBlendedOtherwiseThanSdl(frame), 0u);
        hidden.push_back(frame.renderer()->stats().hiddenPx);
    }
    ASSERT_EQ(hidden.size(), 2u);
    // The cover hides at least 150 x 150 frame pixels of the pictures beneath it.
    EXPECT_GT(hidden[0] - hidden[1], 150 * 150) << hidden[0] << " " << hidden[1];
}

// A background larger than a frame's allowance, copied ahead band by band just off the frame,
// then slid onto it, looks exactly as SDL draws it from the image, and needs no copy on screen.
TEST(CopiesBlendedIntoTheFrame, ABackgroundCopiedAheadLooksAsSdlDrawsIt) {
    SoftwareFrame frame(360, 640);
    ASSERT_TRUE(frame.ok()) << SDL_GetError();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 400, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    srand48(5);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = uint32_t(lrand48()) & 0xffffffu;
    eng::Texture* background = eng::Texture::createFromSurface(frame.sdl(), s, "background");
    SDL_FreeSurface(s);
    ASSERT_NE(background, nullptr);
    ASSERT_FALSE(background->hasAlpha());
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    Sprite* sprite = Sprite::createWithTexture(background);
    sprite->setAnchorPoint({0, 1});
    sprite->setScale(1.9f / d->getViewScale());  // 570 x 760 pixels: more than a frame's allowance
    scene->addChild(sprite);
    sprite->setPosition(d->convertFramePixelToPoint({370, 20}));
    frame.renderer()->setFrameSurface(frame.surface());
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    EXPECT_TRUE(frame.renderer()->isMakingCopyAhead()) << "made band by band, over more than a frame";
    for (int i = 0; i < 30 && frame.renderer()->copiesMadeAhead() == 0; ++i) frame.draw();
    ASSERT_EQ(frame.renderer()->copiesMadeAhead(), 1u);
    const size_t bytes = frame.renderer()->scaledCacheBytes();
    sprite->setPosition(d->convertFramePixelToPoint({-60, 20}));
    const std::vector<uint32_t> fromCopy = frame.draw();
    EXPECT_EQ(frame.renderer()->stats().cachedCopies, 1u);
    EXPECT_EQ(frame.renderer()->scaledCacheBytes(), bytes) << "no second copy was made on screen";
    frame.renderer()->setFrameSurface(nullptr);
    frame.renderer()->setScaledCopyCache(false);
    const std::vector<uint32_t> direct = frame.draw();
    size_t wrong = 0;
    for (size_t i = 0; i < direct.size(); ++i) wrong += direct[i] != fromCopy[i];
    EXPECT_EQ(wrong, 0u);
}

// A stretched picture without alpha (a background) stays SDL's copy for its first frames, then
// is read back band by band into pixels of its own: every frame on the way looks the same.
TEST(CopiesBlendedIntoTheFrame, ABackgroundReadBackBandByBandLooksTheSameEveryFrame) {
    SoftwareFrame frame(360, 640);
    ASSERT_TRUE(frame.ok()) << SDL_GetError();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 80, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 48; ++x)
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
                uint32_t(x * 5) << 16 | uint32_t(y * 3) << 8 | 90u;
    eng::Texture* background = eng::Texture::createFromSurface(frame.sdl(), s, "background");
    SDL_FreeSurface(s);
    ASSERT_NE(background, nullptr);
    ASSERT_FALSE(background->hasAlpha());
    eng::Scene* scene = eng::Scene::create();
    Sprite* sprite = Sprite::createWithTexture(background);
    sprite->setPosition({240, 160});
    sprite->setScale(9.0f);  // several bands of rows high
    scene->addChild(sprite);
    eng::Director* d = eng::Director::getInstance();
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    frame.renderer()->setScaledCopyCache(false);
    const std::vector<uint32_t> direct = frame.draw();
    frame.renderer()->setScaledCopyCache(true);
    frame.renderer()->setFrameSurface(frame.surface());
    constexpr int kFrames = 40;  // past the wait and the bands
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<uint32_t> got = frame.draw();
        size_t wrong = 0;
        for (size_t p = 0; p < direct.size(); ++p) wrong += direct[p] != got[p];
        ASSERT_EQ(wrong, 0u) << "frame " << i;
    }
}
