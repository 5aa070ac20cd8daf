// A bot plays the whole bounce game from what the protocol shows and must win each level;
// along the way every image region the game shows is checked against the manifest, and the
// end of the game must drop the level sheet and ask for the press conference once.

#include "bounce/BounceBot.h"
#include "pass/PassAssets.h"

#include "render/TextureCache.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace bouncetest;

// Adds up scene replacements and log lines that name the press conference scene. An event has one
// type, so it adds at most 1, as a bool turned into an int.
int pressConferenceRequests(const std::vector<eng::Json>& events) {
    int n = 0;
    for (const auto& e : events) {
        n += e["type"].asString() == "scene" && e["action"].asString() == "replace" &&
             e["to"].asString() == "PressConferenceScene";
        // The log counts too because the test accepts MainMenuScene as the destination when the
        // screen is unavailable, yet still expects one request.
        n += e["type"].asString() == "log" && e["text"].asString().find("PressConferenceScene") != std::string::npos;
    }
    return n;
}

TEST(BounceBot, WinsTheThreeLevelsAndAsksForThePressConferenceOnce) {
    BounceSession s;
    passtest::AssetRequests assets;
    s.startPlaying();
    int score = 0;
    // Holds a counted reference, so the last level's handler can still be queried after
    // closeResult() has moved the game on.
    eng::RefPtr<BounceGameHandler> lastHandler;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        ASSERT_EQ(s.game.state()["level"].asNumber(), level);
        ASSERT_EQ(s.status(), MiniGameHandlerStatusPlaying);
        assets.collect();
        BounceBot bot(s);
        const BotLevelResult r = bot.playLevel();
        assets.collect();
        // The outcome may need one more frame: the status passes through Resolving before it turns
        // into a result.
        s.game.step(1);
        const eng::Json st = s.game.state();
        ASSERT_EQ(st["status"].asNumber(), MiniGameHandlerStatusVictory) << r.hits << " of " << r.targetHits;
        EXPECT_GE(r.hits, r.targetHits);
        // The score carries over between levels while bonusScore restarts at 0, so each level adds
        // just its own part: 10 hits at 200 plus a bonus of 1000 add 3000.
        score += r.hits * BounceGameHandler::pointsPerHit + int(st["bonusScore"].asNumber());
        EXPECT_EQ(st["score"].asNumber(), score);
        std::cout << "[ bot      ] level " << level + 1 << ": " << r.hits << " hits of " << r.targetHits << " in "
                  << float(r.frames) / kFramesPerSec << " s, bonus " << st["bonusScore"].asNumber() << "\n";
        RecordProperty("level" + std::to_string(level + 1) + "Hits", r.hits);
        RecordProperty("level" + std::to_string(level + 1) + "Frames", r.frames);
        s.game.step(30);
        lastHandler = BounceSession::handler();
        s.closeResult();
    }
    // The handler is still alive here, so the null texture and the empty cache entry can't come
    // from its destruction.
    EXPECT_EQ(lastHandler->getStatus(), MiniGameHandlerStatusCompleted);
    EXPECT_EQ(lastHandler->getLevelTexture(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getTextureCache().getTextureForKey(BounceGameHandler::kLevelSheet),
              nullptr);
    s.game.step(2 * 60);
    EXPECT_EQ(s.game.state()["scene"].asString(),
              Career::isAvailable(CareerScreen::PressConference) ? "PressConferenceScene" : "MainMenuScene");
    EXPECT_EQ(s.game.state()["score"].asNumber(), score);
    EXPECT_EQ(pressConferenceRequests(s.events()), 1);
    // events() hands over what came since its previous call, so 0 here means no second request in
    // five more seconds.
    s.game.step(5 * 60);
    EXPECT_EQ(pressConferenceRequests(s.events()), 0);

    assets.expectAllInManifest();
    EXPECT_TRUE(assets.has(BounceGameHandler::kLevelSheet));
    const eng::Json st = s.game.state();
    EXPECT_TRUE(assets.has(PlayerEntity::bounceSheet(int(st["avatar"].asNumber()), int(st["shirt"].asNumber()))));
    // The message after << is evaluated just on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace
