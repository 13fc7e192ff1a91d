/*
 * Builds the paths the installer uses under the application data folder, and holds the checks on
 * names and links that go with them. installs_app_data_dir supplies the `data` that the builders
 * take. The builders only join text, so ids and versions must pass check_folder_name first: an
 * absolute one would replace `data` in the join.
 */
#include "installer/install_paths.hpp"

#include "lib/digest.hpp"

namespace mavlet {

namespace fs = std::filesystem;

Outcome<Done> check_folder_name(std::string_view what, std::string_view value) {
  if (is_folder_name(value)) return Done{};
  return fail(
      AppError::install(std::string(what) + " is not a usable folder name: " + std::string(value)));
}

Outcome<fs::path> installs_app_data_dir(const AppPaths& paths) {
  if (paths.data_dir.empty())
    return fail(AppError::install("no app data dir: " + paths.data_dir_error));
  return paths.data_dir;
}

fs::path download_folder(const fs::path& data, const std::string& id, const std::string& version) {
  return data / "downloads" / id / version;
}

fs::path installs_folder(const fs::path& data) {
  return data / "installs";
}

fs::path record_file(const fs::path& data, const std::string& id) {
  return installs_folder(data) / (id + ".json");
}

fs::path backup_folder(const fs::path& data, const std::string& id, const std::string& version) {
  return data / "backups" / id / version;
}

bool backup_folder_is_linked(const fs::path& data, const std::string& id,
                             const std::string& version) {
  fs::path path = data;
  // For id p and version 1.0 this looks at backups, backups/p and backups/p/1.0, but not at `data`
  // itself. symlink_status judges the link and not its target, and a folder not yet made counts as
  // unlinked.
  for (const fs::path& part : {fs::path("backups"), fs::path(id), fs::path(version)}) {
    path /= part;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) return true;
  }
  return false;
}

fs::path lock_file(const fs::path& data, const std::string& id) {
  return jobs_folder(data) / (id + ".lock");
}

fs::path journal_file(const fs::path& data, const std::string& id) {
  // recover_unfinished_installs strips this same suffix to get the id back: p.journal.json gives
  // p.
  return jobs_folder(data) / (id + std::string(kJournalSuffix));
}

fs::path game_folder_lock_file(const fs::path& data, const fs::path& canonical_game) {
  // A digest, not the path itself: any path, of any length, gives one usable file name.
  Digest digest(DigestKind::sha256);
  digest.update(canonical_game.native());
  return jobs_folder(data) / "game-folders" / (digest.finish_hex() + ".lock");
}

}  // namespace mavlet
