/*
 * Maps the paths the game names to files under one root. setRoot loads the alias table and clears
 * what the previous root left; resolve then applies alias, notes the mapped name in requested_ and
 * checks the disk, and read builds on resolve to load the bytes. A missing file gives an empty
 * path or nullopt, not an exception.
 */
#include "assets/AssetLocator.h"

#include "base/EventLog.h"

#include <sys/stat.h>
#include <fstream>
#include <sstream>

namespace eng {

namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

void AssetLocator::setRoot(const std::string& root) {
    root_ = root;
    aliases_.clear();
    requested_.clear();
    std::ifstream in(root_ + "/aliases.txt");
    hasAliasTable_ = bool(in);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so "a.png = b=c.png" maps a.png to b=c.png: a target may
        // hold '=', a requested name may not.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            logWarning("aliases.txt line %d has no '=': %s", number, line.c_str());
            continue;
        }
        std::string from = trim(line.substr(0, eq)), to = trim(line.substr(eq + 1));
        if (from.empty() || to.empty()) {
            logWarning("aliases.txt line %d is incomplete", number);
            continue;
        }
        // A name listed twice keeps its last target.
        aliases_[from] = to;
    }
}

void AssetLocator::requireAliasTable() const {
    if (!hasAliasTable_)
        logWarning("aliases.txt missing from %s: every name the pack serves from another file will be missing",
                   root_.c_str());
}

std::string AssetLocator::alias(const std::string& path) const {
    // One lookup only: a target that is itself an alias is not followed.
    auto it = aliases_.find(path);
    return it == aliases_.end() ? path : it->second;
}

std::string AssetLocator::resolve(const std::string& path) const {
    if (path.empty()) return {};
    const std::string mapped = alias(path);
    requested_.insert(mapped);
    // front() needs a non-empty string: path was checked above and setRoot stores no empty target.
    // An absolute path skips the root.
    std::string full = mapped.front() == '/' || root_.empty() ? mapped : root_ + "/" + mapped;
    return isRegularFile(full) ? full : std::string();
}

std::optional<std::vector<char>> AssetLocator::read(const std::string& path) const {
    const std::string full = resolve(path);
    if (full.empty()) {
        logWarning("asset %s not found", path.c_str());
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        logWarning("asset %s cannot be read", path.c_str());
        return std::nullopt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace eng
