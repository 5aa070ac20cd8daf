// A shooter plays the whole penalty game from what the protocol shows: before each shot it
// follows the keeper's walk from `state` and aims at the side of the goal he will not be on,
// at full power. It must score at least three of five in each level, at each keeper speed;
// along the way every image region the game shows is checked against the manifest.

#include "penalty/PenaltySession.h"

#include "pass/PassAssets.h"

#include "render/TextureCache.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace penaltytest;

int matchRequests(const std::vector<eng::Json>& events) {
    int n = 0;
    for (const auto& e : events) {
        n += e["type"].asString() == "scene" && e["action"].asString() == "replace" &&
             e["to"].asString() == "MatchScene";
        n += e["type"].asString() == "log" && e["text"].asString().find("MatchScene") != std::string::npos;
    }
    return n;
}

TEST(PenaltyBot, ScoresThreeOfFiveAtEveryKeeperSpeedAndAsksForTheMatchOnce) {
    PenaltySession s;
    passtest::AssetRequests assets;
    s.startPlaying();
    const float speeds[3] = {60, 108, 162};
    int score = 0;
    eng::RefPtr<PenaltyGameHandler> lastHandler;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        ASSERT_EQ(s.game.state()["level"].asNumber(), level);
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
        s.game.step(1);
        EXPECT_FLOAT_EQ(float(s.game.state()["keeperSpeed"].asNumber()), speeds[level]);
        assets.collect();
        int goals = 0;
        for (int shot = 0; shot < 6 && s.status() == MiniGameHandlerStatusPlaying; ++shot) {
            goals += s.takeShot(true) == PenaltyScoreSlotStatusGoal;
            assets.collect();
        }
        const eng::Json st = s.game.state();
        std::printf("[ bot      ] level %d, keeper at %.0f points/s: %d goals of %d shots, bonus %d\n", level + 1,
                    double(speeds[level]), goals, int(st["shotCount"].asNumber()), int(st["bonusScore"].asNumber()));
        EXPECT_GE(goals, 3);
        ASSERT_EQ(int(st["status"].asNumber()), MiniGameHandlerStatusVictory);
        EXPECT_EQ(st["goals"].asNumber(), goals);
        score += goals * 500 + int(st["bonusScore"].asNumber());
        EXPECT_EQ(st["score"].asNumber(), score);
        EXPECT_EQ(st["lives"].asNumber(), 3);
        s.game.step(30);
        lastHandler = PenaltySession::handler();
        s.closeResult();
    }
    EXPECT_EQ(lastHandler->getStatus(), MiniGameHandlerStatusCompleted);
    auto& cache = eng::Director::getInstance()->getTextureCache();
    EXPECT_EQ(cache.getTextureForKey("penalty/penaltybg.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("penalty/fieldbg.jpg"), nullptr);
    s.game.step(2 * 60);
    EXPECT_EQ(s.game.state()["scene"].asString(),
              Career::isAvailable(CareerScreen::Match) ? "MatchScene" : "MainMenuScene");
    EXPECT_EQ(s.game.state()["score"].asNumber(), score);
    EXPECT_EQ(matchRequests(s.events()), 1);
    s.game.step(5 * 60);
    EXPECT_EQ(matchRequests(s.events()), 0);
    EXPECT_EQ(lastHandler->getCurrentLevel(), 3) << "no level is built after the third";

    assets.expectAllInManifest();
    EXPECT_TRUE(assets.has("penalty/penaltybg.png"));
    EXPECT_TRUE(assets.has("penalty/fieldbg.jpg"));
    EXPECT_TRUE(assets.has("penalty/gk.png"));
    EXPECT_TRUE(assets.has("bonus.png"));
    const auto warnings = s.warnings();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
