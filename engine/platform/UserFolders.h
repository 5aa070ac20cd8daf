#pragma once
// The user's folders on a desktop, as the XDG base and user directories name them: where a
// program's settings live, where pictures go, and a program's own data folder.

#include <string>

namespace eng {

/// The user's settings file of app: $XDG_CONFIG_HOME/app/name (~/.config/app/name); it may not exist.
std::string userConfigFile(const std::string& app, const std::string& name);
/// The user's pictures folder (XDG_PICTURES_DIR) when it exists; empty otherwise.
std::string userPicturesFolder();
/// app's own data folder ($XDG_DATA_HOME/app/, made when missing); empty when there is none.
std::string userDataFolder(const std::string& app);

}  // namespace eng
