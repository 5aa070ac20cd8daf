#include "assets/AssetPack.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace eng {

namespace {
constexpr const char* kPackMarker = "aliases.txt";
constexpr const char* kPackVariable = "PRALVIO_ASSETS";
}  // namespace

bool isAssetPack(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / kPackMarker, ec);
}

std::string findAssetPack(const std::string& given, const std::string& buildDefault) {
    if (!given.empty()) return given;
    // An installed game moves with its prefix: its pack is found from where the program is.
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path beside =
            (std::filesystem::path(base) / ".." / "share" / kInstalledPackFolder).lexically_normal();
        SDL_free(base);
        if (isAssetPack(beside.string())) return beside.string();
    }
    if (const char* env = std::getenv(kPackVariable); env && *env) return env;
    return buildDefault;
}

}  // namespace eng
