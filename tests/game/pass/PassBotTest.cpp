// A bot plays the whole pass game from what the protocol shows: for each level it plans a
// pass from the positions in `state` and `tree`, drags from the ball and releases, and must
// win. Along the way every image region the game shows is checked against the manifest.

#include "PassAssets.h"
#include "pass/PassBot.h"

#include "wiring/Career.h"

#include <gtest/gtest.h>

namespace {

using namespace passtest;

int pointsFor(double distance) {
    if (distance <= 10) return 1000;
    if (distance <= 25) return 500;
    if (distance <= 40) return 100;
    return 0;
}

int nextSceneRequests(const std::vector<eng::Json>& events) {
    int n = 0;
    for (auto& e : events) {
        n += e["type"].asString() == "scene" && e["action"].asString() == "replace" &&
             e["to"].asString() == "BounceGameScene";
        n += e["type"].asString() == "log" && e["text"].asString().find("BounceGameScene") != std::string::npos;
    }
    return n;
}

TEST(PassBot, WinsTheThreeLevelsAddsTheirPointsAndAsksForTheBounceGameOnce) {
    PassSession s;
    AssetRequests assets;
    s.startPlaying();
    int score = 0;
    eng::RefPtr<PassGameHandler> lastHandler;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        ASSERT_EQ(s.game.state()["level"].asNumber(), level);
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
        assets.collect();
        const PassPlan plan = playLevel(s);
        ASSERT_GT(plan.power, 0);
        for (int f = 0; f < 20 * 60 && s.status() == MiniGameHandlerStatusResolving; f += 10) {
            s.game.step(10);
            assets.collect();
        }
        const eng::Json st = s.game.state();
        ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory)
            << "rest at distance " << st["distance"].asNumber() << ", blocked " << st["ballBlocked"].asBool();
        const double distance = st["distance"].asNumber();

        EXPECT_LE(distance, 10) << "planned to stop on the feet";
        EXPECT_EQ(st["bonusScore"].asNumber(), plan.expectedBonus);
        score += pointsFor(distance) + plan.expectedBonus;
        EXPECT_EQ(st["score"].asNumber(), score);
        EXPECT_EQ(st["lives"].asNumber(), 3);
        assets.collect();
        s.game.step(30);
        lastHandler = PassSession::handler();
        s.closeResult();
    }
    EXPECT_EQ(lastHandler->getStatus(), MiniGameHandlerStatusCompleted);
    s.game.step(2 * 60);
    // The career goes on to its next screen, or to the menu while that screen is not in the game.
    EXPECT_EQ(s.game.state()["scene"].asString(),
              Career::isAvailable(CareerScreen::BounceGame) ? "BounceGameScene" : "MainMenuScene");
    EXPECT_EQ(s.game.state()["score"].asNumber(), score);
    EXPECT_EQ(nextSceneRequests(s.events()), 1);
    s.game.step(5 * 60);
    EXPECT_EQ(nextSceneRequests(s.events()), 0);

    assets.expectAllInManifest();
    EXPECT_TRUE(assets.has("pass/passlevel.png"));
    EXPECT_TRUE(assets.has("pass/target.png"));
    EXPECT_TRUE(assets.has("opponent00.png") || assets.has("opponent01.png"));
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace
