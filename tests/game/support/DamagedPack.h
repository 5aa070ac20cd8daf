#pragma once
// DamagedPack: the generated asset pack seen through links in a temporary folder, with one
// of its files deleted, cut to half its length or replaced by random bytes of its length, or
// with several files deleted, for tests of what a player meets when an install is broken.
//
//   DamagedPack pack("bgtutorial.png", DamagedPack::Damage::Deleted);
//   DamagedPack without({"score/bgscore.jpg", "score/01/05.png"});
//   GameHost game(1, 1080, 1920, pack.root);

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class DamagedPack {
public:
    enum class Damage { Deleted, Halved, Random };

    /// Every file of the pack, relative to its root, in a stable order.
    static std::vector<std::string> files() {
        namespace fs = std::filesystem;
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(PRALVIO_ASSET_DIR); it != fs::recursive_directory_iterator();
             ++it)
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), PRALVIO_ASSET_DIR).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static const char* name(Damage d) {
        return d == Damage::Deleted ? "deleted" : d == Damage::Halved ? "halved" : "random";
    }

    /// The pack with damaged damaged as damage says (random bytes drawn from seed).
    DamagedPack(const std::string& damaged, Damage damage, uint32_t seed = 1) {
        namespace fs = std::filesystem;
        linkAllBut({damaged});
        if (damage == Damage::Deleted) return;
        std::ifstream in(fs::path(PRALVIO_ASSET_DIR) / damaged, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (damage == Damage::Halved) {
            bytes.resize(bytes.size() / 2);
        } else {
            std::mt19937 random(seed);
            for (char& b : bytes) b = char(random() & 0xFF);
        }
        std::ofstream out(fs::path(root) / damaged, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    /// The pack without the files of deleted (paths relative to its root).
    explicit DamagedPack(const std::set<std::string>& deleted) { linkAllBut(deleted); }

    ~DamagedPack() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    DamagedPack(const DamagedPack&) = delete;
    DamagedPack& operator=(const DamagedPack&) = delete;

    std::string root;

private:
    // Links every file of the pack but those of left into a new temporary folder, root.
    void linkAllBut(const std::set<std::string>& left) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "pralvio-damaged-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        for (auto it = fs::recursive_directory_iterator(PRALVIO_ASSET_DIR); it != fs::recursive_directory_iterator();
             ++it) {
            const fs::path rel = fs::relative(it->path(), PRALVIO_ASSET_DIR);
            if (it->is_directory())
                fs::create_directories(fs::path(root) / rel);
            else if (!left.contains(rel.generic_string()))
                fs::create_symlink(it->path(), fs::path(root) / rel);
        }
    }
};

}  // namespace testsupport
