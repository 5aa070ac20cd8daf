// Scene changes (the fade through a colour, frame by frame), requests that meet in one frame
// or during a fade, and object lifetime across frames (the autorelease pool).

#include "support/EngineFixture.h"

#include "scene/Sprite.h"
#include "scene/Transition.h"

#include <deque>
#include <string>

namespace {

using eng::Color3B;
using eng::Color4B;
using eng::Scene;

// Asks the director for scene changes, steps whole frames, and checks which scene runs, what was
// logged and when objects are freed. Coloured scenes let the first tests read the fade from a
// pixel, while counting scenes write their enters, exits and clean-ups into records kept by the
// derived fixture. A request takes effect in a later frame, so a test has to step before it looks
// at the running scene. Frames are 1/60 s, which makes a one-second fade 60 steps with its swap at
// the 30th. New objects belong to the autorelease pool until a frame ends, so whatever is looked
// at later is held by the test, the director or a parent.
class SceneTest : public testsupport::EngineTest {
protected:
    /// A scene filled with one colour (a sprite over the whole visible area).
    Scene* colouredScene(Color4B colour) {
        // The caller has to hold the scene or hand it to the director before the next step, or the
        // pool frees it.
        Scene* s = Scene::create();
        auto* fill = eng::Sprite::createWithTexture(makeTexture(8, 8, colour));
        const eng::Vec2 o = director()->getVisibleOrigin();
        const eng::Size v = director()->getVisibleSize();
        // The visible area need not start at 0, so its origin is added. With x 150-330 and y 0-320
        // the sprite's middle goes to (240, 160).
        fill->setPosition(o.x + v.width / 2, o.y + v.height / 2);
        // The texture is 8 pixels a side, so a visible width of 180 gives a scale of 22.5 and a
        // height of 320 gives 40.
        fill->setScaleX(v.width / 8);
        fill->setScaleY(v.height / 8);
        s->addChild(fill);
        return s;
    }

    // A point well inside the coloured sprite, used both to sample a pixel and to place a touch
    // that hits a full-scene listener.
    eng::Vec2 centre() const {
        return director()->getVisibleOrigin() +
               eng::Vec2(director()->getVisibleSize().width / 2, director()->getVisibleSize().height / 2);
    }
};

TEST_F(SceneTest, FadeSwapsScenesAtHalfTimeAndEndsAfterItsDuration) {
    struct Case {
        Color3B colour;
    };
    // Black is the plain case; 200, 40, 10 differs in each channel, so a mixed-up channel order
    // shows in the log record or in the pixel.
    for (const Case c : {Case{Color3B::black()}, Case{{200, 40, 10}}}) {
        SCOPED_TRACE(testing::Message() << "colour " << int(c.colour.r) << "," << int(c.colour.g));
        // Held here to be looked at after half time, when the fade has let go of it.
        eng::RefPtr<Scene> out = colouredScene({0, 255, 0, 255});
        eng::RefPtr<Scene> in = colouredScene({0, 0, 255, 255});
        director()->replaceScene(out.get());
        // The replacement is carried out by the next frame, so the old scene runs only after this
        // step.
        step(1);
        ASSERT_EQ(director()->getRunningScene(), out.get());
        // Drops the record of the plain replacement above, leaving the fade's own as the one
        // counted below.
        eng::EventLog::shared().clear();

        director()->replaceSceneWithFade(in.get(), 1.0f, c.colour);
        // Read before any step: the record is written when the change is asked for, not when it
        // happens.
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

        // Stops one frame short of the swap, at 29/60 s. An even ramp to 255 over 30 frames would
        // stand near 246 here, inside the 200-255 bounds below.
        step(29);
        EXPECT_TRUE(out->isRunning()) << "the old scene runs until half time";
        EXPECT_FALSE(in->isRunning());
        // While a fade is under way the running scene is the transition itself, with the two real
        // scenes inside it. The cast is how the test gets at its opacity and its outgoing scene.
        auto* fade = dynamic_cast<eng::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_LT(fade->overlayOpacity(), 255);
        EXPECT_GT(fade->overlayOpacity(), 200);

        EXPECT_EQ(fade->getOutScene(), out.get());
        step(1);  // 0.5 s
        EXPECT_FALSE(out->isRunning());
        EXPECT_TRUE(in->isRunning());
        EXPECT_EQ(fade->getOutScene(), nullptr) << "the fade lets go of the old scene once it has left";
        EXPECT_EQ(out->referenceCount(), 1) << "nobody but this test holds it now";
        EXPECT_EQ(fade->overlayOpacity(), 255);
        EXPECT_EQ(fade->getFadeColor(), c.colour);
        // The inner parentheses keep the commas of the braced colour from splitting the macro's
        // arguments.
        EXPECT_EQ(pixelAtPoint(centre()), (Color4B{c.colour.r, c.colour.g, c.colour.b, 255}))
            << "the frame is all fade colour at half time";

        // Frame 59 of 60. On an even ramp about 1/30 of the fade colour is left, so blue stays far
        // above 200 for both colours.
        step(29);
        EXPECT_EQ(director()->getRunningScene(), fade) << "still fading at 59 frames";
        const Color4B mid = pixelAtPoint(centre());
        EXPECT_GT(mid.b, 200) << "the new scene shows through the last of the fade";

        step(1);  // 1.0 s
        EXPECT_EQ(director()->getRunningScene(), in.get());
        EXPECT_TRUE(in->isRunning());
        // One more frame is drawn with the new scene as the running one, so the pixel can be
        // compared exactly instead of within bounds.
        step(1);
        EXPECT_EQ(pixelAtPoint(centre()), (Color4B{0, 0, 255, 255}));
    }
}

// The second request comes at frame 10 of 60, when the first scene has not yet left. The running
// fade has to be closed before the next one starts, or the first scene would never exit.
TEST_F(SceneTest, ReplacingDuringAFadeFinishesItFirst) {
    // Held here to look at them after the director has let go.
    eng::RefPtr<Scene> first = runScene();
    eng::RefPtr<Scene> second = Scene::create();
    eng::RefPtr<Scene> third = Scene::create();
    director()->replaceSceneWithFade(second.get(), 1.0f, Color3B::black());
    step(10);
    director()->replaceSceneWithFade(third.get(), 0.5f, Color3B::white());
    // No step since the request: the old scene has left by the time the call returns.
    EXPECT_FALSE(first->isRunning());
    // Half of the new 0.5 s fade, which is 30 frames long, so the swap from second to third falls
    // here.
    step(15);
    EXPECT_TRUE(third->isRunning());
    EXPECT_FALSE(second->isRunning());
    step(15);
    EXPECT_EQ(director()->getRunningScene(), third.get());
}

// Covers both sides of the swap: at frame 10 the first scene still has to exit, at frame 40 it is
// the second that is running.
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
        // Ends the round with no scene running, so the next one starts its fade from a fresh first
        // scene.
        director()->end();
        step(1);
    }
}

// A node that reports its destruction.
class Tracked : public eng::Node {
public:
    // The flag must outlive the node, because the destructor writes through this pointer. It is
    // stored before init() so that it is set however init() turns out.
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

// What happened to one scene: how often it entered, exited and was cleaned up, and whether it is gone.
struct SceneLife {
    // A scene that ran should end with one of each; a refused one with no enter, no exit and still
    // one clean-up.
    int enters = 0, exits = 0, cleanups = 0;
    bool destroyed = false;
};

// A scene that keeps count of its life, with a child that holds on to the scene until the
// scene's clean-up (as game nodes that keep their layer do): a scene that is never cleaned
// up is never freed.
class CountingScene : public Scene {
public:
    static CountingScene* create(SceneLife* life) {
        return eng::createObject(new CountingScene(), [&](CountingScene* s) {
            // Stored first because the destructor and the overrides below write through it without
            // a null check.
            s->life_ = life;
            if (!s->init()) return false;
            // Closes a reference cycle: the scene owns the child and the child holds the scene.
            // From here on, dropping outside references does not free the scene until cleanup()
            // has run.
            s->addChild(Clinger::create(s));
            return true;
        });
    }
    ~CountingScene() override { life_->destroyed = true; }
    void onEnter() override {
        ++life_->enters;
        Scene::onEnter();
    }
    void onExit() override {
        ++life_->exits;
        Scene::onExit();
    }
    // The base call passes the clean-up on to the children, where the child's reference to this
    // scene is dropped and the cycle opens.
    void cleanup() override {
        ++life_->cleanups;
        Scene::cleanup();
    }

private:
    class Clinger : public eng::Node {
    public:
        static Clinger* create(Scene* holds) {
            return eng::createObject(new Clinger(), [&](Clinger* c) {
                c->held_ = holds;
                return c->init();
            });
        }
        void cleanup() override {
            // Lets go of the scene. This can be the last reference to it, so whoever calls the
            // scene's cleanup() must hold one of its own.
            held_ = nullptr;
            Node::cleanup();
        }

    private:
        Clinger() = default;
        // An owning reference on purpose: a plain pointer would let a scene be freed even when its
        // clean-up was forgotten, and the destroyed checks would prove nothing.
        eng::RefPtr<Scene> held_;
    };

    CountingScene() = default;
    SceneLife* life_ = nullptr;
};

// Adds what the request tests share: counting scenes that can listen for touches, a one-second
// fade to black, and the life records. The records live in the fixture because scenes write to
// them until they are destroyed.
class SceneChangeTest : public SceneTest {
protected:
    /// A counting scene with a touch listener over the whole of it that counts what it hears.
    CountingScene* listeningScene(SceneLife* life, int* heard) {
        CountingScene* s = CountingScene::create(life);
        auto* l = eng::TouchListener::create();
        // Claims the touch, so its moves and its end would be counted too. A full tap without a
        // move adds 2.
        l->onTouchBegan = [heard](eng::Touch*, eng::Event*) {
            ++*heard;
            return true;
        };
        l->onTouchMoved = [heard](eng::Touch*, eng::Event*) { ++*heard; };
        l->onTouchEnded = [heard](eng::Touch*, eng::Event*) { ++*heard; };
        director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, s);
        return s;
    }
    void fadeTo(Scene* s) { director()->replaceSceneWithFade(s, 1.0f, Color3B::black()); }

    /// A record that outlives every scene of the test, even one a fault would free only at tear-down.
    SceneLife& newLife() { return lives_.emplace_back(); }

private:
    // A deque does not move its elements when it grows at the end, so references from earlier
    // newLife() calls and the pointers kept by scenes stay valid. A vector could reallocate under
    // them.
    std::deque<SceneLife> lives_;
};

// The second request must neither replace the first nor take the pending fade for the scene to
// fade out from.
TEST_F(SceneChangeTest, TwoFadesAskedForInOneFrameMakeOneFadeFromTheRealScene) {
    SceneLife& oldLife = newLife();
    SceneLife& firstLife = newLife();
    SceneLife& refusedLife = newLife();
    runScene(CountingScene::create(&oldLife));
    eng::EventLog::shared().clear();
    EXPECT_FALSE(director()->isSceneChangePending());

    Scene* first = CountingScene::create(&firstLife);
    fadeTo(first);
    EXPECT_TRUE(director()->isSceneChangePending());
    fadeTo(CountingScene::create(&refusedLife));  // a second tap on the same button
    EXPECT_TRUE(director()->isSceneChangePending());
    EXPECT_EQ(director()->getCurrentScene(), first) << "the first request stands";
    const auto sceneEvents = events("scene");
    ASSERT_EQ(sceneEvents.size(), 1u) << "nothing is recorded for the refused scene";
    EXPECT_EQ(sceneEvents[0]["to"].asString(), "CountingScene");
    // Checked before the frame is stepped: the clean-up happens within the refused request. It
    // also breaks the scene's cycle with its child, without which the pool could not free it
    // below.
    EXPECT_EQ(refusedLife.cleanups, 1) << "what the refused scene set up is stopped";

    step(1);
    EXPECT_FALSE(director()->isSceneChangePending());
    auto* fade = dynamic_cast<eng::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getInScene(), first);
    EXPECT_EQ(dynamic_cast<eng::TransitionFade*>(fade->getOutScene()), nullptr) << "a fade out of a fade";
    EXPECT_TRUE(refusedLife.destroyed) << "a scene built for nothing goes with the frame";
    EXPECT_EQ(refusedLife.enters, 0);

    // With the step above this makes 61 frames, one more than the fade needs.
    step(60);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(oldLife.exits, 1);
    EXPECT_EQ(oldLife.cleanups, 1);
    EXPECT_TRUE(oldLife.destroyed);
    EXPECT_EQ(firstLife.enters, 1);
    EXPECT_EQ(firstLife.exits, 0);
    EXPECT_EQ(firstLife.cleanups, 0);
}

// Follows two fingers across a request: one already claimed by the old scene and one that comes
// down afterwards.
TEST_F(SceneChangeTest, TouchesReachNobodyFromTheRequestOn) {
    for (const bool withFade : {false, true}) {
        SCOPED_TRACE(withFade ? "fade" : "instant");
        SceneLife& oldLife = newLife();
        SceneLife& nextLife = newLife();
        int oldHeard = 0, newHeard = 0;
        runScene(listeningScene(&oldLife, &oldHeard));
        const eng::Vec2 c = centre();
        // A finger already down (a drag under way) when the change is asked for.
        touch(eng::EventDispatcher::TouchPhase::Began, c.x, c.y, 1);
        ASSERT_EQ(oldHeard, 1);

        Scene* next = listeningScene(&nextLife, &newHeard);
        if (withFade) {
            fadeTo(next);
        } else {
            director()->replaceScene(next);
        }
        // Finger 1 was claimed before the request and finger 2 is new. Neither an old claim nor a
        // fresh press may get through, so the count stays at 1.
        touch(eng::EventDispatcher::TouchPhase::Moved, c.x + 5, c.y, 1);
        touch(eng::EventDispatcher::TouchPhase::Began, c.x, c.y, 2);
        touch(eng::EventDispatcher::TouchPhase::Ended, c.x, c.y, 2);
        EXPECT_EQ(oldHeard, 1) << "a touch after the request, before the next frame, reaches nobody";
        touch(eng::EventDispatcher::TouchPhase::Ended, c.x + 5, c.y, 1);
        EXPECT_EQ(oldHeard, 1);

        // An instant change needs one frame; the fade needs its 60 and gets one to spare.
        step(withFade ? 61 : 1);
        ASSERT_EQ(director()->getRunningScene(), next);
        touch(eng::EventDispatcher::TouchPhase::Began, c.x, c.y, 1);
        touch(eng::EventDispatcher::TouchPhase::Ended, c.x, c.y, 1);
        // One for the press and one for the release.
        EXPECT_EQ(newHeard, 2) << "the new scene hears touches once it runs";
        EXPECT_EQ(oldHeard, 1);
        EXPECT_EQ(oldLife.cleanups, 1);
        EXPECT_TRUE(oldLife.destroyed);
        // The listener holds a pointer to this round's counter, so the scene goes before the
        // counter leaves scope.
        director()->end();
        step(1);
    }
}

// Runs each pair of requests through the same script and compares the three life records. With no
// frame between them the first request stands; with frames between them the second does.
TEST_F(SceneChangeTest, EveryLeavingSceneExitsAndIsCleanedUpOnceWhateverTheOrderOfRequests) {
    enum class Ask { Fade, Replace, End, FadeFromTimer };
    enum Who { None, First, Second };
    const struct {
        const char* name;
        Ask first;
        int framesBetween;
        Ask second;
        Who running;      // on show once things settle
        // A refused request leaves no record, and neither does end(), so those rows expect 1 and
        // not 2.
        int sceneEvents;  // "scene" records of the two requests
    } cases[] = {
        {"fade then fade in one frame", Ask::Fade, 0, Ask::Fade, First, 1},
        {"replace then fade in one frame", Ask::Replace, 0, Ask::Fade, First, 1},
        {"fade then replace in one frame", Ask::Fade, 0, Ask::Replace, First, 1},
        {"replace then replace in one frame", Ask::Replace, 0, Ask::Replace, First, 1},
        {"fade during a fade's first half", Ask::Fade, 10, Ask::Fade, Second, 2},
        {"fade during a fade's second half", Ask::Fade, 40, Ask::Fade, Second, 2},
        {"fade asked by a timer during a fade's second half", Ask::Fade, 40, Ask::FadeFromTimer, Second, 2},
        {"replace during a fade", Ask::Fade, 10, Ask::Replace, Second, 2},
        {"end with a fade pending", Ask::Fade, 0, Ask::End, None, 1},
        {"end with a replace pending", Ask::Replace, 0, Ask::End, None, 1},
        {"end during a fade's first half", Ask::Fade, 10, Ask::End, None, 1},
        {"end during a fade's second half", Ask::Fade, 40, Ask::End, None, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene running before, the first asked for, the second.
        SceneLife* lives[3] = {&newLife(), &newLife(), &newLife()};
        runScene(CountingScene::create(lives[0]));
        eng::EventLog::shared().clear();
        Scene* first = CountingScene::create(lives[1]);
        Scene* second = CountingScene::create(lives[2]);
        // Carries out one request. End ignores the scene it is given, which is why the caller has
        // to deal with that scene itself.
        auto ask = [&](Ask a, Scene* s) {
            switch (a) {
                case Ask::Fade:
                    fadeTo(s);
                    break;
                case Ask::Replace:
                    director()->replaceScene(s);
                    break;
                case Ask::End:
                    director()->end();
                    break;
                case Ask::FadeFromTimer:
                    // From inside a frame: the running fade ends while the frame still steps it.
                    director()->getCurrentScene()->scheduleOnce([this, s](float) { fadeTo(s); }, 0, "ask");
                    // The timer has no delay and fires in this frame, so the request has been made
                    // by the time ask() returns, as with the other kinds.
                    step(1);
                    break;
            }
        };
        eng::RefPtr<Scene> keepSecond(second);  // until it is asked for, if ever
        ask(c.first, first);
        step(c.framesBetween);
        ask(c.second, second);
        // The extra reference matters in this call: after some frames the pool's is gone, and
        // cleanup() makes the child drop the other one. Without keepSecond the scene would be
        // freed in the middle of its own clean-up.
        if (c.second == Ask::End) second->cleanup();  // never asked for: the test's own to clean up
        keepSecond = nullptr;
        EXPECT_EQ(int(events("scene").size()), c.sceneEvents);
        // More than two full fades of 60 frames, so whichever request stood has finished.
        step(130);

        // Used for comparing addresses only; the scene that is not expected may already be freed.
        Scene* expected = c.running == First ? first : c.running == Second ? second : nullptr;
        if (expected) {
            EXPECT_EQ(director()->getRunningScene(), expected);
        } else {
            EXPECT_EQ(director()->getRunningScene(), nullptr);
        }
        EXPECT_EQ(lives[0]->exits, 1) << "the scene running before";
        EXPECT_EQ(lives[0]->cleanups, 1);
        EXPECT_TRUE(lives[0]->destroyed);
        if (c.running == First) {
            EXPECT_EQ(lives[2]->enters, 0) << "the refused scene never ran";
        } else {
            EXPECT_TRUE(lives[1]->destroyed) << "the first scene";
        }

        // The surviving scene has to leave as well before the totals are read. In the rows that
        // ended already there is nothing left to end.
        director()->end();
        step(1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "scene " << i);
            // Zero is allowed, for a scene that was refused or ended before its turn. The next
            // check then asks for zero exits too.
            EXPECT_LE(lives[i]->enters, 1);
            EXPECT_EQ(lives[i]->exits, lives[i]->enters) << "each scene that ran exits once";
            EXPECT_EQ(lives[i]->cleanups, 1) << "and is cleaned up once";
            EXPECT_TRUE(lives[i]->destroyed);
        }
    }
}

// Three nodes start out owned by the pool: one gets no other owner, one an explicit retain, one a
// parent. The end of the frame takes away the pool's reference and nothing more.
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
    // Brings the count from 1 to 0, which destroys the node at once and not at the end of a frame.
    // The pointer must not be used afterwards.
    retained->release();
    EXPECT_TRUE(retainedGone);
    // The parent's was the last reference, so removal frees the child immediately.
    child->removeFromParent();
    EXPECT_TRUE(childGone);
}

}  // namespace
