// Action timing frame by frame at 60 frames a second, repeats, tags, and the rule that
// actions and timers wait until their node is in the running scene.

#include "support/EngineFixture.h"
#include "support/UnitsNode.h"

#include "actions/Actions.h"
#include "scene/Animation.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

#include <vector>

namespace {

using eng::CallFunc;
using eng::DelayTime;
using eng::Node;
using eng::Sequence;
using eng::Vec2;

// Gives each test a running scene with one plain node attached, so an action started on that node
// advances with the next step. Time moves only through step(), and each step is 1/60 s, so
// expected times are whole frame counts: 0.1 s is 6 steps and 0.5 s is 30. The tests start actions
// or timers, step to just before or onto an expected instant, and then check the position, the
// number of calls and how many actions are still running.
class ActionTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called here,
        // before the scene is made.
        EngineTest::SetUp();
        scene_ = runScene();
        node_ = Node::create();
        // Without a place in the running scene the node's actions would wait and no step would
        // advance them.
        scene_->addChild(node_);
    }

    /// Runs frames until fired becomes non-zero (at most limit); returns the frame number, 0 if never.
    int firstFrameWith(const int& fired, int limit) {
        // The parameter is a reference, so each pass sees what a callback wrote during the step
        // just run. The check follows the step, so 1 means the first step after the call.
        for (int frame = 1; frame <= limit; ++frame) {
            step(1);
            if (fired) return frame;
        }
        return 0;
    }

    eng::Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

TEST_F(ActionTest, DelayedCallFiresInTheFrameThatReachesTheDelay) {
    struct Case {
        float delaySec;
        int frame;
    };
    // 0.6 s is reached by the 36th step of 1/60 s, whatever the rounding of the sum.
    const Case cases[] = {{0.6f, 36}, {1.0f / 60, 1}, {0.5f, 30}, {0.1f, 6}, {0.0f, 1}, {2.0f, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delaySec);
        // The callback holds a reference to this local, so its sequence must be over before the
        // next case; the last check of the loop confirms that.
        int fired = 0;
        node_->runAction(Sequence::create({DelayTime::create(c.delaySec), CallFunc::create([&] { ++fired; })}));
        // The limit of 200 lies beyond the longest case, 120 frames, so a result of 0 can only
        // mean the call never came.
        EXPECT_EQ(firstFrameWith(fired, 200), c.frame);
        step(30);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, OneShotAnimationEndsOnItsLastFrameAfterItsDuration) {
    eng::Texture* sheet = makeTexture(90, 10, {255, 255, 255, 255});
    std::vector<eng::SpriteFrame*> frames;
    frames.reserve(9);
    // The sheet is nine cells of 10 by 10 side by side; cell i starts at x = 10 * i.
    for (int i = 0; i < 9; ++i)
        frames.push_back(eng::SpriteFrame::createWithTexture(sheet, {float(i * 10), 0, 10, 10}));
    auto* sprite = eng::Sprite::createWithSpriteFrame(frames[0]);
    scene_->addChild(sprite);
    // Kept here: the frames are checked after the finished action has let go of them.
    eng::RefPtr<eng::Animation> animation = eng::Animation::createWithSpriteFrames(frames, 0.1f);
    sprite->runAction(eng::Animate::create(animation.get()));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));

    // Nine frames of 0.1 s take 54 steps, so the action must still be running after each of the
    // first 53.
    for (int frame = 1; frame <= 53; ++frame) {
        step(1);
        ASSERT_EQ(sprite->getNumberOfRunningActions(), 1u) << "done too early, at frame " << frame;
        // Away from the switching instants, frame k of the animation shows during steps 6k+1 .. 6k+5.
        if (frame % 6 == 3) {
            // Sampled in the middle of each six-step span: step 3 checks frames[0], step 9
            // frames[1] and step 51 frames[8].
            EXPECT_TRUE(sprite->isFrameDisplayed(frames[size_t(frame / 6)])) << "at frame " << frame;
        }
    }
    step(1);  // 54 steps: 0.9 s
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    // The sprite stays on the last frame and does not go back to the first.
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[8]));
}

TEST_F(ActionTest, ZeroDurationMovePlacesAtOnce) {
    node_->setPosition(10, 20);
    Vec2 seenByNextAction;
    // The call records the position from inside the sequence, which shows that the move was
    // applied before the next action ran.
    node_->runAction(Sequence::create(
        {eng::MoveBy::create(0, {5, -5}), CallFunc::create([&] { seenByNextAction = node_->getPosition(); })}));
    step(1);
    EXPECT_EQ(node_->getPosition(), Vec2(15, 15));
    EXPECT_EQ(seenByNextAction, Vec2(15, 15)) << "the next action of the sequence runs in the same frame";
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    // The target is absolute, so the (15, 15) left by the first move must not count.
    node_->runAction(eng::MoveTo::create(0, {-1, -2}));
    step(1);
    EXPECT_EQ(node_->getPosition(), Vec2(-1, -2));
}

TEST_F(ActionTest, MoveReachesItsEndExactlyAndHalfWayAtHalfTime) {
    node_->setPosition(0, 0);
    node_->runAction(eng::MoveBy::create(0.5f, {60, -30}));
    step(15);
    // Half way, the position depends on a rounded sum of steps, hence the tolerance. The end is
    // compared exactly, so the move has to land on its target whatever the rounding.
    EXPECT_NEAR(node_->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), -15, 1e-3);
    step(15);
    EXPECT_EQ(node_->getPosition(), Vec2(60, -30));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

using testsupport::UnitsNode;

TEST_F(ActionTest, MovesPlaceInTheParentsPointsWhateverTheNodesOwnSetterTakes) {
    const struct {
        const char* name;
        // A function rather than an action, so each action is made just before its own case runs.
        // The lambdas capture nothing, which lets them convert to a plain function pointer.
        eng::Action* (*make)();
        // Positions after 15 and after 30 steps, from a start at (200, 100). Moving by (30, -12)
        // gives (215, 94) and then (230, 88).
        Vec2 half, end;
    } cases[] = {
        {"zero move",
         []() -> eng::Action* {
             return eng::MoveBy::create(0.5f, {0, 0});
         },
         {200, 100},
         {200, 100}},
        {"move by",
         []() -> eng::Action* {
             return eng::MoveBy::create(0.5f, {30, -12});
         },
         {215, 94},
         {230, 88}},
        {"move to",
         []() -> eng::Action* {
             return eng::MoveTo::create(0.5f, {0, 0});
         },
         {100, 50},
         {0, 0}},
        {"instant move by",
         []() -> eng::Action* {
             // With no duration the move is complete after the first step, so the half-way and end
             // positions are the same.
             return eng::MoveBy::create(0, {7, 9});
         },
         {207, 109},
         {207, 109}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitsNode* n = UnitsNode::create();
        scene_->addChild(n);
        n->setRawPosition({200, 100});
        // The expected numbers hold only if the raw setter and the getter use the same units, so
        // that is settled first.
        ASSERT_EQ(n->getPosition(), Vec2(200, 100));
        n->runAction(c.make());
        step(15);
        EXPECT_NEAR(n->getPositionX(), c.half.x, 1e-3f);
        EXPECT_NEAR(n->getPositionY(), c.half.y, 1e-3f);
        step(15);
        EXPECT_EQ(n->getPosition(), c.end);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, ThePlainSetterAndTheRawOneAgreeOnAPlainNode) {
    node_->setPosition(3, 4);
    EXPECT_EQ(node_->getPosition(), Vec2(3, 4));
    // Read after the first placement, so that only the raw setter's effect on the version is
    // measured.
    const uint32_t version = node_->getTransformVersion();
    node_->setRawPosition({3, 4});
    EXPECT_EQ(node_->getTransformVersion(), version) << "the same place is no change";
    node_->setRawPosition({-5, 6});
    EXPECT_EQ(node_->getPosition(), Vec2(-5, 6));
    EXPECT_GT(node_->getTransformVersion(), version);
}

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    struct Case {
        unsigned times;
        int expectedCalls;
    };
    // A count of 0 still runs the action once.
    const Case cases[] = {{3, 3}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "times " << c.times);
        std::vector<uint64_t> callFrames;
        // The director's frame count runs on from case to case, so calls are timed relative to
        // this start.
        const uint64_t start = director()->getTotalFrames();
        node_->runAction(eng::Repeat::create(
            Sequence::create({DelayTime::create(0.1f),
                              CallFunc::create([&] { callFrames.push_back(director()->getTotalFrames() - start); })}),
            c.times));
        step(60);
        ASSERT_EQ(int(callFrames.size()), c.expectedCalls);
        // The calls fall on frames 6, 12 and 18. If each new round lost a frame they would come at
        // 6, 13 and 20.
        for (size_t i = 0; i < callFrames.size(); ++i) EXPECT_EQ(callFrames[i], 6 * (i + 1));
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, RepeatForeverRunsUntilStoppedByTag) {
    constexpr int kPulseTag = 7;
    int calls = 0;
    auto* forever =
        eng::RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}));
    forever->setTag(kPulseTag);
    node_->runAction(forever);
    node_->runAction(eng::MoveBy::create(10, {1, 1}));  // untagged: must survive the stop
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node_->getActionByTag(kPulseTag), forever);

    step(60);
    // One call every 6 frames makes 10 in 60.
    EXPECT_EQ(calls, 10);
    node_->stopActionByTag(kPulseTag);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node_->getActionByTag(kPulseTag), nullptr);
    step(60);
    EXPECT_EQ(calls, 10);
    node_->stopActionByTag(kPulseTag);  // nothing left with that tag: a no-op
    // The untagged move lasts 600 steps and only 120 have run, so it is still there unless a stop
    // took it by mistake.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, StopActionByTagStopsOneAndStopAllByTagStopsEvery) {
    // runAction returns the action it was given, so the tag can be set on it afterwards. No frame
    // is stepped in this test, so the counts change only through the stop calls.
    for (int i = 0; i < 3; ++i) node_->runAction(eng::MoveBy::create(5, {1, 0}))->setTag(4);
    node_->runAction(eng::MoveBy::create(5, {0, 1}))->setTag(5);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 4u);
    node_->stopActionByTag(4);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 3u);
    node_->stopAllActionsByTag(4);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    node_->stopAllActions();
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingItselfFromItsOwnCallIsSafe) {
    int calls = 0;
    auto* forever = eng::RepeatForever::create(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                                                     ++calls;
                                                                     // This drops the very action whose callback is
                                                                     // executing, while the sequence and the repeat
                                                                     // around it are still in the middle of their update.
                                                                     node_->stopAllActions();
                                                                 })}));
    node_->runAction(forever);
    step(30);
    // A call is due every 3 frames, so 30 steps would have given 10 had the stop not taken effect.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsAndTimersWaitForTheRunningScene) {
    Node* detached = Node::create();
    // No parent holds the node yet, so this reference keeps it alive over the steps below and
    // while it is out of the scene; the release at the end balances it.
    detached->retain();
    int timerCalls = 0;
    detached->runAction(eng::MoveBy::create(0.5f, {100, 0}));
    // An interval of 0 calls the timer in every frame, so its count equals the frames the node was
    // running.
    detached->schedule([&](float) { ++timerCalls; }, 0, "tick");
    step(30);
    EXPECT_EQ(detached->getPosition(), Vec2(0, 0)) << "a node outside the scene must not move";
    EXPECT_EQ(timerCalls, 0);

    scene_->addChild(detached);
    step(15);
    // The 30 steps spent waiting do not count towards the move: 15 of its 30 steps have run, which
    // is half of 100.
    EXPECT_NEAR(detached->getPositionX(), 50, 1e-3);
    EXPECT_EQ(timerCalls, 15);

    // Leaving the scene without clean-up pauses both; coming back resumes them.
    detached->removeFromParentAndCleanup(false);
    step(15);
    EXPECT_NEAR(detached->getPositionX(), 50, 1e-3);
    EXPECT_EQ(timerCalls, 15);
    scene_->addChild(detached);
    step(15);
    // The move goes on from 50 where it was paused; together the two running spans make its full
    // 30 steps.
    EXPECT_EQ(detached->getPosition(), Vec2(100, 0));
    EXPECT_EQ(timerCalls, 30);
    detached->release();
}

TEST_F(ActionTest, ANodeOfAPendingSceneStartsWhenItsSceneRuns) {
    // The director does not have this scene yet, so the RefPtr keeps it alive during the 20 steps
    // before the replace.
    eng::RefPtr<eng::Scene> next = eng::Scene::create();
    Node* n = Node::create();
    next->addChild(n);
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}));
    step(20);
    EXPECT_EQ(calls, 0) << "the scene is not running yet";
    director()->replaceScene(next.get());
    step(5);  // the replace happens at the start of the first of these frames
    EXPECT_EQ(calls, 0);
    // The frame that makes the replace already counts for the action, so the 0.1 s delay ends on
    // the sixth.
    step(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, RemovingWithCleanupDropsActionsAndTimers) {
    int calls = 0;
    node_->runAction(
        eng::RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    // The timer adds to the same counter as the action, so a survivor of either kind makes the
    // final count non-zero.
    node_->schedule([&](float) { ++calls; }, 0, "tick");
    // Removal gives up the scene's reference; this one keeps the node valid for the checks that
    // follow.
    node_->retain();
    node_->removeFromParent();
    // Checked before any step: the clean-up takes effect within the removal itself, not in a later
    // frame.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node_->isScheduled("tick"));
    step(30);
    EXPECT_EQ(calls, 0);
    node_->release();
}

}  // namespace
