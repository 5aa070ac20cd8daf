// The host loop's turns: real time becomes whole frames of 1/60 s for the director, a stall
// catches up a few frames and drops the rest, a stopped director lets the time pass, a frame
// is drawn once one has run, and the next frame is due when the time left has passed.

#include "support/EngineFixture.h"

#include "app/HostLoop.h"

#include <chrono>

namespace {

using eng::HostLoop;

class HostLoopTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        runScene();
        loop_.draw(*director());
    }
    int advance(double sec) {
        return loop_.advance(*director(), sec, [this] { ++framesDone_; });
    }
    uint64_t frames() const { return director()->getTotalFrames(); }

    HostLoop loop_;
    int framesDone_ = 0;
};

TEST_F(HostLoopTest, RealTimeBecomesWholeFramesAndEachRunFrameAsksForADraw) {
    const uint64_t before = frames();
    EXPECT_EQ(advance(0.010), 0) << "a hundredth of a second is no frame yet";
    EXPECT_FALSE(loop_.needsDraw());
    EXPECT_EQ(advance(0.010), 1) << "the two hundredths make one frame, with time left over";
    EXPECT_EQ(frames(), before + 1);
    EXPECT_EQ(framesDone_, 1);
    EXPECT_NEAR(loop_.secondsToNextFrame(), 2.0 / 60.0 - 0.020, 1e-6);
    const auto askedFrom = std::chrono::steady_clock::now();
    const auto due = loop_.nextFrameDue();
    const auto askedTill = std::chrono::steady_clock::now();
    const auto untilNext = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(loop_.secondsToNextFrame()));
    EXPECT_TRUE(due >= askedFrom + untilNext && due <= askedTill + untilNext) << "due when the time left has passed";
    EXPECT_TRUE(loop_.needsDraw());
    loop_.draw(*director());
    EXPECT_FALSE(loop_.needsDraw());
}

TEST_F(HostLoopTest, AStallCatchesUpAFewFramesAndDropsTheRest) {
    const uint64_t before = frames();
    EXPECT_EQ(advance(1.0), HostLoop::kDefaultMaxFramesPerTurn);
    EXPECT_EQ(frames(), before + uint64_t(HostLoop::kDefaultMaxFramesPerTurn));
    EXPECT_DOUBLE_EQ(loop_.secondsToNextFrame(), double(loop_.frameSec())) << "the rest of the second is dropped";
}

TEST_F(HostLoopTest, AStoppedDirectorLetsTheTimePassWithoutFrames) {
    director()->stopAnimation();
    const uint64_t before = frames();
    EXPECT_EQ(advance(2.5 / 60.0), 2);
    EXPECT_EQ(frames(), before);
    EXPECT_EQ(framesDone_, 0);
    EXPECT_FALSE(loop_.needsDraw());
    director()->startAnimation();
    EXPECT_EQ(advance(0.6 / 60.0), 1) << "the half frame left over counts once it runs again";
    EXPECT_EQ(frames(), before + 1);
}

}  // namespace
