#pragma once
// Where the installer keeps its files under the per-user application folder:
//
//   downloads/<productId>/<version>/   what the download job left (release.json, packs, sidecars)
//   installs/<productId>.json          the install record: the product counts as installed
//   backups/<productId>/<version>/     the originals of replaced files, at their game paths
//   jobs/<productId>.lock              held (flock) while an install or revert of the product runs
//   jobs/<productId>.journal.json      an install that has begun to write into the game folder
//   jobs/game-folders/<digest>.lock    held (flock) while an install or revert of any product
//                                      writes into the game folder whose real path has that SHA-256
//
// The lock and the journal have a folder of their own: beside the backups they would share a
// folder with version names or game file names, any of which they could be.

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/file_lock.hpp"
#include "lib/folder_name.hpp"
#include "lib/services.hpp"

namespace mavlet {

// Install "{what} is not a usable folder name: {value}" for a refused value.
Outcome<Done> check_folder_name(std::string_view what, std::string_view value);

// The per-user application folder, or Install "no app data dir: {detail}".
Outcome<std::filesystem::path> installs_app_data_dir(const AppPaths& paths);

std::filesystem::path download_folder(const std::filesystem::path& data, const std::string& id,
                                      const std::string& version);
std::filesystem::path installs_folder(const std::filesystem::path& data);
std::filesystem::path record_file(const std::filesystem::path& data, const std::string& id);
std::filesystem::path backup_folder(const std::filesystem::path& data, const std::string& id,
                                    const std::string& version);
std::filesystem::path lock_file(const std::filesystem::path& data, const std::string& id);
std::filesystem::path journal_file(const std::filesystem::path& data, const std::string& id);
// `canonical_game` is the game folder's canonical_form: every name of one folder, one lock.
std::filesystem::path game_folder_lock_file(const std::filesystem::path& data,
                                            const std::filesystem::path& canonical_game);

// True when the backup folder of `id` and `version`, or a folder on the way to it below `data`,
// is a symbolic link: backups written there, or removed with it, would land wherever it points.
bool backup_folder_is_linked(const std::filesystem::path& data, const std::string& id,
                             const std::string& version);

inline constexpr std::string_view kJournalSuffix = ".journal.json";

}  // namespace mavlet
