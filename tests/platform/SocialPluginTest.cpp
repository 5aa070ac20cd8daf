// The social plug-ins: results reach the listener on the main thread's next tick, in the
// order they were asked for, with the outcomes the protocol set; requests are recorded.

#include "automation/Automation.h"
#include "director/Scheduler.h"
#include "platform/SocialPlugin.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Json;
using eng::ScriptedSocialPlugin;
using eng::ShareInfo;

// Writes down every callback as one line.
class RecordingListener : public eng::SocialListener {
public:
    std::vector<std::string> calls;
    std::function<void()> onAny;

    void onLogin(bool isLogin, const std::string&) override { add(std::string("login ") + (isLogin ? "1" : "0")); }
    void onSharedSuccess(const std::string&) override { add("shared"); }
    void onSharedFailed(const std::string&) override { add("failed"); }
    void onSharedCancel() override { add("cancel"); }
    void onAPI(const std::string&, const std::string&) override { add("api"); }
    void onPermission(bool, const std::string&) override { add("permission"); }
    void onFetchFriends(bool, const std::string&) override { add("friends"); }
    void onRequestInvitableFriends(const std::string&) override { add("invitable"); }
    void onInviteFriendsWithInviteIdsResult(bool, const std::string&) override { add("inviteIds"); }
    void onInviteFriendsResult(bool, const std::string&) override { add("invite"); }
    void onGetUserInfo(const std::string&) override { add("user"); }

private:
    void add(std::string s) {
        calls.push_back(std::move(s));
        if (onAny) onAny();
    }
};

Json command(const std::string& text) { return *Json::parse(text); }

ShareInfo share() {
    return {1, "https://example.org/zumbo/", "Zumbo Kervo", "SONO EL FRESCO",
            "https://example.org/zumbo/kervo/x-05.png"};
}

// Scripted plug-in on a scheduler of the test's own.
class ScriptedPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_.setRecording(true);
        plugin_ = std::make_unique<ScriptedSocialPlugin>(
            [this](std::function<void()> fn) { scheduler_.performInMainThread(std::move(fn)); }, log_);
        plugin_->init();
        plugin_->setListener(&listener_);
    }
    void tick() { scheduler_.update(1.0f / 60); }

    eng::EventLog log_;
    eng::Scheduler scheduler_;
    RecordingListener listener_;
    std::unique_ptr<ScriptedSocialPlugin> plugin_;
};

TEST_F(ScriptedPluginTest, DeliversLoginAndShareOutcomesInOrderAtTheNextTick) {
    EXPECT_FALSE(plugin_->isLoggedIn());
    plugin_->login({"public_profile", "user_friends", "email"});
    plugin_->dialog(share());
    ASSERT_TRUE(plugin_->applyCommand(command(R"({"cmd":"social","share":"fail"})"))["ok"].asBool());
    plugin_->dialog(share());
    ASSERT_TRUE(plugin_->applyCommand(command(R"({"cmd":"social","share":"cancel"})"))["ok"].asBool());
    plugin_->dialog(share());
    EXPECT_TRUE(listener_.calls.empty()) << "results wait for the next tick";
    EXPECT_FALSE(plugin_->isLoggedIn()) << "the log-in is not finished before its result";

    tick();
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"login 1", "shared", "failed", "cancel"}));
    EXPECT_TRUE(plugin_->isLoggedIn());
}

TEST_F(ScriptedPluginTest, ALoginMadeToFailLeavesTheUserLoggedOut) {
    plugin_->applyCommand(command(R"({"cmd":"social","login":"fail"})"));
    plugin_->login({"public_profile"});
    tick();
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"login 0"}));
    EXPECT_FALSE(plugin_->isLoggedIn());

    // Outcomes hold until changed.
    plugin_->login({"public_profile"});
    tick();
    EXPECT_EQ(listener_.calls.back(), "login 0");
}

TEST_F(ScriptedPluginTest, TheCommandSetsTheLoginStateAndReportsIt) {
    const Json reply =
        plugin_->applyCommand(command(R"({"cmd":"social","loggedIn":true,"login":"fail","share":"cancel"})"));
    EXPECT_EQ(reply.dump(), R"({"ok":true,"loggedIn":true,"login":"fail","share":"cancel","logins":0,"shares":0})");
    EXPECT_TRUE(plugin_->isLoggedIn());
}

TEST_F(ScriptedPluginTest, ABadCommandChangesNothing) {
    plugin_->applyCommand(command(R"({"cmd":"social","share":"cancel"})"));
    const char* bad[] = {
        R"({"cmd":"social","loggedIn":"yes"})",
        R"({"cmd":"social","login":"cancel"})",
        R"({"cmd":"social","share":"maybe"})",
        R"({"cmd":"social","share":1})",
        R"({"cmd":"social","loggedIn":true,"login":"nope"})",
    };
    for (const char* text : bad) {
        const Json reply = plugin_->applyCommand(command(text));
        EXPECT_FALSE(reply["ok"].asBool()) << text;
        EXPECT_FALSE(reply["error"].asString().empty()) << text;
    }
    EXPECT_EQ(plugin_->state().dump(), R"({"loggedIn":false,"login":"ok","share":"cancel","logins":0,"shares":0})");
    EXPECT_FALSE(plugin_->applyCommand(Json(3))["ok"].asBool());
}

TEST_F(ScriptedPluginTest, ResultsGoToTheListenerOfTheMomentOrNowhere) {
    RecordingListener second;
    plugin_->dialog(share());
    plugin_->setListener(&second);
    plugin_->dialog(share());
    tick();
    EXPECT_TRUE(listener_.calls.empty());
    EXPECT_EQ(second.calls, (std::vector<std::string>{"shared", "shared"}));

    plugin_->dialog(share());
    plugin_->setListener(nullptr);
    tick();
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST_F(ScriptedPluginTest, AListenerMayAskAgainFromItsCallback) {
    // The share flow: the login result opens the share dialog, whose result comes a tick later.
    listener_.onAny = [&] {
        if (listener_.calls.back() == "login 1") plugin_->dialog(share());
    };
    plugin_->login({"public_profile"});
    tick();
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"login 1"}));
    tick();
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"login 1", "shared"}));
}

TEST_F(ScriptedPluginTest, APluginGoneBeforeTheTickDeliversNothing) {
    plugin_->dialog(share());
    plugin_.reset();
    tick();
    EXPECT_TRUE(listener_.calls.empty());
}

TEST_F(ScriptedPluginTest, RequestsAreRecorded) {
    plugin_->login({"public_profile", "email"});
    plugin_->dialog(share());
    ASSERT_EQ(log_.pending().size(), 2u);
    EXPECT_EQ(log_.pending()[0].dump(), R"({"type":"login","permissions":["public_profile","email"]})");
    EXPECT_EQ(log_.pending()[1].dump(),
              R"({"type":"share","kind":1,"link":"https://example.org/zumbo/","title":"Zumbo Kervo",)"
              R"("text":"SONO EL FRESCO","image":"https://example.org/zumbo/kervo/x-05.png"})");
    EXPECT_EQ(plugin_->state()["logins"].asNumber(), 1);
    EXPECT_EQ(plugin_->state()["shares"].asNumber(), 1);
}

TEST(DesktopPluginTest, LogsInAndSharesToTheLog) {
    eng::EventLog log;
    log.setRecording(true);
    eng::EventLog::shared().setRecording(true);
    eng::EventLog::shared().clear();
    eng::Scheduler scheduler;
    eng::DesktopSocialPlugin plugin([&](std::function<void()> fn) { scheduler.performInMainThread(std::move(fn)); },
                                    log);
    RecordingListener listener;
    plugin.setListener(&listener);
    plugin.login({"public_profile"});
    plugin.dialog(share());
    scheduler.update(1.0f / 60);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"login 1", "shared"}));
    EXPECT_TRUE(plugin.isLoggedIn());
    bool logged = false;
    for (const Json& e : eng::EventLog::shared().pending())
        logged |= e["type"].asString() == "log" && e["text"].asString().find("SONO EL FRESCO") != std::string::npos;
    EXPECT_TRUE(logged) << "the share is written to the log";
    eng::EventLog::shared().clear();
    eng::EventLog::shared().setRecording(false);
}

// The headless host's wiring: the shared plug-in, the "social" command and state key, and
// delivery through the director's scheduler.
class AutomationSocialTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        eng::SocialPlugin::install(nullptr);
        eng::automation::setCommandHandler("social", nullptr);
        eng::automation::removeStateProvider("social");
        EngineTest::TearDown();
    }
};

TEST_F(AutomationSocialTest, TheProtocolCommandDrivesTheSharedPlugin) {
    ScriptedSocialPlugin& plugin = ScriptedSocialPlugin::installForAutomation();
    EXPECT_EQ(&eng::SocialPlugin::shared(), &plugin);
    auto handler = eng::automation::commandHandler("social");
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler(command(R"({"cmd":"social","share":"fail"})"))["ok"].asBool());

    RecordingListener listener;
    eng::SocialPlugin::shared().setListener(&listener);
    eng::SocialPlugin::shared().dialog(share());
    step(1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"failed"}));

    Json state = Json::object();
    eng::automation::fillState(state);
    EXPECT_EQ(state["social"]["share"].asString(), "fail");
    EXPECT_EQ(events("share").size(), 1u);
    eng::SocialPlugin::shared().setListener(nullptr);
}

TEST_F(AutomationSocialTest, WithoutAnInstalledPluginTheDesktopOneAnswers) {
    eng::SocialPlugin::install(nullptr);
    eng::SocialPlugin& plugin = eng::SocialPlugin::shared();
    EXPECT_NE(dynamic_cast<eng::DesktopSocialPlugin*>(&plugin), nullptr);
    RecordingListener listener;
    plugin.setListener(&listener);
    plugin.login({"public_profile"});
    step(1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"login 1"}));
    plugin.setListener(nullptr);
}

} // namespace
