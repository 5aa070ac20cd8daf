// The store of a record that outlives the process: a write replaces the record whole and
// leaves no temporary file, a failed write leaves the old record, and the asset pack of an
// installed game is found beside its program.

#include "assets/AssetPack.h"
#include "platform/SaveStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pralvio-save-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    std::string folder;
};

TEST_F(SaveStoreTest, AWriteReplacesTheRecordWholeAndEraseRemovesIt) {
    eng::FileSaveStore store(folder + "/record.json");
    std::string text, error;
    EXPECT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Missing);
    ASSERT_TRUE(store.write("first, and longer than the second", error)) << error;
    ASSERT_TRUE(store.write("second", error)) << error;
    ASSERT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Read);
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(fs::exists(folder + "/record.json.new"));
    ASSERT_TRUE(store.erase(error));
    EXPECT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Missing);
    EXPECT_TRUE(store.erase(error)) << "erasing nothing is fine";
}

TEST_F(SaveStoreTest, AFailedWriteKeepsTheOldRecordAndSaysWhy) {
    eng::FileSaveStore store(folder + "/record.json");
    std::string text, error;
    ASSERT_TRUE(store.write("kept", error));
    // Root may write into a read-only folder; a temporary name taken by a folder fails for anyone.
    fs::create_directory(folder + "/record.json.new");
    EXPECT_FALSE(store.write("lost", error));
    EXPECT_NE(error.find("record.json.new"), std::string::npos) << error;
    ASSERT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Read);
    EXPECT_EQ(text, "kept");

    eng::FileSaveStore nowhere(folder + "/no/such/folder/record.json");
    EXPECT_FALSE(nowhere.write("x", error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
}

TEST_F(SaveStoreTest, TheMemoryStoreHoldsOneRecord) {
    eng::MemorySaveStore store;
    std::string text, error;
    EXPECT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Missing);
    store.write("a", error);
    EXPECT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Read);
    EXPECT_EQ(text, "a");
    store.erase(error);
    EXPECT_EQ(store.read(text, error), eng::SaveStore::ReadResult::Missing);
}

TEST_F(SaveStoreTest, TheAssetPackIsTheOneGivenThenTheEnvironmentsThenTheBuildsDefault) {
    // The test program has no share/pralvio beside it, so the search goes on past that step.
    fs::create_directory(folder + "/pack");
    std::ofstream(folder + "/pack/aliases.txt") << "# aliases\n";
    EXPECT_TRUE(eng::isAssetPack(folder + "/pack"));
    EXPECT_FALSE(eng::isAssetPack(folder));
    EXPECT_EQ(eng::findAssetPack("/given", "/built"), "/given");
    ::setenv("PRALVIO_ASSETS", (folder + "/pack").c_str(), 1);
    EXPECT_EQ(eng::findAssetPack("", "/built"), folder + "/pack");
    ::unsetenv("PRALVIO_ASSETS");
    EXPECT_EQ(eng::findAssetPack("", "/built"), "/built");
}

}  // namespace
