#include "platform/UserFolders.h"

#include <SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <glib.h>
#endif

#include <filesystem>

namespace eng {

#if defined(__EMSCRIPTEN__)
// A browser page has one user and no XDG folders: its settings folder is the home's, kept in
// the browser's storage by the web host, and it has no pictures folder.
namespace {
constexpr const char* kWebConfigFolder = "/home/web_user/.config";
}  // namespace

std::string userConfigFile(const std::string& app, const std::string& name) {
    return (std::filesystem::path(kWebConfigFolder) / app / name).string();
}

std::string userPicturesFolder() {
    return {};
}
#else
std::string userConfigFile(const std::string& app, const std::string& name) {
    return (std::filesystem::path(g_get_user_config_dir()) / app / name).string();
}

std::string userPicturesFolder() {
    std::error_code ec;
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    return pictures && std::filesystem::is_directory(pictures, ec) ? pictures : std::string();
}
#endif

std::string userDataFolder(const std::string& app) {
    // SDL allocates this string, so it is copied before being freed.
    char* data = SDL_GetPrefPath(nullptr, app.c_str());
    if (!data) return {};
    std::string folder = data;
    SDL_free(data);
    return folder;
}

}  // namespace eng
