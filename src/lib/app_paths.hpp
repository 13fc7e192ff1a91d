#pragma once

#include <filesystem>
#include <vector>

#include "lib/services.hpp"

namespace mavlet {

// The per-user application folder: $XDG_DATA_HOME (or ~/.local/share) joined with
// "ir.mavlet.launcher", and the game-folder rules of this user. Not created here.
AppPaths default_app_paths();

// The home folder and its XDG folders as this user's environment names them: the base folders
// (data, config, cache, state) and the user folders of user-dirs.dirs (Desktop, Documents, ...).
struct XdgFolders {
  std::filesystem::path home;
  std::vector<std::filesystem::path> folders;
};
XdgFolders xdg_folders_from_environment();

// "/usr" and "/etc", the home folder and its XDG folders refused by equality; "/proc", "/sys",
// "/dev" and "/run" with everything below them.
GameDirRules game_dir_rules(const XdgFolders& xdg);

}  // namespace mavlet
