// Random taps, drags and swipes on the bounce game, at any moment: on the tutorial, during
// play, on the result panels, across level rebuilds. Nothing may crash or leave the game on a
// screen that does not exist; under the sanitizers this also checks the touch and contact
// callbacks against nodes of a cleared level.

#include "bounce/BounceSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace bouncetest;

// The view of the 1080 x 1920 frame: x 150 to 330, y 0 to 320 of the design area.
constexpr float kViewMinX = 150, kViewWidth = 180, kViewHeight = 320;
constexpr int kGestures = 1500;

float uniform(unsigned short* seed) {
    return float(erand48(seed));
}

TEST(BounceRandomTouches, NeverBreakTheGame) {
    const std::set<std::string> screens = {"BounceGameScene", "MainMenuScene", "PassGameScene", "CreditsScene",
                                           "TransitionFade"};
    BounceSession s(3);
    s.open();
    unsigned short seed[3] = {11, 22, 33};
    std::set<int> statuses;
    for (int i = 0; i < kGestures; ++i) {
        const float x = kViewMinX + uniform(seed) * kViewWidth, y = uniform(seed) * kViewHeight;
        const int kind = int(uniform(seed) * 4);
        if (kind == 0) {
            s.game.tap(x, y);
        } else if (kind == 1) {
            s.game.touch("began", x, y);
            for (int m = 0; m < 4; ++m) {
                s.game.step(1);
                s.game.touch("moved", x + (uniform(seed) - 0.5f) * 60, y + uniform(seed) * 8 - 2);
            }
            s.game.touch(uniform(seed) < 0.2f ? "cancelled" : "ended", x, y);
        } else if (kind == 2) {
            s.swipe({x, y}, {0, 3});
        } else {
            s.game.touch("began", x, y);
            s.game.step(int(uniform(seed) * 30));
            s.game.touch("ended", x, y);
        }
        s.game.step(1 + int(uniform(seed) * 40));
        const eng::Json st = s.game.state();
        const std::string scene = st["scene"].asString();
        ASSERT_TRUE(screens.count(scene)) << "gesture " << i << " left the game on " << scene;
        if (scene == "BounceGameScene") statuses.insert(int(st["status"].asNumber()));
    }
    s.events();
    EXPECT_TRUE(statuses.count(MiniGameHandlerStatusPlaying)) << "the taps should reach play";
    EXPECT_TRUE(statuses.count(MiniGameHandlerStatusLose)) << "and lost levels, and their rebuilds";
}

}  // namespace
