// A toddler with the phone: random taps and drags anywhere on the screen, at any moment,
// for minutes of game time, across every screen they lead to. Nothing may crash, hang or
// leave the game on a screen that does not exist; run under the sanitizers this also
// catches use-after-free in the callbacks that touches trigger.

#include "support/GameHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using testsupport::GameHost;

// The view of the 1080 x 1920 frame: x 150 to 330, y 0 to 320 of the design area.
constexpr float kViewMinX = 150, kViewWidth = 180, kViewHeight = 320;
constexpr int kGestures = 2000;

float uniform(unsigned short* seed) {
    return float(erand48(seed));
}

TEST(RandomTouches, NeverBreakTheGame) {
    const std::set<std::string> screens = {"MainMenuScene", "CreditsScene", "PassGameScene", "TransitionFade"};
    for (unsigned short run = 1; run <= 3; ++run) {
        GameHost game(run);
        unsigned short seed[3] = {run, 77, 5};
        game.step(2);
        std::set<std::string> seen;
        for (int i = 0; i < kGestures; ++i) {
            const float x = kViewMinX + uniform(seed) * kViewWidth, y = uniform(seed) * kViewHeight;
            const int kind = int(uniform(seed) * 4);
            if (kind == 0) {
                game.tap(x, y);
            } else if (kind == 1) {
                // A drag that wanders, released somewhere else.
                game.touch("began", x, y);
                for (int m = 0; m < 4; ++m) {
                    game.step(1);
                    game.touch("moved", x + (uniform(seed) - 0.5f) * 120, y + (uniform(seed) - 0.5f) * 200);
                }
                game.touch(uniform(seed) < 0.2f ? "cancelled" : "ended", x + (uniform(seed) - 0.5f) * 120,
                           y + (uniform(seed) - 0.5f) * 200);
            } else if (kind == 2) {
                game.touch("moved", x, y);  // a move nobody claimed
                game.touch("ended", x, y);
            }
            game.step(1 + int(uniform(seed) * 40));
            const std::string scene = game.state()["scene"].asString();
            ASSERT_TRUE(screens.count(scene)) << "gesture " << i << " left the game on " << scene;
            seen.insert(scene);
        }
        game.events();
        EXPECT_GE(seen.size(), 2u) << "the taps should reach more than one screen";
    }
}

}  // namespace
