// The whole career in one game, as a player finishes it: new game on the main menu with a
// shirt and a player, the four mini-games played by their own bots (a lost level is played
// again), the story scenes left to run, next on the first score screen and back on the final
// one, which leads to the main menu. It prints the score after each game, both titles, the
// retries and the game and wall seconds it took.

#include "bounce/BounceBot.h"
#include "dribbling/DribblingBot.h"
#include "pass/PassBot.h"
#include "penalty/PenaltySession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

constexpr int kFramesPerSec = 60;
// Buttons of the score screens in "buttons.png", px.
const std::vector<int> kScoreNext{1460, 926, 150, 150};
const std::vector<int> kScoreBack{1460, 744, 150, 150};
// A level that is lost this many times in a row means the bot cannot win it: the test stops.
constexpr int kMaxRetriesPerLevel = 5;

struct CareerReport {
    std::vector<std::pair<std::string, int>> scoreAfter;  // game, career score once it is won
    int firstTier = -1, finalTier = -1;
    int retries = 0;
    long frames = 0;
};

std::string scene(GameHost& game) {
    return game.state()["scene"].asString();
}

int status(GameHost& game) {
    return int(game.state()["status"].asNumber(-1));
}

// Steps until the game is on scene (at most seconds); false if it never is.
bool stepUntilScene(GameHost& game, const std::string& name, float seconds) {
    for (int f = 0; f < int(seconds * kFramesPerSec); f += 10) {
        if (scene(game) == name && !game.state()["transition"].asBool()) return true;
        game.step(10);
    }
    return false;
}

bool tapButton(GameHost& game, const std::vector<int>& rect) {
    for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
        if (passtest::rectOf(n) == rect) {
            game.tapNode(n);
            return true;
        }
    return false;
}

// A won level's panel is closed; a lost one's too, and the level is played again.
template <class PlayLevel, class CloseResult>
void playThreeLevels(GameHost& game, CareerReport& report, PlayLevel playLevel, CloseResult closeResult) {
    int level = 0, lostInARow = 0;
    while (level < 3) {
        ASSERT_EQ(status(game), MiniGameHandlerStatusPlaying) << scene(game) << " level " << level + 1;
        playLevel();
        game.step(1);
        const int outcome = status(game);
        ASSERT_TRUE(outcome == MiniGameHandlerStatusVictory || outcome == MiniGameHandlerStatusLose)
            << scene(game) << " level " << level + 1 << " ended in status " << outcome;
        if (outcome == MiniGameHandlerStatusVictory) {
            ++level;
            lostInARow = 0;
        } else {
            ++report.retries;
            ASSERT_LT(++lostInARow, kMaxRetriesPerLevel) << scene(game) << " level " << level + 1;
        }
        game.step(30);
        closeResult();
    }
}

void playCareer(long seed, int shirt, int avatar, CareerReport& report) {
    passtest::PassSession pass(seed);
    GameHost& game = pass.game;
    pass.startFromMenu(shirt, avatar);
    pass.closeTutorial();
    playThreeLevels(
        game, report,
        [&] {
            passtest::playLevel(pass);
            pass.stepUntilResolved();
        },
        [&] { pass.closeResult(); });
    report.scoreAfter.emplace_back("Passa la bolla", int(game.state()["score"].asNumber()));

    ASSERT_TRUE(stepUntilScene(game, "BounceGameScene", 3));
    bouncetest::BounceSession bounce(game);
    bounce.closeTutorial();
    playThreeLevels(
        game, report, [&] { bouncetest::BounceBot(bounce).playLevel(); }, [&] { bounce.closeResult(); });
    report.scoreAfter.emplace_back("Bolleggio", int(game.state()["score"].asNumber()));

    // The press conference runs by itself into the first score screen.
    ASSERT_TRUE(stepUntilScene(game, "PressConferenceScene", 3));
    ASSERT_TRUE(stepUntilScene(game, "ScoreScene", 15));
    report.firstTier = int(game.state()["tier"].asNumber(-1));
    ASSERT_TRUE(tapButton(game, kScoreNext));

    ASSERT_TRUE(stepUntilScene(game, "DribblingGameScene", 3));
    dribblingtest::DribblingSession dribbling(game);
    dribbling.closeTutorial();
    dribblingtest::DribblingBot runner(dribbling);
    playThreeLevels(
        game, report, [&] { runner.playLevel(); }, [&] { dribbling.closeResult(); });
    report.scoreAfter.emplace_back("Dribolling", int(game.state()["score"].asNumber()));

    ASSERT_TRUE(stepUntilScene(game, "PenaltyGameScene", 3));
    penaltytest::PenaltySession penalty(game);
    penalty.closeTutorial();
    playThreeLevels(
        game, report,
        [&] {
            for (int shot = 0; shot < 6 && penalty.status() == MiniGameHandlerStatusPlaying; ++shot)
                penalty.takeShot(true);
        },
        [&] { penalty.closeResult(); });
    report.scoreAfter.emplace_back("Tiri in Vorla", int(game.state()["score"].asNumber()));

    // The match runs by itself into the final score screen, whose back button ends the career.
    ASSERT_TRUE(stepUntilScene(game, "MatchScene", 3));
    ASSERT_TRUE(stepUntilScene(game, "ScoreFinalScene", 10));
    report.finalTier = int(game.state()["tier"].asNumber(-1));
    ASSERT_TRUE(tapButton(game, kScoreBack));
    ASSERT_TRUE(stepUntilScene(game, "MainMenuScene", 3));
    report.frames = long(game.state()["frame"].asNumber());
    EXPECT_EQ(game.state()["avatar"].asNumber(), avatar);
    EXPECT_EQ(game.state()["shirt"].asNumber(), shirt);
}

TEST(CareerBot, FinishesTheCareerForEveryShirtAndPlayer) {
    for (int shirt = 0; shirt < 2; ++shirt)
        for (int avatar = 0; avatar < 4; ++avatar) {
            SCOPED_TRACE("shirt " + std::to_string(shirt) + ", player " + std::to_string(avatar));
            const auto start = std::chrono::steady_clock::now();
            CareerReport report;
            playCareer(1 + avatar + 4 * shirt, shirt, avatar, report);
            if (HasFatalFailure()) return;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::string scores;
            for (const auto& [name, score] : report.scoreAfter)
                scores += " " + name + " " + std::to_string(score) + ";";
            std::printf("[ career   ] shirt %d, player %d:%s titles %d and %d, %d retries, %.0f s of game in %.1f s\n",
                        shirt, avatar, scores.c_str(), report.firstTier, report.finalTier, report.retries,
                        double(report.frames) / kFramesPerSec, wall);
            ASSERT_EQ(report.scoreAfter.size(), 4u);
            EXPECT_GE(report.firstTier, 0);
            EXPECT_GE(report.finalTier, 0);
            for (size_t i = 1; i < report.scoreAfter.size(); ++i)
                EXPECT_GT(report.scoreAfter[i].second, report.scoreAfter[i - 1].second) << "each game adds points";
        }
}

}  // namespace
