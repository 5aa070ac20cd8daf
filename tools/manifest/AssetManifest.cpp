#include "AssetManifest.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

namespace pralvio::tools {

namespace {

// Compares without regard to ASCII case, but lowers only the characters of text, so tail has to be
// given in lower case: "A.JPG" ends with ".jpg", while a tail of ".JPG" would match nothing.
bool endsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Reads a required integer attribute; a missing or non-numeric value is an error of the manifest.
bool readInt(const pugi::xml_node& node, const char* name, int& out, std::string& error) {
    pugi::xml_attribute attr = node.attribute(name);
    std::string_view text = attr.as_string();
    if (!attr || text.empty()) {
        error = std::string("<") + node.name() + "> lacks attribute " + name;
        return false;
    }
    // from_chars stops at the first character it can't use, so "12px" yields 12 and only the end
    // check turns it down. Leading blanks, a plus sign and values beyond the range of int are
    // refused as well; a minus sign is accepted.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size()) {
        error = std::string("<") + node.name() + "> has a non-integer " + name + "=\"" + std::string(text) + "\"";
        return false;
    }
    return true;
}

bool parseFile(const pugi::xml_node& node, ManifestFile& file, std::string& error) {
    file.path = node.attribute("path").as_string();
    if (file.path.empty()) {
        error = "<file> without path";
        return false;
    }
    file.pack = node.attribute("pack").as_string();
    // Without an alias both names are equal, which is what aliases() relies on to leave the file
    // out.
    if (file.pack.empty()) file.pack = file.path;
    // A missing kind attribute reads as an empty string, which is no known kind, so it ends here
    // too.
    if (!AssetManifest::parseKind(node.attribute("kind").as_string(), file.kind)) {
        error = file.path + ": unknown kind \"" + node.attribute("kind").as_string() + "\"";
        return false;
    }
    file.what = node.attribute("what").as_string();
    file.source = node.attribute("source").as_string();
    file.debian = node.attribute("debian").as_string();
    // Only images must state a size; for the other kinds width and height stay 0.
    if (file.kind == AssetKind::Image) {
        if (!readInt(node, "width", file.width, error) || !readInt(node, "height", file.height, error)) {
            error = file.path + ": " + error;
            return false;
        }
        if (file.width <= 0 || file.height <= 0) {
            error = file.path + ": image size must be positive";
            return false;
        }
    }
    // Children with other tags are skipped without an error.
    for (pugi::xml_node child : node.children()) {
        std::string_view tag = child.name();
        if (tag == "region") {
            ManifestRegion region;
            region.name = child.attribute("name").as_string();
            region.what = child.attribute("what").as_string();
            if (!readInt(child, "x", region.rect.x, error) || !readInt(child, "y", region.rect.y, error) ||
                !readInt(child, "w", region.rect.w, error) || !readInt(child, "h", region.rect.h, error)) {
                error = file.path + ": " + error;
                return false;
            }
            file.regions.push_back(std::move(region));
        } else if (tag == "grid") {
            ManifestGrid grid;
            grid.name = child.attribute("name").as_string();
            grid.what = child.attribute("what").as_string();
            if (!readInt(child, "x", grid.x, error) || !readInt(child, "y", grid.y, error) ||
                !readInt(child, "cellW", grid.cellW, error) || !readInt(child, "cellH", grid.cellH, error) ||
                !readInt(child, "cols", grid.cols, error) || !readInt(child, "count", grid.count, error)) {
                error = file.path + ": " + error;
                return false;
            }
            // containsRegion divides by the cell size and cell() by cols, so a zero must not get
            // past this point.
            if (grid.cols <= 0 || grid.count <= 0 || grid.cellW <= 0 || grid.cellH <= 0) {
                error = file.path + ": grid " + grid.name + " needs positive cols, count and cell size";
                return false;
            }
            file.grids.push_back(std::move(grid));
        }
    }
    return true;
}

}  // namespace

bool PixelRect::contains(const PixelRect& other) const {
    // A negative size would pull the far edge back inside: in a 10 x 10 rectangle at 0, a request
    // at x 5 with w -3 ends at 2 and would pass the sums below. A size of zero is let through.
    if (other.w < 0 || other.h < 0) return false;
    // 64-bit sums so that huge requests cannot wrap around and look inside.
    return other.x >= x && other.y >= y &&
           static_cast<std::int64_t>(other.x) + other.w <= static_cast<std::int64_t>(x) + w &&
           static_cast<std::int64_t>(other.y) + other.h <= static_cast<std::int64_t>(y) + h;
}

// Cells run left to right, then down: with cols 4, index 6 is column 2 of row 1, at x + 2 * cellW,
// y + cellH. The index is not compared with count here; containsRegion does that before it calls.
PixelRect ManifestGrid::cell(int index) const {
    return PixelRect{x + (index % cols) * cellW, y + (index / cols) * cellH, cellW, cellH};
}

// Goes by the pack name, not the requested one: a path "a.png" stored as "a.jpg" is a JPEG.
bool ManifestFile::isJpeg() const {
    return endsWith(pack, ".jpg") || endsWith(pack, ".jpeg");
}

// When a name is repeated the first one wins. The pointer leads into regions, so it lasts only as
// long as that vector is left unchanged.
const ManifestRegion* ManifestFile::region(std::string_view name) const {
    for (const ManifestRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

const ManifestGrid* ManifestFile::grid(std::string_view name) const {
    for (const ManifestGrid& g : grids)
        if (g.name == name) return &g;
    return nullptr;
}

// The match is exact, case included, and kind keeps its old value when the text is unknown. A new
// kind needs an entry here and a case in kindName.
bool AssetManifest::parseKind(std::string_view text, AssetKind& kind) {
    static constexpr std::pair<std::string_view, AssetKind> kKinds[] = {
        {"image", AssetKind::Image}, {"sound", AssetKind::Sound},         {"music", AssetKind::Music},
        {"font", AssetKind::Font},   {"particles", AssetKind::Particles},
    };
    for (const auto& [name, value] : kKinds) {
        if (name == text) {
            kind = value;
            return true;
        }
    }
    return false;
}

const char* AssetManifest::kindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Image:
            return "image";
        case AssetKind::Sound:
            return "sound";
        case AssetKind::Music:
            return "music";
        case AssetKind::Font:
            return "font";
        case AssetKind::Particles:
            return "particles";
    }
    return "?";
}

bool AssetManifest::load(const std::string& manifestPath, std::string* error) {
    std::ifstream in(manifestPath, std::ios::binary);
    if (!in) {
        if (error) *error = manifestPath + ": cannot be opened";
        return false;
    }
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadFromString(text, manifestPath, error);
}

bool AssetManifest::loadFromString(std::string_view xml, const std::string& origin, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        if (error) *error = origin + ": " + result.description() + " at offset " + std::to_string(result.offset);
        return false;
    }
    pugi::xml_node root = doc.child("manifest");
    if (!root) {
        if (error) *error = origin + ": no <manifest> root";
        return false;
    }
    // New files wait here until every node has been parsed, so an error in the last one still
    // leaves mFiles and mIndex as they were.
    std::vector<ManifestFile> added;
    std::unordered_map<std::string, std::size_t> addedIndex;
    for (pugi::xml_node node : root.children("file")) {
        ManifestFile file;
        std::string message;
        if (!parseFile(node, file, message)) {
            if (error) *error = origin + ": " + message;
            return false;
        }
        // mIndex knows the paths of earlier manifests, addedIndex those of this one; a repeat in
        // either is an error.
        if (mIndex.contains(file.path) || addedIndex.contains(file.path)) {
            if (error) *error = origin + ": " + file.path + " is listed twice";
            return false;
        }
        addedIndex.emplace(file.path, added.size());
        added.push_back(std::move(file));
    }
    // The index entry is made first: mFiles.size() is then the position the file is about to take,
    // and its path has not been moved away yet.
    for (ManifestFile& file : added) {
        mIndex.emplace(file.path, mFiles.size());
        mFiles.push_back(std::move(file));
    }
    return true;
}

// mIndex holds positions rather than pointers because mFiles may move its elements as it grows.
// For the same reason a pointer returned here should not be kept across another load.
const ManifestFile* AssetManifest::find(std::string_view path) const {
    auto it = mIndex.find(std::string(path));
    return it == mIndex.end() ? nullptr : &mFiles[it->second];
}

bool AssetManifest::containsRegion(std::string_view path, int x, int y, int w, int h) const {
    const ManifestFile* file = find(path);
    if (!file || w < 0 || h < 0) return false;
    const PixelRect wanted{x, y, w, h};
    for (const ManifestRegion& region : file->regions)
        if (region.rect.contains(wanted)) return true;
    for (const ManifestGrid& grid : file->grids) {
        // Only the cell under the request's top-left corner can hold it, so no walk over the cells.
        if (x < grid.x || y < grid.y) continue;
        // The test above keeps both differences from being negative; division rounds toward zero,
        // so a request just left of the grid would otherwise land in column 0.
        int col = (x - grid.x) / grid.cellW;
        int row = (y - grid.y) / grid.cellH;
        if (col >= grid.cols) continue;
        // The last row may be partly filled: with cols 4 and count 6, column 2 of row 1 gives
        // index 6 and is no cell. The product is taken in 64 bits so that a far-off row cannot
        // overflow.
        std::int64_t index = static_cast<std::int64_t>(row) * grid.cols + col;
        if (index >= grid.count) continue;
        // A request that spans two cells fails even if both exist: with cells 64 wide, one at
        // offset 60 and 10 wide ends at 70.
        if (grid.cell(static_cast<int>(index)).contains(wanted)) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> AssetManifest::aliases() const {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const ManifestFile& file : mFiles)
        if (file.pack != file.path) lines.emplace_back(file.path, file.pack);
    // Paths are unique, so the sorted list does not depend on the order in which the manifests
    // were loaded.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace pralvio::tools
