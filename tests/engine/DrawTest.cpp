// What reaches the frame: draw order of siblings (z, then insertion), the renderer's fast,
// triangle and culled paths, cascading opacity, and labels rendering their text only on change.

#include "support/EngineFixture.h"

#include "render/Texture.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <filesystem>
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

TEST_F(DrawTest, AQuarterTurnTurnsThePictureNotJustItsBox) {
    // A 60 x 10 bar, red on its left half and blue on its right: turned a quarter clockwise its
    // right end points down, turned the other way up; mirrored as well, the ends swap back.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 60, 10, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    const SDL_Rect right{30, 0, 30, 10};
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    eng::Texture* two = eng::Texture::createFromSurface(renderer().sdl(), surface, "two colours");
    SDL_FreeSurface(surface);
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
