/*
 * Reads the XML manifest into PackEntry records and checks each one before it is appended. Reading
 * stops at the first bad entry with a message naming the file and the entry's path, and the
 * entries accepted before it stay in the caller's vector.
 */
#include "PackManifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>

namespace pralvio::packgen {

namespace {

// Walks the path part by part between slashes and refuses empty, "." and ".." parts, so "a//b" and
// "a/../b" both fail.
bool safeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound includes p.size() so that a trailing slash is caught: for "a/" the second pass
    // starts at 2 and finds an empty part.
    while (start <= p.size()) {
        const std::size_t end = std::min(p.find('/', start), p.size());
        const std::string_view part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool loadPackManifest(const std::string& file, std::vector<PackEntry>& entries, std::string& error) {
    pugi::xml_document doc;
    const auto parsed = doc.load_file(file.c_str());
    if (!parsed) {
        error = file + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    const auto root = doc.child("manifest");
    if (!root) {
        error = file + ": no <manifest> root";
        return false;
    }
    for (const auto node : root.children("file")) {
        PackEntry e;
        e.path = node.attribute("path").as_string();
        // Without a pack attribute the file keeps its manifest path inside the pack.
        e.pack = node.attribute("pack").as_string(e.path.c_str());
        e.kind = node.attribute("kind").as_string();
        e.source = node.attribute("source").as_string();
        e.debian = node.attribute("debian").as_string();
        e.what = node.attribute("what").as_string();
        const std::string where = file + ": <file path=\"" + e.path + "\">";
        if (!safeRelative(e.path) || !safeRelative(e.pack)) {
            error = where + " needs a relative path and pack inside the asset folder";
            return false;
        }
        const bool known =
            e.kind == "image" || e.kind == "sound" || e.kind == "music" || e.kind == "font" || e.kind == "particles";
        if (!known) {
            error = where + " has unknown kind \"" + e.kind + "\"";
            return false;
        }
        if (e.kind == "font" && (e.source.empty() || e.debian.empty())) {
            error = where + " is a font without source= and debian=";
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

}  // namespace pralvio::packgen
