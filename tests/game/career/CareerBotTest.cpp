// The whole career in one game, as a player finishes it, by the career bot for every shirt and
// player: the four mini-games by their own bots, the story scenes left to run, next on the
// first score screen and back on the final one, which leads to the main menu. A bot that gets
// stuck throws, which fails the test with where. It prints the bot's report for each pair.

#include "career/CareerBot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using careerbot::CareerPlan;
using careerbot::CareerReport;
using testsupport::GameHost;

void expectAFullCareer(const CareerReport& report) {
    ASSERT_EQ(report.scoreAfter.size(), 4u);
    EXPECT_GE(report.firstTier, 0);
    EXPECT_GE(report.finalTier, 0);
    for (size_t i = 1; i < report.scoreAfter.size(); ++i)
        EXPECT_GT(report.scoreAfter[i].score, report.scoreAfter[i - 1].score) << "each game adds points";
}

TEST(CareerBot, FinishesTheCareerForEveryShirtAndPlayer) {
    for (int shirt = 0; shirt < 2; ++shirt)
        for (int avatar = 0; avatar < 4; ++avatar) {
            SCOPED_TRACE("shirt " + std::to_string(shirt) + ", player " + std::to_string(avatar));
            CareerPlan plan;
            plan.avatar = avatar;
            plan.shirt = shirt;
            GameHost game(1 + avatar + 4 * shirt);
            const CareerReport report = careerbot::playCareer(game, plan);
            std::printf("%s", careerbot::formatReport(plan, report).c_str());
            expectAFullCareer(report);
            EXPECT_EQ(report.lostOnPurpose, 0);
        }
}

TEST(CareerBot, LostLevelsRunTheLivesOutAndTheCareerGoesOn) {
    // Three losses in the pass game take the three lives; the fourth, in the penalty game,
    // finds none left: the lives stay at zero and the level is played again, as after any loss.
    CareerPlan plan;
    plan.loseLevels = 4;
    GameHost game(3);
    const CareerReport report = careerbot::playCareer(game, plan);
    std::printf("%s", careerbot::formatReport(plan, report).c_str());
    expectAFullCareer(report);
    EXPECT_EQ(report.lostOnPurpose, 4);
    EXPECT_GE(report.retries, 4);
    EXPECT_EQ(report.livesLeft, 0);
}

TEST(CareerBot, SharesOnTheFirstScoreScreenAfterAFailedLogIn) {
    CareerPlan plan;
    plan.shareAfterFailedLogin = true;
    plan.avatar = 2;
    GameHost game(5);
    const CareerReport report = careerbot::playCareer(game, plan);
    expectAFullCareer(report);
    EXPECT_EQ(report.shares, 1);
}

TEST(CareerBot, ResumesTheCareerOnEveryScreenAfterQuittingTheGame) {
    // Quit on each of the career's screens, launched again, resumed from the start page: the
    // same career to the end, which leaves nothing to resume.
    char folder[] = "/tmp/pralvio-careerbot-resume-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    CareerPlan plan;
    plan.avatar = 3;
    plan.shirt = 1;
    plan.loseLevels = 1;
    host::HeadlessOptions options = GameHost::options(9, 1080, 1920, PRALVIO_ASSET_DIR);
    options.saveDir = folder;
    const CareerReport report = careerbot::playCareerResumingEachScreen(options, plan);
    std::printf("%s", careerbot::formatReport(plan, report).c_str());
    expectAFullCareer(report);
    EXPECT_EQ(report.resumes, 8)
        << "pass, bounce, press conference, first score, dribbling, penalty, match, final score";
    EXPECT_EQ(report.livesLeft, 2) << "the life lost before quitting stays lost";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
