#pragma once
// Finds the asset pack's folder for a host: the one it was told, else the one installed
// beside the program (share/pralvio next to its bin folder), else $PRALVIO_ASSETS, else the
// folder the build generated it into. A folder counts as a pack when it holds the alias table.

#include <string>

namespace eng {

/// The name of the installed pack's folder under share/.
constexpr const char* kInstalledPackFolder = "pralvio";

/// given when not empty; otherwise the first pack found as above (buildDefault when none is).
std::string findAssetPack(const std::string& given, const std::string& buildDefault);
/// Whether folder holds an asset pack (its alias table).
bool isAssetPack(const std::string& folder);

}  // namespace eng
