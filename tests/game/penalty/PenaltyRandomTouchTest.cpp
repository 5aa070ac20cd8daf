// Random taps and drags on the penalty screen, many of them from the ball, at any moment: in
// the tutorial, in play, while a shot flies, during the fade between two shots and over the
// result panels. Nothing may crash or hang, and the shot count, the slots and the status
// must always agree; run under the sanitizers this also catches use-after-free in the
// callbacks that touches, kicks and fades trigger.

#include "penalty/PenaltySession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <set>

namespace {

using namespace penaltytest;

float uniform(unsigned short* seed) {
    return float(erand48(seed));
}

TEST(PenaltyRandomTouches, NeverBreakTheGame) {
    const std::set<std::string> screens = {"PenaltyGameScene", "MainMenuScene", "PassGameScene", "CreditsScene",
                                           "TransitionFade"};
    const std::set<int> statuses = {MiniGameHandlerStatusIdle,      MiniGameHandlerStatusLoading,
                                    MiniGameHandlerStatusTutorial,  MiniGameHandlerStatusPlaying,
                                    MiniGameHandlerStatusResolving, MiniGameHandlerStatusVictory,
                                    MiniGameHandlerStatusLose,      MiniGameHandlerStatusCompleted};
    PenaltySession s(3);
    s.open();
    unsigned short seed[3] = {3, 14, 15};
    int shots = 0;
    for (int i = 0; i < 1500; ++i) {
        eng::Json st = s.game.state();
        if (st["scene"].asString() == "MainMenuScene") {
            s.open();
            st = s.game.state();
        }
        eng::Vec2 at{150 + uniform(seed) * 180, uniform(seed) * 320};
        if (!st["ball"].isNull() && uniform(seed) < 0.4f)
            at = {float(st["ball"][0].asNumber()) + (uniform(seed) - 0.5f) * 16,
                  float(st["ball"][1].asNumber()) + (uniform(seed) - 0.5f) * 16};
        // A touch can only begin on the game picture (x 150 to 330 on this frame).
        at = {std::clamp(at.x, 150.0f, 330.0f), std::clamp(at.y, 0.0f, 320.0f)};
        const bool wasPlaying = int(st["status"].asNumber(-1)) == MiniGameHandlerStatusPlaying;
        const int kind = int(uniform(seed) * 3);
        if (kind == 0) {
            s.game.tap(at.x, at.y);
        } else if (kind == 1) {
            s.game.touch("began", at.x, at.y);
            for (int m = 0; m < 3; ++m) {
                s.game.step(1);
                s.game.touch("moved", at.x + (uniform(seed) - 0.5f) * 160, at.y + uniform(seed) * 200);
            }
            s.game.touch(uniform(seed) < 0.2f ? "cancelled" : "ended", at.x + (uniform(seed) - 0.5f) * 160,
                         at.y + uniform(seed) * 200);
            // A release that started a shot: a drag while one is already on its way is not another.
            shots += wasPlaying && s.status() == MiniGameHandlerStatusResolving;
        } else {
            s.game.touch("moved", at.x, at.y);
            s.game.touch("ended", at.x, at.y);
        }
        s.game.step(1 + int(uniform(seed) * 60));
        st = s.game.state();
        ASSERT_TRUE(screens.count(st["scene"].asString())) << "gesture " << i << " on " << st["scene"].asString();
        if (st["scene"].asString() != "PenaltyGameScene" || st["handler"].asString() != "PenaltyGameHandler") continue;
        ASSERT_TRUE(statuses.count(int(st["status"].asNumber()))) << "gesture " << i;
        const int shotCount = int(st["shotCount"].asNumber());
        ASSERT_TRUE(shotCount == 5 || shotCount == 6) << "gesture " << i;
        ASSERT_EQ(int(st["slots"].size()), shotCount) << "gesture " << i;
        ASSERT_LE(int(st["currentShot"].asNumber()), shotCount) << "gesture " << i;
    }
    // Most random gestures land on the pause button's tutorial or a defeat panel and wait there;
    // about ten of them start a shot.
    EXPECT_GE(shots, 8) << "the fingers should take shots as well";
}

}  // namespace
