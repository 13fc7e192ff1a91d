#include "lib/app_paths.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// A relative XDG variable is invalid by the XDG rules and must be ignored, not resolved against
// whatever folder the program happens to start in.
fs::path xdg_variable(const char* name, const fs::path& fallback) {
  if (const char* value = std::getenv(name); value != nullptr && fs::path(value).is_absolute()) {
    return value;
  }
  return fallback;
}

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
    return home;
  }
  return {};
}

// The lines XDG_{NAME}_DIR="$HOME/..." or XDG_{NAME}_DIR="/..." of user-dirs.dirs, the only forms
// xdg-user-dirs writes; anything else is skipped.
std::vector<fs::path> user_dirs(const fs::path& config_home, const fs::path& home) {
  std::vector<fs::path> out;
  std::ifstream file(config_home / "user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    if (!line.starts_with("XDG_")) continue;
    const std::size_t equals = line.find("_DIR=\"");
    if (equals == std::string::npos || line.back() != '"') continue;
    std::string value = line.substr(equals + 6, line.size() - equals - 7);
    if (value.starts_with("$HOME")) {
      value = home.string() + value.substr(5);
    }
    if (fs::path(value).is_absolute()) out.emplace_back(value);
  }
  return out;
}

}  // namespace

AppPaths default_app_paths() {
  AppPaths paths;
  const fs::path home = home_folder();
  const fs::path data_home =
      xdg_variable("XDG_DATA_HOME", home.empty() ? fs::path() : home / ".local" / "share");
  if (data_home.empty()) {
    paths.data_dir_error = "neither XDG_DATA_HOME nor HOME is an absolute path";
  } else {
    paths.data_dir = data_home / "ir.mavlet.launcher";
  }
  paths.game_dir_rules = game_dir_rules(xdg_folders_from_environment());
  return paths;
}

XdgFolders xdg_folders_from_environment() {
  XdgFolders xdg;
  xdg.home = home_folder();
  const fs::path base = xdg.home.empty() ? fs::path() : xdg.home;
  auto or_below_home = [&](const char* name, const fs::path& below) {
    return xdg_variable(name, base.empty() ? fs::path() : base / below);
  };
  const fs::path config_home = or_below_home("XDG_CONFIG_HOME", ".config");
  for (const fs::path& folder : {or_below_home("XDG_DATA_HOME", ".local/share"), config_home,
                                 or_below_home("XDG_CACHE_HOME", ".cache"),
                                 or_below_home("XDG_STATE_HOME", ".local/state")}) {
    if (!folder.empty()) xdg.folders.push_back(folder);
  }
  if (!config_home.empty()) {
    for (fs::path& folder : user_dirs(config_home, xdg.home))
      xdg.folders.push_back(std::move(folder));
  }
  return xdg;
}

GameDirRules game_dir_rules(const XdgFolders& xdg) {
  GameDirRules rules;
  rules.exact = {"/usr", "/etc"};
  if (!xdg.home.empty()) rules.exact.push_back(xdg.home);
  rules.exact.insert(rules.exact.end(), xdg.folders.begin(), xdg.folders.end());
  rules.trees = {"/proc", "/sys", "/dev", "/run"};
  return rules;
}

}  // namespace mavlet
