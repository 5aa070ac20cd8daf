/*
 * Exercises the manifest reader on small XML fixtures and on documents written inline. Tests that
 * need existing content start from loadSmall(), which gives each caller its own manifest, so a
 * test may load more into it without disturbing the others. Two tables drive the parameterized
 * suites: one asks whether a rectangle lies within a declared region or grid cell, the other feeds
 * in broken manifests and checks that the earlier content survives. The remaining tests cover
 * field values, merging, aliases and a missing file.
 */
#include "AssetManifest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using pralvio::tools::AssetKind;
using pralvio::tools::AssetManifest;

namespace {

const std::string kFixtures = PRALVIO_ASSET_FIXTURES;

// Uses EXPECT because ASSERT returns without a value and so works only in void functions. After a
// failed load the manifest is still returned, and the caller's own checks run on it.
AssetManifest loadSmall() {
    AssetManifest manifest;
    std::string error;
    EXPECT_TRUE(manifest.load(kFixtures + "/small.xml", &error)) << error;
    return manifest;
}

// One rectangle query and its answer. Rows are filled by position, so the field order matters.
// Edges are inclusive by sum: x 300 with width 100 ends at 400, just where "button" ends (100 +
// 300), while x 301 ends at 401 and is out. In the huge row, 100 + 2147483647 does not fit an int,
// so a plain sum would overflow.
struct RegionCase {
    const char* label;
    const char* path;
    int x, y, w, h;
    bool expected;
};

// Region "button" is (100, 200, 300, 150); grid "walk" has cells (0|228|456, 420) and (0, 840), 228 x 420.
const RegionCase kRegionCases[] = {
    {"exact region", "sheet.png", 100, 200, 300, 150, true},
    {"inside region", "sheet.png", 150, 250, 100, 50, true},
    {"touching the right and bottom edges", "sheet.png", 300, 250, 100, 100, true},
    {"one pixel past the right edge", "sheet.png", 301, 250, 100, 100, false},
    {"one pixel past the bottom edge", "sheet.png", 150, 201, 300, 150, false},
    {"one pixel left of the region", "sheet.png", 99, 200, 300, 150, false},
    {"one pixel above the region", "sheet.png", 100, 199, 300, 150, false},
    {"zero-size request at the corner", "sheet.png", 400, 350, 0, 0, true},
    {"empty-height bar inside", "sheet.png", 100, 200, 45, 0, true},
    {"negative width", "sheet.png", 150, 250, -10, 50, false},
    {"overlaps two regions, inside neither", "sheet.png", 50, 50, 100, 200, false},
    {"tile at the origin", "sheet.png", 0, 0, 64, 64, true},
    {"first grid cell", "sheet.png", 0, 420, 228, 420, true},
    {"third grid cell", "sheet.png", 456, 420, 228, 420, true},
    {"fourth cell wraps to the second row", "sheet.png", 0, 840, 228, 420, true},
    {"fifth cell does not exist", "sheet.png", 228, 840, 228, 420, false},
    {"fourth column does not exist", "sheet.png", 684, 420, 228, 420, false},
    {"straddles two grid cells", "sheet.png", 100, 420, 228, 420, false},
    {"part of a grid cell", "sheet.png", 238, 430, 100, 100, true},
    {"cell height off by one", "sheet.png", 0, 420, 228, 421, false},
    {"above the grid", "sheet.png", 0, 0, 228, 420, false},
    {"unknown file", "missing.png", 0, 0, 1, 1, false},
    {"file without regions", "sounds/kick.3gp", 0, 0, 1, 1, false},
    {"huge request cannot wrap around", "sheet.png", 100, 200, 2147483647, 2147483647, false},
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RegionCase& c) {
    return out << c.label;
}

// Empty on purpose: it gives TEST_P its parameter type, and its name ties the test to the
// instantiation below.
class ContainsRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(ContainsRegion, AnswersAsExpected) {
    // Loaded on the first case and reused by the later ones in the process; being const, it cannot
    // carry changes from one case to the next.
    static const AssetManifest manifest = loadSmall();
    const RegionCase& c = GetParam();
    EXPECT_EQ(manifest.containsRegion(c.path, c.x, c.y, c.w, c.h), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ContainsRegion, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // labels with their spaces cannot serve. The first row becomes
                             // "case0".
                             return "case" + std::to_string(row.index);
                         });

TEST(AssetManifest, ReadsFilesWithTheirKindsPacksAndSizes) {
    AssetManifest manifest = loadSmall();
    ASSERT_EQ(manifest.files().size(), 3u);
    const auto* sheet = manifest.find("sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind, AssetKind::Image);
    EXPECT_EQ(sheet->pack, "sheet.png");
    EXPECT_EQ(sheet->width, 1000);
    EXPECT_EQ(sheet->height, 900);
    EXPECT_EQ(sheet->regions.size(), 2u);
    ASSERT_NE(sheet->grid("walk"), nullptr);
    // Cells count from zero along the rows. With three columns, cell 3 is the first of the second
    // row: 420 + 420 = 840.
    EXPECT_EQ(sheet->grid("walk")->cell(3).y, 840);
    const auto* font = manifest.find("fonts/round.otf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, AssetKind::Font);
    EXPECT_EQ(font->source, "/usr/share/fonts/x.ttf");
    EXPECT_EQ(font->debian, "fonts-x");
    // Lookup needs the whole path, extension included.
    EXPECT_EQ(manifest.find("sheet"), nullptr);
}

TEST(AssetManifest, MergesManifestsAndListsSortedAliases) {
    AssetManifest manifest = loadSmall();
    std::string error;
    ASSERT_TRUE(manifest.load(kFixtures + "/second.xml", &error)) << error;
    const auto* bg = manifest.find("bg.jpg");
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->isJpeg()) << "the pack name decides the format";
    // Only files packed under another name are listed, ordered by requested path; sheet.png keeps
    // its name and so is missing here.
    auto aliases = manifest.aliases();
    ASSERT_EQ(aliases.size(), 3u);
    EXPECT_EQ(aliases[0], (std::pair<std::string, std::string>{"bg.jpg", "bg.png"}));
    EXPECT_EQ(aliases[1], (std::pair<std::string, std::string>{"fonts/round.otf", "fonts/round.ttf"}));
    EXPECT_EQ(aliases[2], (std::pair<std::string, std::string>{"sounds/kick.3gp", "sounds/kick.wav"}));
}

struct BadCase {
    const char* label;
    const char* xml;
};

// The last row is valid by itself and fails only because loadSmall() already holds sheet.png. In
// the row before it the first file is good, which shows that nothing from a partly read manifest
// is kept.
const BadCase kBadCases[] = {
    {"not XML", "<manifest><file"},
    {"wrong root", "<files/>"},
    {"file without path", R"(<manifest><file kind="sound"/></manifest>)"},
    {"unknown kind", R"(<manifest><file path="a" kind="movie"/></manifest>)"},
    {"image without size", R"(<manifest><file path="a.png" kind="image"/></manifest>)"},
    {"non-numeric region",
     R"(<manifest><file path="a.png" kind="image" width="4" height="4"><region name="r" x="1" y="z" w="1" h="1"/></file></manifest>)"},
    {"grid without cells",
     R"(<manifest><file path="a.png" kind="image" width="4" height="4"><grid name="g" x="0" y="0" cellW="2" cellH="2" cols="0" count="1"/></file></manifest>)"},
    {"path repeated", R"(<manifest><file path="a" kind="sound"/><file path="a" kind="sound"/></manifest>)"},
    {"path already loaded", R"(<manifest><file path="sheet.png" kind="sound"/></manifest>)"},
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
    return out << c.label;
}

class RejectsBadManifest : public ::testing::TestWithParam<BadCase> {};

TEST_P(RejectsBadManifest, AndKeepsWhatWasLoaded) {
    AssetManifest manifest = loadSmall();
    std::string error;
    EXPECT_FALSE(manifest.loadFromString(GetParam().xml, "inline", &error)) << GetParam().label;
    EXPECT_FALSE(error.empty());
    // Three is the count loadSmall() starts with, so a partial merge would show up here.
    EXPECT_EQ(manifest.files().size(), 3u) << "a rejected manifest adds nothing";
    EXPECT_NE(manifest.find("sheet.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectsBadManifest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& row) {
                             return "case" + std::to_string(row.index);
                         });

TEST(AssetManifest, MissingFileIsAnError) {
    AssetManifest manifest;
    std::string error;
    EXPECT_FALSE(manifest.load(kFixtures + "/does-not-exist.xml", &error));
    // The message has to name the file, or the reader could not tell which manifest was missing.
    EXPECT_NE(error.find("does-not-exist.xml"), std::string::npos);
}

}  // namespace
