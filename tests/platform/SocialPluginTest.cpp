// The social plug-ins: results reach the listener on the main thread's next tick, in the
// order they were asked for, with the outcomes the protocol set; requests are recorded.

#include "automation/Automation.h"
#include "director/Scheduler.h"
#include "platform/SocialPlugin.h"
#include "scene/Sprite.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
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
    // Lines stand in arrival order. Only a log-in keeps its flag, as "login 1" or "login 0"; the
    // other callbacks drop their arguments, so a test that compares calls checks which callbacks
    // came and in what order.
    std::vector<std::string> calls;
    // Optional hook that runs inside each callback, which lets a test call back into the plug-in
    // while a result is being delivered.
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
    // The line is appended before the hook runs, so the hook can read the current callback as
    // calls.back().
    void add(std::string s) {
        calls.push_back(std::move(s));
        if (onAny) onAny();
    }
};

// The parse result is dereferenced without a check, so text must be valid JSON. Commands that are
// well-formed but wrong in content can still be built with it.
Json command(const std::string& text) {
    return *Json::parse(text);
}

// The tests below depend on these values: the last part of the image address, x-05.png, gives the
// card name pralvio-x-05.png, and the link is what the share page receives.
ShareInfo share() {
    return {1, "https://example.org/zumbo/", "Zumbo Kervo", "SONO EL FRESCO",
            "https://example.org/zumbo/kervo/x-05.png"};
}

// Scripted plug-in on a scheduler of the test's own.
class ScriptedPluginTest : public ::testing::Test {
protected:
    // Recording is switched on before the plug-in exists, so its first request is already in log_.
    // The poster only queues work on scheduler_, so no result arrives until a test calls tick().
    void SetUp() override {
        log_.setRecording(true);
        plugin_ = std::make_unique<ScriptedSocialPlugin>(
            [this](std::function<void()> fn) { scheduler_.performInMainThread(std::move(fn)); }, log_);
        plugin_->init();
        plugin_->setListener(&listener_);
    }
    void tick() { scheduler_.update(1.0f / 60); }

    // Members are destroyed in reverse order, so plugin_, declared last, goes before the log,
    // scheduler and listener it was given. Keep it last.
    eng::EventLog log_;
    eng::Scheduler scheduler_;
    RecordingListener listener_;
    std::unique_ptr<ScriptedSocialPlugin> plugin_;
};

// The outcome is fixed when the request is made, not when it is delivered. The share setting
// changes between the three dialogs, yet one tick delivers "shared", "failed" and "cancel", each
// with the setting in force when it was asked for.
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
    // No new command was sent since the first failure, so a second "login 0" shows that a scripted
    // outcome is not used up by one request.
    tick();
    EXPECT_EQ(listener_.calls.back(), "login 0");
}

TEST_F(ScriptedPluginTest, TheCommandSetsTheLoginStateAndReportsIt) {
    // A command may set all three fields at once. The reply is the new state with "ok" in front,
    // and both counters stay 0 because setting outcomes is not a request.
    const Json reply =
        plugin_->applyCommand(command(R"({"cmd":"social","loggedIn":true,"login":"fail","share":"cancel"})"));
    EXPECT_EQ(reply.dump(), R"({"ok":true,"loggedIn":true,"login":"fail","share":"cancel","logins":0,"shares":0})");
    EXPECT_TRUE(plugin_->isLoggedIn());
}

TEST_F(ScriptedPluginTest, ABadCommandChangesNothing) {
    plugin_->applyCommand(command(R"({"cmd":"social","share":"cancel"})"));
    // "cancel" is an outcome for a share but not for a log-in. The last entry pairs a valid
    // loggedIn with a bad login, so the whole command has to be checked before any part of it is
    // applied.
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
    // The "cancel" set by the first, valid command is still there, and loggedIn is still false
    // although the last bad command asked for true.
    EXPECT_EQ(plugin_->state().dump(), R"({"loggedIn":false,"login":"ok","share":"cancel","logins":0,"shares":0})");
    // A command that is not an object at all, here the number 3, gets an error reply too.
    EXPECT_FALSE(plugin_->applyCommand(Json(3))["ok"].asBool());
}

TEST_F(ScriptedPluginTest, ResultsGoToTheListenerOfTheMomentOrNowhere) {
    RecordingListener second;
    // This share is asked for while listener_ is set but is delivered to second, because the
    // listener is looked up at delivery and not stored with the request.
    plugin_->dialog(share());
    plugin_->setListener(&second);
    plugin_->dialog(share());
    tick();
    EXPECT_TRUE(listener_.calls.empty());
    EXPECT_EQ(second.calls, (std::vector<std::string>{"shared", "shared"}));

    plugin_->dialog(share());
    plugin_->setListener(nullptr);
    tick();
    // The count stays at 2: with no listener at the tick, the third result is dropped, not kept
    // for a later one.
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST_F(ScriptedPluginTest, AListenerMayAskAgainFromItsCallback) {
    // The share flow: the login result opens the share dialog, whose result comes a tick later.
    listener_.onAny = [&] {
        // Only the log-in line triggers a new request, so the "shared" callback does not start
        // another round. The dialog is asked for during the scheduler's update, and its result
        // must wait for the following update.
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
    // The delivery function is still queued in scheduler_ when the plug-in is destroyed, and
    // tick() then runs it. It must find out that its plug-in is gone without touching it.
    plugin_.reset();
    tick();
    EXPECT_TRUE(listener_.calls.empty());
}

TEST_F(ScriptedPluginTest, RequestsAreRecorded) {
    plugin_->login({"public_profile", "email"});
    plugin_->dialog(share());
    // There has been no tick yet: requests are recorded and counted when they are made, whatever
    // becomes of their results.
    ASSERT_EQ(log_.pending().size(), 2u);
    EXPECT_EQ(log_.pending()[0].dump(), R"({"type":"login","permissions":["public_profile","email"]})");
    EXPECT_EQ(log_.pending()[1].dump(),
              R"({"type":"share","kind":1,"link":"https://example.org/zumbo/","title":"Zumbo Kervo",)"
              R"("text":"SONO EL FRESCO","image":"https://example.org/zumbo/kervo/x-05.png"})");
    EXPECT_EQ(plugin_->state()["logins"].asNumber(), 1);
    EXPECT_EQ(plugin_->state()["shares"].asNumber(), 1);
}

// Tools that make a few bytes the card's picture, write them into folder with the machine's
// writes and remember the pages opened.
eng::DesktopShareTools fakeTools(const std::string& folder, std::vector<std::string>* opened) {
    // Starting from the system's tools leaves writeBytes real, so files are truly written; only
    // the picture, the folder and the browser are replaced. The opened pointer is kept, so the
    // vector must outlive the tools, or be null when the pages don't matter.
    eng::DesktopShareTools t = eng::DesktopShareTools::system();
    t.drawCard = [] { return std::vector<uint8_t>{'c', 'a', 'r', 'd'}; };
    t.cardFolder = [folder] { return folder; };
    t.openUrl = [opened](const std::string& url) {
        if (opened) opened->push_back(url);
        return true;
    };
    return t;
}

// A temporary folder of the test's own, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-cards-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string it is given, so pattern must be
        // writable and is copied to path only afterwards.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        // The folder may already be gone, since one test removes it half-way.
        std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list. Dot files are listed too, which is how a leftover temporary file would show
        // up.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(DesktopPluginTest, LogsInAndSharesToTheLog) {
    eng::EventLog log;
    log.setRecording(true);
    // Two logs are in play: the plug-in is handed its own, while the share's text is looked for in
    // the process-wide one. That one is cleared here and again at the end, so no events pass
    // between tests.
    eng::EventLog::shared().setRecording(true);
    eng::EventLog::shared().clear();
    eng::Scheduler scheduler;
    TempFolder folder;
    eng::DesktopSocialPlugin plugin([&](std::function<void()> fn) { scheduler.performInMainThread(std::move(fn)); },
                                    log, fakeTools(folder.path.string(), nullptr));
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

TEST(DesktopPluginTest, TellsEachOutcomeAsTheSocialCommandThatScriptsIt) {
    eng::EventLog log;
    eng::Scheduler scheduler;
    TempFolder folder;
    eng::DesktopShareTools tools = fakeTools(folder.path.string(), nullptr);
    eng::DesktopSocialPlugin plugin([&](std::function<void()> fn) { scheduler.performInMainThread(std::move(fn)); },
                                    log, tools);
    std::vector<std::string> told;
    // The observer gets each outcome in the form that applyCommand takes from the scripted
    // plug-in, for example {"cmd":"social","share":"fail"}, with just the field that was decided.
    plugin.setOutcomeObserver([&](const Json& c) { told.push_back(c.dump()); });
    RecordingListener listener;
    plugin.setListener(&listener);
    plugin.login({"public_profile"});
    plugin.dialog(share());
    // Two requests and no scheduler update yet: the observer is called within login() and
    // dialog(), while the listener's results are still queued.
    EXPECT_EQ(told.size(), 2u) << "told when decided, before the game hears it";
    EXPECT_TRUE(listener.calls.empty());
    std::filesystem::remove_all(folder.path);  // no folder: the next card cannot be written
    plugin.dialog(share());
    scheduler.update(1.0f / 60);
    EXPECT_EQ(told, (std::vector<std::string>{"{\"cmd\":\"social\",\"login\":\"ok\"}",
                                              "{\"cmd\":\"social\",\"share\":\"ok\"}",
                                              "{\"cmd\":\"social\",\"share\":\"fail\"}"}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"login 1", "shared", "failed"}));
}

// The desktop plug-in with the real frame writer on the test's engine.
class DesktopShareTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the asset root that writePng writes into
        // and the director that the scene needs.
        EngineTest::SetUp();
        writePng("red.png", 64, 64, {220, 30, 30, 255});
        eng::Scene* scene = eng::Scene::create();
        if (eng::Sprite* red = eng::Sprite::create("red.png")) {
            red->setPosition(240, 160);
            // 64 pixels times 20 makes a square of 1280 points a side, placed at the middle of the
            // 480x320 design area. It has to reach well beyond that area because the frame,
            // 1080x1920, is much taller in proportion.
            red->setScale(20);  // covers the whole frame
            scene->addChild(red);
        }
        runScene(scene);
    }
    // Shares with the card folder given; the listener's calls after one frame.
    std::vector<std::string> shareInto(const std::string& folder, const ShareInfo& info = share()) {
        eng::DesktopShareTools tools = eng::DesktopShareTools::system();
        tools.cardFolder = [folder] { return folder; };
        tools.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        eng::DesktopSocialPlugin plugin(eng::SocialPlugin::mainThreadPoster(), eng::EventLog::shared(), tools);
        RecordingListener listener;
        plugin.setListener(&listener);
        plugin.dialog(info);
        step(1);
        return listener.calls;
    }
    std::vector<std::string> opened;
};

TEST_F(DesktopShareTest, AWritableFolderGetsAReadablePngOfTheScreenAndTheShareSucceeds) {
    TempFolder folder;
    EXPECT_EQ(shareInto(folder.path.string()), (std::vector<std::string>{"shared"}));
    ASSERT_EQ(folder.files(), (std::vector<std::string>{"pralvio-x-05.png"}));
    SDL_Surface* card = IMG_Load((folder.path / "pralvio-x-05.png").c_str());
    ASSERT_NE(card, nullptr) << IMG_GetError();
    EXPECT_EQ(card->w, kFrameWidthPx);
    EXPECT_EQ(card->h, kFrameHeightPx);
    Uint8 r = 0, g = 0, b = 0;
    SDL_LockSurface(card);
    // Rows are pitch bytes apart, which can be more than width times bytes per pixel. For a
    // 1080x1920 card this selects row 960, and the next line column 540.
    const Uint8* row = static_cast<const Uint8*>(card->pixels) + ptrdiff_t(card->h / 2) * card->pitch;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + ptrdiff_t(card->w / 2) * card->format->BytesPerPixel),
               card->format, &r, &g, &b);
    SDL_UnlockSurface(card);
    SDL_FreeSurface(card);
    EXPECT_EQ(int(r), 220);
    EXPECT_EQ(int(g), 30);
    EXPECT_EQ(int(b), 30);
    // The campaign page goes to the web share page, as one percent-encoded argument.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(eng::DesktopSocialPlugin::kSharePage) +
                                                "https%3A%2F%2Fexample.org%2Fzumbo%2F"}));

    // A second share keeps the first card.
    EXPECT_EQ(shareInto(folder.path.string()), (std::vector<std::string>{"shared"}));
    // "pralvio-x-05-2.png" comes first because '-' sorts before '.'.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"pralvio-x-05-2.png", "pralvio-x-05.png"}));
}

TEST_F(DesktopShareTest, WithoutAFolderItCanWriteToTheShareFailsAndNothingIsOpened) {
    TempFolder folder;
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {
        {"a folder nobody may write into, root included", "/proc"},
        {"a folder that does not exist", (folder.path / "missing").string()},
        {"no folder at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a page opened in one is not blamed on the next.
        opened.clear();
        EXPECT_EQ(shareInto(c.folder), (std::vector<std::string>{"failed"}));
        EXPECT_TRUE(opened.empty());
    }
    // Subfolders would be listed as well, so this also shows that the "missing" folder was not
    // created to make the share work.
    EXPECT_TRUE(folder.files().empty());
}

TEST_F(DesktopShareTest, AShareWithoutAWebLinkWritesTheCardAndOpensNothing) {
    TempFolder folder;
    // Only web links go to the browser. A file: or javascript: link is treated like an empty one:
    // the card alone makes the share succeed.
    for (const char* link : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(link);
        ShareInfo info = share();
        info.link = link;
        EXPECT_EQ(shareInto(folder.path.string(), info), (std::vector<std::string>{"shared"}));
    }
    EXPECT_TRUE(opened.empty());
    // The three shares use the same image name, so each must have taken a name of its own.
    EXPECT_EQ(folder.files().size(), 3u);
}

TEST(DesktopPluginTest, TheCardNameKeepsOnlyPlainCharactersOfTheImageName) {
    // The name comes from the last part of the address, less its .png ending. In the third case
    // the spaces, ';', '$', brackets, '~' and quote drop out, which leaves "abrm-rf". The dot of
    // ".bashrc" goes too, and an empty remainder becomes "card".
    const struct {
        const char* image;
        const char* card;
    } cases[] = {
        {"https://example.org/zumbo/kervo/zumbo-fb-super-idra-02.png", "pralvio-zumbo-fb-super-idra-02.png"},
        {"https://example.org/zumbo/kervo/../../.bashrc", "pralvio-bashrc.png"},
        {"https://example.org/a b;$(rm -rf ~)'.png", "pralvio-abrm-rf.png"},
        {"https://example.org/zumbo/kervo/", "pralvio-card.png"},
        {"", "pralvio-card.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::DesktopSocialPlugin::cardFileName(c.image), c.card) << c.image;
}

// The desktop plug-in with fake tools and a scheduler of the test's own: one share's calls.
struct DesktopShareRun {
    eng::EventLog log;
    eng::Scheduler scheduler;
    RecordingListener listener;
    std::vector<std::string> opened;
    // Declared last so that it is destroyed first, while the log, scheduler and listener it refers
    // to still exist. Its poster captures this, so the object must stay where it was built.
    std::unique_ptr<eng::DesktopSocialPlugin> plugin;

    explicit DesktopShareRun(eng::DesktopShareTools tools) {
        plugin = std::make_unique<eng::DesktopSocialPlugin>(
            [this](std::function<void()> fn) { scheduler.performInMainThread(std::move(fn)); }, log, std::move(tools));
        plugin->setListener(&listener);
    }
    // Earlier calls are cleared, so the result covers this share alone. The default argument needs
    // the leading "::" because inside the struct plain share names this method.
    std::vector<std::string> share(const ShareInfo& info = ::share()) {
        listener.calls.clear();
        plugin->dialog(info);
        scheduler.update(1.0f / 60);
        return listener.calls;
    }
};

// A file that cannot be opened reads as empty text, so a comparison with the expected content
// fails instead of throwing.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopCardFileTest, AFullDiskFailsTheShareAndLeavesNoCardNorItsTemporaryFile) {
    TempFolder folder;
    eng::DesktopShareTools tools = fakeTools(folder.path.string(), nullptr);
    // The disk fills half-way through: the first part is written, the rest refused.
    tools.writeBytes = [](int fd, const std::vector<uint8_t>& bytes) {
        // The fake card is the four bytes "card", so two reach the disk before the refusal.
        const ssize_t half = ssize_t(bytes.size() / 2);
        if (::write(fd, bytes.data(), size_t(half)) != half) return false;
        // Set after the successful write, just before returning, because the failure text checked
        // below is the system's message for this error.
        errno = ENOSPC;
        return false;
    };
    DesktopShareRun run(tools);
    run.plugin->dialog(share());
    run.scheduler.update(1.0f / 60);
    EXPECT_EQ(run.listener.calls, (std::vector<std::string>{"failed"}));
    EXPECT_TRUE(folder.files().empty()) << "neither a truncated card nor the temporary file stays";
    EXPECT_TRUE(run.plugin->lastShare().card.empty());
    EXPECT_NE(run.plugin->lastShare().failure.find("No space left"), std::string::npos)
        << run.plugin->lastShare().failure;
}

TEST(DesktopCardFileTest, WhileTheCardIsWrittenItsNameDoesNotExistYetSoAKillLeavesNoHalfCard) {
    TempFolder folder;
    eng::DesktopShareTools tools = fakeTools(folder.path.string(), nullptr);
    std::vector<std::string> seenDuringTheWrite;
    tools.writeBytes = [&](int fd, const std::vector<uint8_t>& bytes) {
        // The folder is listed from inside the write, when the temporary file is already open. The
        // single entry must be that dot file; the card's own name may appear only once the content
        // is complete.
        seenDuringTheWrite = folder.files();
        return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    };
    DesktopShareRun run(tools);
    EXPECT_EQ(run.share(), (std::vector<std::string>{"shared"}));
    ASSERT_EQ(seenDuringTheWrite.size(), 1u);
    EXPECT_TRUE(seenDuringTheWrite[0].starts_with(".pralvio-card-")) << seenDuringTheWrite[0];
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"pralvio-x-05.png"}));
    EXPECT_EQ(fileText(folder.path / "pralvio-x-05.png"), "card");
}

TEST(DesktopCardFileTest, ALinkAtTheCardsNameIsNeverFollowedNorReplaced) {
    TempFolder folder;
    namespace fs = std::filesystem;
    // A dangling link, then a link to a file of someone else's, at the names the cards would take.
    const fs::path victim = folder.path / "victim.txt";
    // The unnamed stream closes at the end of the statement, so "mine" is in the file before a
    // link points to it.
    std::ofstream(victim) << "mine";
    // For a dangling link, exists() follows the link and answers false, so a plain existence check
    // would take this name as free, and opening it for writing could create nowhere.png.
    fs::create_symlink(folder.path / "nowhere.png", folder.path / "pralvio-x-05.png");
    fs::create_symlink(victim, folder.path / "pralvio-x-05-2.png");
    DesktopShareRun run(fakeTools(folder.path.string(), nullptr));
    EXPECT_EQ(run.share(), (std::vector<std::string>{"shared"}));
    // Both links count as taken names, so the search moves on past the plain name and "-2" to
    // "-3".
    EXPECT_EQ(run.plugin->lastShare().card, (folder.path / "pralvio-x-05-3.png").string());
    EXPECT_FALSE(fs::exists(folder.path / "nowhere.png")) << "the dangling link's target was created";
    EXPECT_TRUE(fs::is_symlink(folder.path / "pralvio-x-05.png"));
    EXPECT_TRUE(fs::is_symlink(folder.path / "pralvio-x-05-2.png"));
    EXPECT_EQ(fileText(victim), "mine");
    EXPECT_EQ(fileText(folder.path / "pralvio-x-05-3.png"), "card");
}

TEST(DesktopCardFileTest, ABrowserThatCannotStartFailsTheShareAndTheCardStays) {
    TempFolder folder;
    eng::DesktopShareTools tools = fakeTools(folder.path.string(), nullptr);
    tools.openUrl = [](const std::string&) { return false; };
    DesktopShareRun run(tools);
    EXPECT_EQ(run.share(), (std::vector<std::string>{"failed"}));
    // The card is written before the browser is started, and a failed start does not remove it.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"pralvio-x-05.png"}));
    EXPECT_FALSE(run.plugin->lastShare().pageOpened);
    EXPECT_FALSE(run.plugin->lastShare().failure.empty());
    // Without a link nothing is started and the card alone is the share.
    ShareInfo info = share();
    info.link.clear();
    // openUrl still returns false in this run, so success shows that it is not consulted when the
    // link is empty.
    EXPECT_EQ(run.share(info), (std::vector<std::string>{"shared"}));
}

TEST(DesktopCardFileTest, AnAddressLongerThanOneArgumentMayBeDoesNotStartTheBrowser) {
    // Linux takes at most 128 KiB in one argument: the start fails and is reported.
    const std::string page = std::string(eng::DesktopSocialPlugin::kSharePage) + std::string(200000, 'a');
    EXPECT_FALSE(eng::DesktopShareTools::system().openUrl(page));
}

// The headless host's wiring: the shared plug-in, the "social" command and state key, and
// delivery through the director's scheduler.
class AutomationSocialTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // The plug-in, command handler and state provider are installed process-wide and would
        // outlast the test. They are removed before the base class destroys the director.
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
    // Delivery goes through the director's scheduler here, so a whole engine frame takes the place
    // of the tick used above.
    step(1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"failed"}));

    Json state = Json::object();
    eng::automation::fillState(state);
    EXPECT_EQ(state["social"]["share"].asString(), "fail");
    // events() reads the process-wide log, so the plug-in installed for automation must record its
    // requests there.
    EXPECT_EQ(events("share").size(), 1u);
    // The listener is a local variable and the shared plug-in outlives it, so it must be detached
    // before the test returns.
    eng::SocialPlugin::shared().setListener(nullptr);
}

TEST_F(AutomationSocialTest, WithoutAnInstalledPluginTheDesktopOneAnswers) {
    // With nothing installed, shared() falls back to the desktop plug-in. Only a log-in is tried
    // on it, because its tools are the real ones and a share would write a card and open a page.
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

}  // namespace
