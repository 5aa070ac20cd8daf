/*
 * Looks up per-user paths through GLib and SDL on each call; the two folder lookups give an empty
 * string when nothing usable is found.
 */
#include "platform/UserFolders.h"

#include <SDL.h>
#include <glib.h>

#include <filesystem>

namespace eng {

std::string userConfigFile(const std::string& app, const std::string& name) {
    return (std::filesystem::path(g_get_user_config_dir()) / app / name).string();
}

std::string userPicturesFolder() {
    std::error_code ec;
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    return pictures && std::filesystem::is_directory(pictures, ec) ? pictures : std::string();
}

std::string userDataFolder(const std::string& app) {
    // SDL allocates this string, so it is copied before being freed.
    char* data = SDL_GetPrefPath(nullptr, app.c_str());
    if (!data) return {};
    std::string folder = data;
    SDL_free(data);
    return folder;
}

}  // namespace eng
