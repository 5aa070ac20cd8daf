#pragma once
// Finds the file behind an asset path: every path the game names is relative to one asset
// root, and an optional alias table at the root (aliases.txt, "requested/path = pack/path"
// per line, # comments) lets the pack serve a name from a file of another name or format.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

class AssetLocator {
public:
    /// Sets the asset root and (re)reads its alias table.
    void setRoot(const std::string& root);
    const std::string& getRoot() const { return root_; }
    /// The requested path after the alias table (unchanged when it has no alias).
    std::string alias(const std::string& path) const;
    /// Full filesystem path of an asset path (after aliases); empty when no such file exists.
    std::string resolve(const std::string& path) const;
    /// Every path (after aliases) resolve was asked for since setRoot, found or not: what a
    /// session used of the pack.
    const std::set<std::string>& requestedPaths() const { return requested_; }
    /// The bytes of an asset, or nothing (with one warning) when it cannot be read.
    std::optional<std::vector<char>> read(const std::string& path) const;
    size_t aliasCount() const { return aliases_.size(); }
    /// Whether the root has an alias table at all (it may have no lines).
    bool hasAliasTable() const { return hasAliasTable_; }
    /// For a pack that cannot work without its alias table: one warning naming aliases.txt when it is missing.
    void requireAliasTable() const;

private:
    std::string root_;
    std::map<std::string, std::string> aliases_;
    bool hasAliasTable_ = false;
    mutable std::set<std::string> requested_;
};

}  // namespace eng
