// The order of a frame's callbacks (main-thread queue, updates by priority then scheduling
// order, timers in scheduling order), timer timing, and cancelling during the tick.

#include "support/EngineFixture.h"

#include "scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Node;

// A node whose update reports to a callback.
class UpdateProbe : public Node {
public:
    static UpdateProbe* create(std::function<void(float)> onUpdate) {
        return eng::createObject(new UpdateProbe(), [&](UpdateProbe* p) {
            p->onUpdate_ = std::move(onUpdate);
            return p->init();
        });
    }
    void update(float dt) override {
        if (onUpdate_) onUpdate_(dt);
    }

private:
    UpdateProbe() = default;
    std::function<void(float)> onUpdate_;
};

class SchedulerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }

    UpdateProbe* probe(const std::string& name) {
        auto* p = UpdateProbe::create([this, name](float) { order_.push_back("update " + name); });
        scene_->addChild(p);
        return p;
    }

    eng::Scene* scene_ = nullptr;
    std::vector<std::string> order_;
};

TEST_F(SchedulerTest, FrameRunsQueueThenUpdatesByPriorityThenTimersInSchedulingOrder) {
    UpdateProbe* late = probe("late +5");
    UpdateProbe* firstZero = probe("first 0");
    UpdateProbe* early = probe("early -1");
    UpdateProbe* secondZero = probe("second 0");
    late->scheduleUpdate(5);
    firstZero->scheduleUpdate(0);
    early->scheduleUpdate(-1);
    secondZero->scheduleUpdate(0);
    // Timers on several targets, scheduled in an order unrelated to the update priorities.
    secondZero->schedule([this](float) { order_.emplace_back("timer a"); }, 0, "a");
    late->schedule([this](float) { order_.emplace_back("timer b"); }, 0, "b");
    secondZero->schedule([this](float) { order_.emplace_back("timer c"); }, 0, "c");
    director()->getScheduler().performInMainThread([this] { order_.emplace_back("queued"); });

    step(1);
    const std::vector<std::string> expected = {"queued",         "update early -1", "update first 0", "update second 0",
                                               "update late +5", "timer a",         "timer b",        "timer c"};
    EXPECT_EQ(order_, expected);

    // The queue runs once; the rest every frame, in the same order.
    order_.clear();
    step(1);
    EXPECT_EQ(order_, std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST_F(SchedulerTest, QueuedFunctionsRunOnTheNextTickNotTheCurrentOne) {
    int runs = 0;
    UpdateProbe* p = UpdateProbe::create([&](float) {
        if (runs == 0) director()->getScheduler().performInMainThread([&] { ++runs; });
    });
    scene_->addChild(p);
    p->scheduleUpdate();
    step(1);
    EXPECT_EQ(runs, 0);
    step(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, TimersFireAfterTheirDelayThenEveryInterval) {
    Node* n = Node::create();
    scene_->addChild(n);
    std::vector<uint64_t> frames;
    auto record = [&](float) { frames.push_back(director()->getTotalFrames()); };
    const uint64_t start = director()->getTotalFrames();
    n->schedule(record, 0.1f, 2, 0.5f, "twice more");  // at 0.5 s, then 0.6 and 0.7
    step(60);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 30u);
    EXPECT_EQ(frames[1] - start, 36u);
    EXPECT_EQ(frames[2] - start, 42u);
    EXPECT_FALSE(n->isScheduled("twice more"));

    frames.clear();
    n->scheduleOnce(record, 0.25f, "once");
    step(60);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0] - start, 60u + 15u);
}

TEST_F(SchedulerTest, TimerUnschedulingItselfFiresOnce) {
    Node* n = Node::create();
    scene_->addChild(n);
    int calls = 0;
    n->schedule(
        [&](float) {
            ++calls;
            n->unschedule("self");
        },
        0, "self");
    step(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerTest, UnschedulingAnotherTargetDuringTheTickStopsItAtOnce) {
    // Whichever of the two runs first in the frame cancels the other: the victim never fires
    // if it comes later in the frame, and fires no more after this frame if it came earlier.
    struct Case {
        bool killerFirst;
        int victimCalls;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.killerFirst ? "killer scheduled first" : "victim scheduled first");
        Node* killer = Node::create();
        Node* victim = Node::create();
        scene_->addChild(killer);
        scene_->addChild(victim);
        int victimCalls = 0;
        auto scheduleVictim = [&] { victim->schedule([&](float) { ++victimCalls; }, 0, "victim"); };
        if (!c.killerFirst) scheduleVictim();
        killer->scheduleOnce([&](float) { victim->unschedule("victim"); }, 0, "killer");
        if (c.killerFirst) scheduleVictim();
        step(5);
        EXPECT_EQ(victimCalls, c.victimCalls);
        EXPECT_FALSE(victim->isScheduled("victim"));
    }
}

TEST_F(SchedulerTest, UnschedulingAnotherUpdateDuringTheTickSkipsIt) {
    int victimUpdates = 0;
    UpdateProbe* victim = UpdateProbe::create([&](float) { ++victimUpdates; });
    UpdateProbe* killer = UpdateProbe::create([&](float) { victim->unscheduleUpdate(); });
    scene_->addChild(victim);
    scene_->addChild(killer);
    victim->scheduleUpdate(1);
    killer->scheduleUpdate(0);
    step(3);
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_FALSE(victim->isUpdateScheduled());
}

TEST_F(SchedulerTest, RemovingATargetFromItsOwnTimerIsSafe) {
    Node* n = Node::create();
    scene_->addChild(n);
    int calls = 0;
    n->schedule(
        [&](float) {
            ++calls;
            n->removeFromParent();  // cleanup unschedules; the node is freed with the parent's reference
        },
        0, "leave");
    step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

}  // namespace
