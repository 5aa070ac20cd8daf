// Start-up and game state: the display profiles, the launch defaults, the career counters,
// the Facebook listener's log lines and the analytics bridge's calls into the host.

#include "base/EventLog.h"
#include "core/FBShareListener.h"
#include "core/GameManager.h"
#include "core/QBXGameHandlerPlug.h"
#include "wiring/AppDelegate.h"

#include <gtest/gtest.h>

namespace {

struct EventRecord : ::testing::Test {
    // The event log and the GameManager are shared by the whole process, so records and state of
    // an earlier test are cleared before each one.
    void SetUp() override {
        eng::EventLog::shared().setRecording(true);
        eng::EventLog::shared().clear();
        GameManager::getInstance()->resetForTests();
    }
    // Recording is switched off again, so tests without this fixture do not pile up events that
    // nobody reads.
    void TearDown() override {
        eng::EventLog::shared().clear();
        eng::EventLog::shared().setRecording(false);
    }
    // Takes everything out of the log and keeps only one type; the rest is dropped. Call it once,
    // after all the actions whose events are wanted, since a second call for another type would
    // find nothing.
    std::vector<eng::Json> events(const std::string& type) {
        std::vector<eng::Json> out;
        for (auto& e : eng::EventLog::shared().take())
            if (e["type"].asString() == type) out.push_back(e);
        return out;
    }
};

TEST(DisplayProfile, OnlyTheFrameHeightChoosesTheContentScale) {
    // The divisors are written so that the division is done in float: medium is about 2.133 and
    // large about 4.267.
    const float small = 1.0f, medium = 1024.0f / 480, large = 2048.0f / 480;
    const struct {
        // The heights sit on both sides of each step: 320 still gets the small scale and 321 the
        // medium one, 768 is still medium and 769 already large.
        float heightPx;
        float factor;
    } cases[] = {{240, small}, {320, small}, {321, medium}, {768, medium}, {769, large}, {1080, large}, {1920, large}};
    for (auto& c : cases) EXPECT_FLOAT_EQ(AppDelegate::contentScaleForFrameHeight(c.heightPx), c.factor) << c.heightPx;
}

TEST(GameState, AFreshLaunchStartsFromTheDefaults) {
    GameManager* gm = GameManager::getInstance();
    // The manager is a singleton that other tests have used, so the launch state has to be
    // restored before it can be checked.
    gm->resetForTests();
    EXPECT_EQ(gm->getGameSettings()->getAvatar(), PlayerAvatarMan2);
    EXPECT_EQ(gm->getGameSettings()->getTShirtColor(), PlayerTShirtBlue);
    EXPECT_TRUE(gm->getGameSettings()->isSoundEnabled());
    EXPECT_EQ(gm->getGamePlayer()->getScore(), 0);
    EXPECT_EQ(gm->getGamePlayer()->getLives(), 3);
}

TEST(GameState, LivesNeverGoBelowZeroAndANewGameKeepsTheChoices) {
    GameManager* gm = GameManager::getInstance();
    gm->resetForTests();
    GamePlayer* p = gm->getGamePlayer();
    EXPECT_EQ(p->removeLife(), 2);
    EXPECT_EQ(p->removeLife(), 1);
    EXPECT_EQ(p->removeLife(), 0);
    // A fourth removal from 3 lives stays at 0 and does not reach -1.
    EXPECT_EQ(p->removeLife(), 0);
    p->addScore(1500);
    gm->getGameSettings()->setAvatar(PlayerAvatarWoman2);
    gm->getGameSettings()->setTShirtColor(PlayerTShirtWhite);
    gm->getGameSettings()->enableSound(false);
    // Starts a new career after every value has been moved away from its default: score and lives
    // go back to 0 and 3, while player, shirt and sound are the user's choices and stay.
    gm->newGame();
    EXPECT_EQ(p->getScore(), 0);
    EXPECT_EQ(p->getLives(), 3);
    EXPECT_EQ(gm->getGameSettings()->getAvatar(), PlayerAvatarWoman2);
    EXPECT_EQ(gm->getGameSettings()->playerIndex(), 7);
    EXPECT_FALSE(gm->getGameSettings()->isSoundEnabled());
    // newGame keeps the settings, so without this reset the muted sound and the changed player
    // would leak into later tests.
    gm->resetForTests();
}

TEST(GameState, TheScoreStopsAtItsMaximumInsteadOfWrapping) {
    // A player of its own, so the extreme scores never touch the shared one.
    GamePlayer p;
    p.set(GamePlayer::kMaxScore - 100, 3);
    // Starting 100 below the top, adding 40 leaves 60 to go: sums that fit are not altered.
    p.addScore(40);
    EXPECT_EQ(p.getScore(), GamePlayer::kMaxScore - 60);
    // Adding the largest int to a score near the top does not fit in an int, so the limit has to
    // be applied without first computing the plain sum.
    p.addScore(2147483647);
    EXPECT_EQ(p.getScore(), GamePlayer::kMaxScore) << "a won level at the top keeps the score there";
    p.addScore(1000);
    EXPECT_EQ(p.getScore(), GamePlayer::kMaxScore);
    p.set(2147483647, 3);
    EXPECT_EQ(p.getScore(), GamePlayer::kMaxScore) << "a score from outside is held to the maximum";
    // The lower end is held as well: a negative score becomes 0.
    p.set(-5, 3);
    EXPECT_EQ(p.getScore(), 0);
}

using FacebookListener = EventRecord;

TEST_F(FacebookListener, LogsEveryResultAndRunsOnlyTheActionsSet) {
    FBShareListener listener;
    int logins = 0, cancels = 0;
    // Only the first and the fourth action are set. The other events then run with an empty
    // action, which must be passed over and not called.
    listener.init([&] { ++logins; }, nullptr, nullptr, [&] { ++cancels; }, nullptr);
    listener.onLogin(true, "welcome");
    listener.onSharedSuccess("posted");
    listener.onSharedFailed("offline");
    listener.onSharedCancel();
    listener.onPermission(true, "ok");
    // This sixth event leaves no line in the log, which is why the list below has five entries.
    listener.onFetchFriends(true, "ignored");
    std::vector<std::string> lines;
    for (auto& e : events("log")) lines.push_back(e["text"].asString());
    EXPECT_EQ(lines, (std::vector<std::string>{"FBShareListener::onLogin isLogin = 1, msg = welcome",
                                               "FBShareListener::onSharedSuccess msg = posted",
                                               "FBShareListener::onSharedFailed msg = offline",
                                               "FBShareListener::onSharedCancel", "FBShareListener::onPermission"}));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(FBBridgeHeaderCanUseNative());
}

using AnalyticsBridge = EventRecord;

TEST_F(AnalyticsBridge, CallsTheHelperClassWithTheExactMethodsAndSignatures) {
    // The trailing 0 is not handed on: the recorded call carries the screen name as its only
    // argument, and its signature takes a single String.
    QBXGameHandlerPlug::trackCurrentScreen("Passa la bolla", 0);
    QBXGameHandlerPlug::trackEvent("game_over", "Tiri in Vorla_0", 0);
    auto calls = events("java");
    // Stops the test before calls[0] and calls[1] would be read from a shorter list.
    ASSERT_EQ(calls.size(), 2u);
    // A JNI class lookup needs the package path: the bare name would never be found.
    EXPECT_EQ(calls[0]["class"].asString(), "it/pralvio/game/QBXGameHandlerHelper");
    EXPECT_EQ(calls[1]["class"].asString(), "it/pralvio/game/QBXGameHandlerHelper");
    EXPECT_EQ(calls[0]["method"].asString(), "onNativeTrackCurrentScreen");
    EXPECT_EQ(calls[0]["signature"].asString(), "(Ljava/lang/String;)V");
    EXPECT_EQ(calls[0]["args"].dump(), R"(["Passa la bolla"])");
    EXPECT_EQ(calls[1]["method"].asString(), "onNativeTrackEvent");
    // In JNI notation this is two String parameters and a void result. A method lookup matches it
    // exactly, so it has to agree with the arguments recorded below.
    EXPECT_EQ(calls[1]["signature"].asString(), "(Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(calls[1]["args"].dump(), R"(["game_over","Tiri in Vorla_0"])");
}

TEST_F(AnalyticsBridge, TheHelperClassIsASettingAndWithoutJavaNothingIsWarned) {
    QBXGameHandlerPlug::setHelperClass("org/example/Helper");
    QBXGameHandlerPlug::trackCurrentScreen("Crediti", 0);
    // An empty name brings back the default class. It also leaves the setting as other tests
    // expect it.
    QBXGameHandlerPlug::setHelperClass("");
    QBXGameHandlerPlug::trackCurrentScreen("Crediti", 0);
    // No Java VM here: the calls are only recorded, and no class is said to be missing.
    for (const auto& e : eng::EventLog::shared().pending()) EXPECT_NE(e["type"].asString(), "log") << e.dump();
    auto calls = events("java");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["class"].asString(), "org/example/Helper");
    EXPECT_EQ(calls[1]["class"].asString(), QBXGameHandlerPlug::kDefaultHelperClass);
}

}  // namespace
