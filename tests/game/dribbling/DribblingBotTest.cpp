// A bot that sees only what the protocol's `state` shows steers around the opponents and
// reaches the goal line in each of the three levels, then the career moves on.

#include "dribbling/DribblingBot.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace dribblingtest;

TEST(DribblingBot, ReachesTheGoalInEveryLevel) {
    DribblingSession s(7);
    s.startPlaying();
    DribblingBot bot(s);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const LevelReport r = bot.playLevel();
        std::printf("dribbling bot, level %d: %s, %.2f s left, %d impacts, %d bonuses\n", r.level + 1,
                    r.won ? "won" : "lost", double(r.timeLeft), r.impacts, r.bonuses);
        RecordProperty("level" + std::to_string(level + 1) + "_time_left", std::to_string(r.timeLeft));
        RecordProperty("level" + std::to_string(level + 1) + "_impacts", r.impacts);
        ASSERT_TRUE(r.won);
        EXPECT_GE(r.timeLeft, 0);
        s.closeResult();
    }
    EXPECT_TRUE(s.warnings().empty());
}

}  // namespace
