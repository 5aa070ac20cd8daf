#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pralvio::tools {

// A rectangle in pixels of an image, y counted from the top edge.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    // Whether `other` lies entirely inside this rectangle (edges included).
    bool contains(const PixelRect& other) const;
    bool operator==(const PixelRect&) const = default;
};

// One named rectangle of an image, as the game's code cuts it.
struct ManifestRegion {
    std::string name;
    PixelRect rect;
    std::string what;
};

// A run of equal cells (animation frames): cell i is at x + (i % cols) * cellW, y + (i / cols) * cellH.
struct ManifestGrid {
    std::string name;
    int x = 0;
    int y = 0;
    int cellW = 0;
    int cellH = 0;
    int cols = 1;
    int count = 0;
    std::string what;

    // Rectangle of cell `index` (0 <= index < count).
    PixelRect cell(int index) const;
};

enum class AssetKind { Image, Sound, Music, Font, Particles };

// One file the game reads, with what the pack holds for it.
struct ManifestFile {
    std::string path;  // the name the game requests
    std::string pack;  // the file written to the pack (equal to path when there is no alias)
    AssetKind kind = AssetKind::Image;
    int width = 0;  // images only
    int height = 0;
    std::string what;
    std::string source;  // fonts: the system file copied into the pack
    std::string debian;  // fonts: the Debian package that ships `source`
    std::vector<ManifestRegion> regions;
    std::vector<ManifestGrid> grids;

    // Whether the pack stores this image as JPEG (decided by the pack name's extension).
    bool isJpeg() const;
    // The region called `name`, or null.
    const ManifestRegion* region(std::string_view name) const;
    // The grid called `name`, or null.
    const ManifestGrid* grid(std::string_view name) const;
};

// The union of one or more manifest files: every file of the pack, looked up by requested path.
// Answers whether a texture rectangle the game asks for is a named region or grid cell of its
// image (or lies inside one), and lists the alias lines of the pack.
class AssetManifest {
public:
    // Adds the files of one manifest; false (with a message in `error`) if the file is missing or
    // malformed, or repeats a path already loaded. On failure nothing of that file is added.
    bool load(const std::string& manifestPath, std::string* error = nullptr);
    // Same from XML text; `origin` names it in error messages.
    bool loadFromString(std::string_view xml, const std::string& origin, std::string* error = nullptr);

    // The file requested as `path`, or null.
    const ManifestFile* find(std::string_view path) const;
    // Whether (x, y, w, h) of image `path` is one of its regions or grid cells or lies inside one.
    bool containsRegion(std::string_view path, int x, int y, int w, int h) const;
    // Every (requested path, pack path) pair whose two names differ, sorted by requested path.
    std::vector<std::pair<std::string, std::string>> aliases() const;
    // All files, in load order.
    const std::vector<ManifestFile>& files() const { return mFiles; }

    // Parses a kind name ("image", "sound", "music", "font", "particles"); false if unknown.
    static bool parseKind(std::string_view text, AssetKind& kind);
    // The name of a kind as the manifests write it.
    static const char* kindName(AssetKind kind);

private:
    std::vector<ManifestFile> mFiles;
    std::unordered_map<std::string, std::size_t> mIndex;
};

}  // namespace pralvio::tools
