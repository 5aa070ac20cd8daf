#pragma once

#include <string>
#include <vector>

namespace pralvio::packgen {

// One <file> of an asset manifest, as far as the sound, font and particle pack cares.
struct PackEntry {
    std::string path;    // the name the game requests
    std::string pack;    // the file written to the pack (the path when the manifest gives none)
    std::string kind;    // image, sound, music, font or particles
    std::string source;  // fonts: the Debian file copied into the pack
    std::string debian;  // fonts: the Debian package that installs source
    std::string what;
};

// Reads a manifest with pugixml and appends its entries; false (with error naming the file and the entry)
// for unreadable XML, a missing attribute, an unknown kind, or a path that would leave the pack folder.
bool loadPackManifest(const std::string& file, std::vector<PackEntry>& entries, std::string& error);

}  // namespace pralvio::packgen
