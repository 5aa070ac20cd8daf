// Looking at the game never changes it: a committed career replay still matches its
// checkpoints when `tree` and `state` are asked after every frame, when every frame is drawn
// besides (the way a tester and a window's host look at it), and when only the frames that
// show something new are drawn (the desktop host's way: which frames are drawn changes nothing).

#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Case {
    const char* name;
    bool draws, inspects, drawsChanged;
};

TEST(ObservedReplay, ACareerMatchesItsCheckpointsWhileLookedAtEveryFrame) {
    const Case cases[] = {
        {"tree and state after every frame", false, true, false},
        {"drawn, tree and state after every frame", true, true, false},
        {"drawn only when the frame shows something new", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::HeadlessOptions options;
        options.assetRoot = PRALVIO_ASSET_DIR;
        options.replayDraws = c.draws;
        options.replayInspects = c.inspects;
        options.replayDrawsChanged = c.drawsChanged;
        std::ostringstream out, err;
        const int code = host::verifyReplay(PRALVIO_CAREER_REPLAY, out, err, options);
        EXPECT_EQ(code, 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("checkpoints match"), std::string::npos) << out.str();
    }
}

}  // namespace
