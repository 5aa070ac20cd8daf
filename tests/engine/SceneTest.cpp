// Scene changes (the fade through a colour, frame by frame) and object lifetime across frames
// (the autorelease pool).

#include "support/EngineFixture.h"

#include "scene/Sprite.h"
#include "scene/Transition.h"

namespace {

using eng::Color3B;
using eng::Color4B;
using eng::Scene;

class SceneTest : public testsupport::EngineTest {
protected:
    /// A scene filled with one colour (a sprite over the whole visible area).
    Scene* colouredScene(Color4B colour) {
        Scene* s = Scene::create();
        auto* fill = eng::Sprite::createWithTexture(makeTexture(8, 8, colour));
        const eng::Vec2 o = director()->getVisibleOrigin();
        const eng::Size v = director()->getVisibleSize();
        fill->setPosition(o.x + v.width / 2, o.y + v.height / 2);
        fill->setScaleX(v.width / 8);
        fill->setScaleY(v.height / 8);
        s->addChild(fill);
        return s;
    }

    eng::Vec2 centre() const {
        return director()->getVisibleOrigin() +
               eng::Vec2(director()->getVisibleSize().width / 2, director()->getVisibleSize().height / 2);
    }
};

TEST_F(SceneTest, FadeSwapsScenesAtHalfTimeAndEndsAfterItsDuration) {
    struct Case {
        Color3B colour;
    };
    for (const Case c : {Case{Color3B::black()}, Case{{200, 40, 10}}}) {
        SCOPED_TRACE(testing::Message() << "colour " << int(c.colour.r) << "," << int(c.colour.g));
        Scene* out = colouredScene({0, 255, 0, 255});
        eng::RefPtr<Scene> in = colouredScene({0, 0, 255, 255});
        director()->replaceScene(out);
        step(1);
        ASSERT_EQ(director()->getRunningScene(), out);
        eng::EventLog::shared().clear();

        director()->replaceSceneWithFade(in.get(), 1.0f, c.colour);
        const auto sceneEvents = events("scene");
        ASSERT_EQ(sceneEvents.size(), 1u);
        EXPECT_EQ(sceneEvents[0]["action"].asString(), "replace");
        EXPECT_EQ(sceneEvents[0]["transition"].asString(), "fade");
        EXPECT_EQ(sceneEvents[0]["duration"].asNumber(), 1.0);
        EXPECT_EQ(sceneEvents[0]["to"].asString(), "Sprite") << "a bare scene is named after its first child";
        ASSERT_EQ(sceneEvents[0]["color"].size(), 3u);
        EXPECT_EQ(sceneEvents[0]["color"][0].asNumber(), c.colour.r);
        EXPECT_EQ(sceneEvents[0]["color"][1].asNumber(), c.colour.g);
        EXPECT_EQ(director()->getCurrentScene(), in.get()) << "the game is already on the incoming scene";

        step(29);
        EXPECT_TRUE(out->isRunning()) << "the old scene runs until half time";
        EXPECT_FALSE(in->isRunning());
        auto* fade = dynamic_cast<eng::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_LT(fade->overlayOpacity(), 255);
        EXPECT_GT(fade->overlayOpacity(), 200);

        step(1);  // 0.5 s
        EXPECT_FALSE(out->isRunning());
        EXPECT_TRUE(in->isRunning());
        EXPECT_EQ(fade->overlayOpacity(), 255);
        EXPECT_EQ(fade->getFadeColor(), c.colour);
        EXPECT_EQ(pixelAtPoint(centre()), (Color4B{c.colour.r, c.colour.g, c.colour.b, 255}))
            << "the frame is all fade colour at half time";

        step(29);
        EXPECT_EQ(director()->getRunningScene(), fade) << "still fading at 59 frames";
        const Color4B mid = pixelAtPoint(centre());
        EXPECT_GT(mid.b, 200) << "the new scene shows through the last of the fade";

        step(1);  // 1.0 s
        EXPECT_EQ(director()->getRunningScene(), in.get());
        EXPECT_TRUE(in->isRunning());
        step(1);
        EXPECT_EQ(pixelAtPoint(centre()), (Color4B{0, 0, 255, 255}));
    }
}

TEST_F(SceneTest, ReplacingDuringAFadeFinishesItFirst) {
    // Held here to look at them after the director has let go.
    eng::RefPtr<Scene> first = runScene();
    eng::RefPtr<Scene> second = Scene::create();
    eng::RefPtr<Scene> third = Scene::create();
    director()->replaceSceneWithFade(second.get(), 1.0f, Color3B::black());
    step(10);
    director()->replaceSceneWithFade(third.get(), 0.5f, Color3B::white());
    EXPECT_FALSE(first->isRunning());
    step(15);
    EXPECT_TRUE(third->isRunning());
    EXPECT_FALSE(second->isRunning());
    step(15);
    EXPECT_EQ(director()->getRunningScene(), third.get());
}

TEST_F(SceneTest, AnInstantReplaceDuringAFadeLeavesOnlyTheNewSceneRunning) {
    for (int framesIntoFade : {10, 40}) {  // before and after the fade's half-way swap
        eng::RefPtr<Scene> first = runScene(Scene::create());
        eng::RefPtr<Scene> second = Scene::create();
        eng::RefPtr<Scene> third = Scene::create();
        director()->replaceSceneWithFade(second.get(), 1.0f, Color3B::black());
        step(framesIntoFade);
        director()->replaceScene(third.get());
        step(2);
        EXPECT_FALSE(first->isRunning()) << framesIntoFade;
        EXPECT_FALSE(second->isRunning()) << framesIntoFade;
        EXPECT_TRUE(third->isRunning()) << framesIntoFade;
        EXPECT_EQ(director()->getRunningScene(), third.get());
        director()->end();
        step(1);
    }
}

// A node that reports its destruction.
class Tracked : public eng::Node {
public:
    static Tracked* create(bool* destroyed) {
        return eng::createObject(new Tracked(), [&](Tracked* t) {
            t->destroyed_ = destroyed;
            return t->init();
        });
    }
    ~Tracked() override { *destroyed_ = true; }

private:
    Tracked() = default;
    bool* destroyed_ = nullptr;
};

TEST_F(SceneTest, AutoreleasePoolFreesUnkeptObjectsAtTheEndOfTheFrame) {
    Scene* scene = runScene();
    bool looseGone = false, retainedGone = false, childGone = false;
    Tracked* loose = Tracked::create(&looseGone);
    Tracked* retained = Tracked::create(&retainedGone);
    Tracked* child = Tracked::create(&childGone);
    retained->retain();
    scene->addChild(child);
    (void)loose;
    EXPECT_FALSE(looseGone) << "alive until the end of the frame";
    step(1);
    EXPECT_TRUE(looseGone);
    EXPECT_FALSE(retainedGone);
    EXPECT_FALSE(childGone);
    EXPECT_EQ(retained->referenceCount(), 1);
    EXPECT_EQ(child->referenceCount(), 1) << "only the parent holds it now";
    retained->release();
    EXPECT_TRUE(retainedGone);
    child->removeFromParent();
    EXPECT_TRUE(childGone);
}

}  // namespace
