/*
 * Compares the asset folder on disk with the manifests that describe it. The manifests are read
 * once through pack() and shared read-only; the tests walk their entries, find each file under
 * kPack by its pack name, and look at its first bytes, its text or its decoded pixels.
 * ManifestsLoad is the test that reports a load error, so look at it first when several fail.
 * Lower bounds on the counts keep the loops from passing because they had nothing to visit.
 */
#include "AssetManifest.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

using pralvio::tools::AssetKind;
using pralvio::tools::AssetManifest;
using pralvio::tools::ManifestFile;
using pralvio::tools::PixelRect;

namespace fs = std::filesystem;

namespace {

const fs::path kPack = PRALVIO_ASSET_DIR;

// Both manifests, loaded once; the sound manifest is optional while its generator is absent.
struct Pack {
    AssetManifest manifest;
    // True only when the second manifest exists and loaded; the tests that depend on it skip
    // otherwise.
    bool hasPackManifest = false;
    std::string error;

    Pack() {
        // Leaves early so that the error of the first manifest is not followed by a second load.
        if (!manifest.load(PRALVIO_ART_MANIFEST, &error)) return;
        if (fs::exists(PRALVIO_PACK_MANIFEST)) {
            // If this load fails, the dependent tests skip, but error is set and ManifestsLoad
            // fails, so the problem still shows.
            hasPackManifest = manifest.load(PRALVIO_PACK_MANIFEST, &error);
        }
    }
};

// Built on the first call, so both manifests are parsed once per process however many tests ask.
const Pack& pack() {
    static const Pack instance;
    return instance;
}

// Splits each line at the first " = ": in "bg.jpg = bg.png" it is found at 6, so the path is the
// first 6 characters and the pack name starts at 9. Lines without it are passed over, a repeated
// path keeps its last value, and a missing file gives an empty map.
std::map<std::string, std::string> readAliases() {
    std::map<std::string, std::string> aliases;
    std::ifstream in(kPack / "aliases.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::size_t eq = line.find(" = ");
        if (eq != std::string::npos) aliases[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return aliases;
}

std::string magic(const fs::path& file, std::size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    // Cut to what was really read, so a short or missing file gives a short or empty string
    // instead of zero padding.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// Decoded image as 32-bit ARGB, freed on scope exit.
struct Decoded {
    // Null when loading or converting fails. Check it before calling the pixel methods, which
    // dereference it.
    SDL_Surface* surface = nullptr;
    explicit Decoded(const fs::path& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (raw) {
            // One fixed format puts alpha in the top byte whatever the file held. Images without
            // alpha, such as JPEGs, come out opaque, so all their pixels count as drawn.
            surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Decoded() {
        if (surface) SDL_FreeSurface(surface);
    }
    // Whether the outermost ring of pixels of `r` is fully transparent.
    bool clearBorder(const PixelRect& r) const {
        // Tests four strips one pixel thick. For a 228 x 420 cell at (0, 420) these are rows 420
        // and 839 and columns 0 and 227.
        return !anyDrawnPixel({r.x, r.y, r.w, 1}) && !anyDrawnPixel({r.x, r.y + r.h - 1, r.w, 1}) &&
               !anyDrawnPixel({r.x, r.y, 1, r.h}) && !anyDrawnPixel({r.x + r.w - 1, r.y, 1, r.h});
    }
    // Does no bounds check: the rectangle must lie within the surface. Drawn means any alpha above
    // zero, however faint.
    bool anyDrawnPixel(const PixelRect& r) const {
        const auto* base = static_cast<const std::uint8_t*>(surface->pixels);
        for (int y = r.y; y < r.y + r.h; ++y) {
            // pitch is the row length in bytes and may include padding, so rows are stepped in
            // bytes before the cast to pixels.
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * surface->pitch);
            for (int x = r.x; x < r.x + r.w; ++x)
                if ((row[x] >> 24) != 0) return true;
        }
        return false;
    }
};

// The size test also turns down empty rectangles, in which nothing could be drawn.
bool inside(const ManifestFile& file, const PixelRect& r) {
    return PixelRect{0, 0, file.width, file.height}.contains(r) && r.w > 0 && r.h > 0;
}

TEST(AssetPack, ManifestsLoad) {
    ASSERT_TRUE(pack().error.empty()) << pack().error;
    EXPECT_GT(pack().manifest.files().size(), 90u);
}

TEST(AssetPack, AliasTableListsExactlyTheRenamedFiles) {
    std::map<std::string, std::string> expected;
    for (const auto& [path, packed] : pack().manifest.aliases()) expected[path] = packed;
    // Comparing whole maps fails on a missing, an extra and a wrongly targeted alias alike.
    EXPECT_EQ(readAliases(), expected);
}

TEST(AssetPack, EveryImageRegionAndCellLiesInsideItsImage) {
    for (const ManifestFile& file : pack().manifest.files()) {
        if (file.kind != AssetKind::Image) continue;
        for (const auto& region : file.regions)
            EXPECT_TRUE(inside(file, region.rect)) << file.path << " region " << region.name;
        for (const auto& grid : file.grids)
            for (int i = 0; i < grid.count; ++i)
                EXPECT_TRUE(inside(file, grid.cell(i))) << file.path << " grid " << grid.name << " cell " << i;
    }
}

TEST(AssetPack, EveryImageExistsDecodesAtItsSizeAndIsDrawnInEveryRegion) {
    std::set<std::string> packNames;
    int images = 0;
    for (const ManifestFile& file : pack().manifest.files()) {
        if (file.kind != AssetKind::Image) continue;
        SCOPED_TRACE(file.path);
        ++images;
        // insert() reports false for a name already seen, so two manifest entries cannot quietly
        // share one picture.
        EXPECT_TRUE(packNames.insert(file.pack).second) << "two requests share the pack file " << file.pack;
        const fs::path onDisk = kPack / file.pack;
        // ASSERT ends the whole test at the first missing file, while the EXPECT checks let the
        // loop go on to the next image.
        ASSERT_TRUE(fs::exists(onDisk)) << onDisk;
        const std::string head = magic(onDisk, 4);
        if (file.isJpeg()) {
            EXPECT_EQ(head.substr(0, 2), std::string("\xff\xd8")) << "not a JPEG";
        } else {
            // P is not a hex digit, so the escape stops after 89 and the literal is the four bytes
            // that open a PNG.
            EXPECT_EQ(head, std::string("\x89PNG")) << "not a PNG";
        }
        Decoded image(onDisk);
        ASSERT_NE(image.surface, nullptr) << IMG_GetError();
        EXPECT_EQ(image.surface->w, file.width);
        EXPECT_EQ(image.surface->h, file.height);
        // The rectangles are checked against the manifest's size; on a smaller surface they could
        // reach past its pixels.
        if (image.surface->w != file.width || image.surface->h != file.height) continue;
        for (const auto& region : file.regions) {
            // Rectangles outside the image are reported by the test above; reading them here would
            // leave the pixel buffer.
            if (inside(file, region.rect)) {
                EXPECT_TRUE(image.anyDrawnPixel(region.rect)) << "region " << region.name << " is empty";
            }
        }
        for (const auto& grid : file.grids) {
            for (int i = 0; i < grid.count; ++i) {
                if (inside(file, grid.cell(i))) {
                    EXPECT_TRUE(image.anyDrawnPixel(grid.cell(i)))
                        << "grid " << grid.name << " cell " << i << " is empty";
                }
            }
        }
    }
    EXPECT_GT(images, 90);
}

TEST(AssetPack, CharacterFramesStayInsideTheirCells) {
    // A figure touching its cell's edge would show a cut limb or bleed into the next frame.
    int frames = 0;
    for (const ManifestFile& file : pack().manifest.files()) {
        if (file.kind != AssetKind::Image || file.grids.empty()) continue;
        Decoded image(kPack / file.pack);
        ASSERT_NE(image.surface, nullptr) << file.path;
        for (const auto& grid : file.grids) {
            for (int i = 0; i < grid.count; ++i) {
                ++frames;
                EXPECT_TRUE(image.clearBorder(grid.cell(i))) << file.path << " grid " << grid.name << " cell " << i;
            }
        }
    }
    // Counts cells, not files, so a manifest that lost its grids fails here.
    EXPECT_GT(frames, 500);
}

TEST(AssetPack, ParticleTexturesAreTheAgreedWhiteShapes) {
    for (const char* name : {"particles/confetti.png", "particles/spark.png", "particles/flash.png"}) {
        const ManifestFile* file = pack().manifest.find(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->width, 64);
        EXPECT_EQ(file->height, 64);
        Decoded image(kPack / file->pack);
        ASSERT_NE(image.surface, nullptr) << name;
        // The centre pixel is drawn and nearly white so that the emitters can tint it.
        const auto* px = static_cast<const std::uint32_t*>(image.surface->pixels) + 32 * image.surface->pitch / 4 + 32;
        // px is pixel (32, 32). With a pitch of 256 bytes, 32 * 256 / 4 + 32 puts it 2080 pixels
        // in. Alpha is tested first, then red, green and blue.
        EXPECT_GT((*px >> 24) & 0xff, 200u) << name;
        EXPECT_GT(((*px >> 16) & 0xff), 200u) << name;
        EXPECT_GT(((*px >> 8) & 0xff), 200u) << name;
        EXPECT_GT((*px & 0xff), 200u) << name;
    }
}

TEST(AssetPack, SoundsFontsAndParticleFilesArePresent) {
    if (!pack().hasPackManifest) GTEST_SKIP() << "no sound/font/particle manifest yet (tools/packgen/manifest.xml)";
    int checked = 0;
    for (const ManifestFile& file : pack().manifest.files()) {
        if (file.kind == AssetKind::Image) continue;
        ++checked;
        const fs::path onDisk = kPack / file.pack;
        ASSERT_TRUE(fs::exists(onDisk)) << file.path << " -> " << onDisk;
        EXPECT_GT(fs::file_size(onDisk), 0u) << file.path;
        if (file.kind == AssetKind::Sound || file.kind == AssetKind::Music) {
            // RIFF opens a WAV file. It is expected whatever extension the requested path has,
            // since the check reads the packed file.
            EXPECT_EQ(magic(onDisk, 4), "RIFF") << file.path;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(AssetPack, ParticleFilesNameTexturesOfThePack) {
    if (!pack().hasPackManifest) GTEST_SKIP() << "no sound/font/particle manifest yet (tools/packgen/manifest.xml)";
    for (const ManifestFile& file : pack().manifest.files()) {
        if (file.kind != AssetKind::Particles) continue;
        std::ifstream in(kPack / file.pack);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t key = text.find("<key>textureFileName</key>");
        // A particle file that names no texture has nothing to check.
        if (key == std::string::npos) continue;
        // Searching from the key onwards finds the value that follows it, not an earlier string.
        std::size_t open = text.find("<string>", key);
        std::size_t close = text.find("</string>", open);
        ASSERT_NE(open, std::string::npos) << file.path;
        // "<string>" is 8 characters long: with open at 100 and close at 119, the name starts at
        // 108 and has 11 characters.
        std::string texture = text.substr(open + 8, close - open - 8);
        // The name is looked up as a manifest path, so it must be spelled exactly as listed there,
        // folder included.
        const ManifestFile* image = pack().manifest.find(texture);
        ASSERT_NE(image, nullptr) << file.path << " names " << texture << ", which no manifest lists";
        EXPECT_EQ(image->kind, AssetKind::Image);
    }
}

}  // namespace
