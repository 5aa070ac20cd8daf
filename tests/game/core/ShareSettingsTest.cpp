// The share addresses: the build's defaults, a settings file that changes them, and values that
// are refused (anything but a plain http(s) address) with a warning, keeping what was there.

#include "base/EventLog.h"
#include "core/GameManager.h"
#include "core/ShareSettings.h"
#include "support/GameHost.h"
#include "wiring/AppDelegate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A settings file with the given text, removed at the end.
class SettingsFile {
public:
    // mkdtemp replaces the trailing XXXXXX inside the string itself, so the buffer must be
    // writable and folder_ can be taken only after the call. Each object gets a folder of its own,
    // which lets one test hold several files that share the name settings.json. The text goes out
    // by its length, so a NUL inside it is written like any other byte, and the temporary stream
    // closes at the end of the statement, before a test can load the file.
    explicit SettingsFile(const std::string& text) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-settings-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::ofstream(path()) << text;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. Whatever a
    // test has put in the folder, such as a fifo at the same path, goes with it.
    ~SettingsFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path() const { return (folder_ / "settings.json").string(); }

private:
    std::filesystem::path folder_;
};

// Adds one for each pending warning whose text contains the fragment. Tests usually pass the
// file's path, which differs from one SettingsFile to the next, so the count belongs to one load.
// It reads the log without clearing it, which is left to the caller.
int warningsAbout(const std::string& fragment) {
    int n = 0;
    for (const eng::Json& e : eng::EventLog::shared().pending())
        n += e["type"].asString() == "log" && e["level"].asString() == "warning" &&
             e["text"].asString().find(fragment) != std::string::npos;
    return n;
}

class ShareSettingsTest : public ::testing::Test {
protected:
    // The event log is shared by the whole process, so it is emptied before each test, or warnings
    // from earlier code would be counted.
    void SetUp() override {
        eng::EventLog::shared().setRecording(true);
        eng::EventLog::shared().clear();
    }
    void TearDown() override {
        eng::EventLog::shared().clear();
        eng::EventLog::shared().setRecording(false);
    }
};

TEST_F(ShareSettingsTest, TheDefaultsAreTheBuildsWebAddressesOnTheCampaignsPaths) {
    const ShareSettings s;
    EXPECT_EQ(s.getCampaignLink(), ShareSettings::defaultCampaignLink());
    EXPECT_EQ(s.getCampaignImageBase(), ShareSettings::defaultCampaignImageBase());
    EXPECT_TRUE(ShareSettings::isPlainWebAddress(s.getCampaignLink()));
    EXPECT_TRUE(ShareSettings::isPlainWebAddress(s.getCampaignImageBase()));
    // Both defaults end in a slash; for the image base that is also a condition of being accepted,
    // as the refused cases further down show.
    EXPECT_TRUE(s.getCampaignLink().ends_with("/zumbo/"));
    EXPECT_TRUE(s.getCampaignImageBase().ends_with("/zumbo/kervo/"));
}

TEST_F(ShareSettingsTest, ASettingsFileChangesEitherAddress) {
    SettingsFile file(
        R"({"campaignLink":"https://campagna.test/zumbo/","campaignImageBase":"https://img.test/zumbo/kervo/"})");
    ShareSettings s;
    EXPECT_TRUE(s.loadFile(file.path()));
    EXPECT_EQ(s.getCampaignLink(), "https://campagna.test/zumbo/");
    EXPECT_EQ(s.getCampaignImageBase(), "https://img.test/zumbo/kervo/");

    // Loaded into the same object as the first file, so the image address expected below is the
    // one that file set and not the default. A key that is present with an empty string is a value
    // and is taken; a key that is absent changes nothing.
    SettingsFile onlyLink(R"({"campaignLink":""})");
    EXPECT_TRUE(s.loadFile(onlyLink.path()));
    EXPECT_EQ(s.getCampaignLink(), "") << "an empty link: shares carry no link";
    EXPECT_EQ(s.getCampaignImageBase(), "https://img.test/zumbo/kervo/") << "a key left out keeps its value";
    // Both file paths contain "settings", so a warning naming either of them would be counted.
    EXPECT_EQ(warningsAbout("settings"), 0);
}

TEST_F(ShareSettingsTest, AnythingButAPlainWebAddressIsRefusedWithOneWarningAndChangesNothing) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a file path", R"({"campaignLink":"file:///etc/passwd"})"},
        {"a shell command", R"({"campaignLink":"https://x.test/$(reboot)'; rm -rf ~ '"})"},
        {"a space", R"({"campaignImageBase":"https://x.test/zumbo/ kervo/"})"},
        {"a line break", R"({"campaignLink":"https://x.test/zumbo/\nX-Header: 1"})"},
        {"no host", R"({"campaignImageBase":"https:///zumbo/kervo/"})"},
        {"a base without its last slash", R"({"campaignImageBase":"https://x.test/zumbo/kervo"})"},
        {"a number", R"({"campaignLink":7})"},
        // Percent-encoded into the web share page it must still be one argument of xdg-open.
        {"a link too long", nullptr},
    };
    const std::string longLink =
        R"({"campaignLink":"https://x.test/zumbo/)" + std::string(ShareSettings::kMaxAddressChars, 'a') + R"("})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::EventLog::shared().clear();
        SettingsFile file(c.text ? std::string(c.text) : longLink);
        // A fresh object for each case starts from the defaults, so an address accepted by mistake
        // would show as a difference from them.
        ShareSettings s;
        s.loadFile(file.path());
        EXPECT_EQ(s.getCampaignLink(), ShareSettings::defaultCampaignLink());
        EXPECT_EQ(s.getCampaignImageBase(), ShareSettings::defaultCampaignImageBase());
        EXPECT_EQ(warningsAbout(file.path()), 1);
    }
}

TEST_F(ShareSettingsTest, AMissingOrBrokenFileKeepsTheDefaultsWithOneWarningNamingIt) {
    // The closing brace is missing. The address itself is acceptable, so keeping the default shows
    // that nothing is taken from a file that does not parse as a whole.
    SettingsFile broken("{\"campaignLink\": \"https://x.test/zumbo/\"");
    SettingsFile notAnObject("[\"https://x.test/zumbo/\"]");
    // Bytes after a NUL are part of the file: it is not the object before them.
    SettingsFile nul(std::string(R"({"campaignLink":"https://x.test/zumbo/"})") + '\0' + "garbage");
    // The list holds copies of the paths, while the files stay on disk because their owners live
    // until the end of the test.
    for (const std::string& path :
         {broken.path(), notAnObject.path(), nul.path(), std::string("/nonexistent/settings.json")}) {
        SCOPED_TRACE(path);
        eng::EventLog::shared().clear();
        ShareSettings s;
        EXPECT_FALSE(s.loadFile(path));
        EXPECT_EQ(s.getCampaignLink(), ShareSettings::defaultCampaignLink());
        EXPECT_EQ(warningsAbout(path), 1);
    }
}

// Read as the game starts: what sits at the name must never hold the start-up or fill memory.
TEST_F(ShareSettingsTest, AFifoADeviceOrAHugeFileIsRefusedUnreadWithOneWarning) {
    // SettingsFile serves here for its folder and its cleanup. mkfifo fails on a name that exists,
    // so the empty file is removed first. Opening a fifo for reading normally blocks until a
    // writer comes, and none does here: a loader that simply opened it would hang this test.
    SettingsFile fifo("");
    std::filesystem::remove(fifo.path());
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    SettingsFile huge("");
    std::filesystem::resize_file(huge.path(), size_t(1) << 30);  // sparse: nothing is written
    // /dev/zero has no end and the huge file claims 1 GiB, so reading either to its end would run
    // on or fill memory.
    for (const std::string& path : {fifo.path(), std::string("/dev/zero"), huge.path()}) {
        SCOPED_TRACE(path);
        eng::EventLog::shared().clear();
        ShareSettings s;
        EXPECT_FALSE(s.loadFile(path));
        EXPECT_EQ(s.getCampaignLink(), ShareSettings::defaultCampaignLink());
        EXPECT_EQ(warningsAbout(path), 1);
    }
}

TEST_F(ShareSettingsTest, TheGameReadsTheFileItsHostNamesBeforeTheFirstScreen) {
    SettingsFile file(R"({"campaignLink":"https://campagna.test/zumbo/"})");
    // GameManager is one instance for the whole process; the reset drops settings that an earlier
    // test may have left in it.
    GameManager::getInstance()->resetForTests();
    host::HeadlessOptions options;
    options.assetRoot = PRALVIO_ASSET_DIR;
    auto app = std::make_unique<AppDelegate>();
    // The path must be set before the host is built, because the delegate is moved into the host
    // and app is null afterwards.
    app->setSettingsFile(file.path());
    {
        // The inner scope destroys the host before the manager is reset below, so the reset does
        // not happen under a running game.
        host::HeadlessHost host(options, std::move(app));
        ASSERT_TRUE(host.start());
        EXPECT_EQ(GameManager::getInstance()->getShareSettings().getCampaignLink(), "https://campagna.test/zumbo/");
    }
    // Puts the defaults back, so the file's address does not reach later tests; the next line
    // checks that it did.
    GameManager::getInstance()->resetForTests();
    EXPECT_EQ(GameManager::getInstance()->getShareSettings().getCampaignLink(), ShareSettings::defaultCampaignLink());
}

}  // namespace
