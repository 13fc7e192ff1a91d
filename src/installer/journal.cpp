#include "installer/journal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <system_error>

#include "detect/path_safety.hpp"
#include "installer/install_paths.hpp"
#include "installer/install_record.hpp"
#include "installer/product_lock.hpp"
#include "lib/atomic_file.hpp"
#include "lib/folder_io.hpp"

namespace mavlet {

namespace fs = std::filesystem;

Outcome<Done> write_install_journal(const fs::path& path, const InstallJournal& journal) {
  return write_file_atomically(path, write_pretty_json(journal));
}

Result<InstallJournal, std::string> parse_install_journal(std::string_view text) {
  auto journal = decode_json_text<InstallJournal>(text);
  if (!journal) {
    auto planned = parse_install_record(text);
    if (!planned) return fail(journal.error().text());
    return InstallJournal{std::move(planned).value(), ""};
  }
  if (!is_sound_record(journal->planned)) return fail(std::string("journal names unsafe paths"));
  if (!journal->tempTag.empty() && !is_temp_tag(journal->tempTag)) {
    return fail(std::string("journal names an unusable temporary tag"));
  }
  return std::move(journal).value();
}

Outcome<Done> rollback_install(const fs::path& game_dir, const fs::path& backup_dir,
                               const std::vector<std::string>& files,
                               const std::vector<std::string>& backed_up,
                               const std::string& temp_tag, Written written,
                               const std::vector<std::string>& created_folders) {
  auto game = open_folder(game_dir);
  // A game folder that is not there (a drive not mounted yet) is no folder without half an
  // install: it may come back holding one. Only a rollback that reached it is a rollback.
  if (!game) return fail(AppError::io_errno(game.error()));
  if (!temp_tag.empty()) game->temp_tag = temp_tag;
  const std::set<std::string> restored(backed_up.begin(), backed_up.end());
  const std::set<std::string> wrote(files.begin(), files.end());
  for (const std::string& file : files) {
    // Backed-up files are not deleted first: the rename below replaces them in one step.
    if (!restored.contains(file)) (void)remove_file(*game, file);
  }
  // A backup that is gone leaves its destination as the job left it, which is the pack's file
  // where the job is known to have written it.
  auto without_backup = [&](const std::string& file) {
    if (written == Written::all && wrote.contains(file)) (void)remove_file(*game, file);
  };
  auto backups = open_folder(backup_dir);
  if (!backups) {
    if (!backed_up.empty() && backups.error() != ENOENT) {
      return fail(AppError::io_errno(backups.error()));
    }
    for (const std::string& file : restored) without_backup(file);
    remove_empty_folders(*game, created_folders);
    return Done{};
  }
  std::optional<AppError> first_failure;
  for (const std::string& file : restored) {
    // Only a regular file there is a backup to bring back.
    auto put_back = transfer_file_if_present(*backups, file, *game, file, Transfer::link);
    if (!put_back) {
      if (!first_failure) first_failure = std::move(put_back).error();
    } else if (!*put_back) {
      without_backup(file);
    }
  }
  remove_empty_folders(*game, created_folders);
  if (first_failure) return fail(std::move(*first_failure));
  return Done{};
}

void discard_backups(const fs::path& data, const std::string& product_id,
                     const std::string& version, const std::vector<std::string>& files) {
  if (files.empty() || backup_folder_is_linked(data, product_id, version)) return;
  const fs::path backup_dir = backup_folder(data, product_id, version);
  auto backups = open_folder(backup_dir);
  if (!backups) return;
  std::vector<std::string> folders;
  for (const std::string& file : files) {
    (void)remove_file(*backups, file);
    for (std::string& folder : folders_on_the_way(file)) folders.push_back(std::move(folder));
  }
  remove_empty_folders(*backups, std::move(folders));
  ::rmdir(backup_dir.c_str());  // only when nothing else is left in it
}

Outcome<Done> recover_product(const AppPaths& paths, const std::string& product_id) {
  const fs::path& data_dir = paths.data_dir;
  const fs::path journal_path = journal_file(data_dir, product_id);
  auto text = read_small_file(journal_path, kRecordCap);
  if (!text) {
    if (text.error() == ENOENT) return Done{};
    return fail(
        AppError::install("an interrupted install of this product left a journal that "
                          "cannot be read: " +
                          AppError::io_errno(text.error()).detail()));
  }
  auto read = parse_install_journal(*text);
  if (read && is_existing_folder(read->planned.gameDir) &&
      !check_game_dir_allowed(read->planned.gameDir, paths)) {
    read = fail(std::string("it names a folder that is no game folder"));
  }
  if (!read) {
    return fail(AppError::install(
        "an interrupted install of this product left a journal that cannot be read: " +
        read.error()));
  }
  const InstallRecord* journal = &read->planned;
  // The record is written before the journal is removed: with the record there, the job ended.
  // It is read before the game folder is looked for: a finished job needs nothing from it.
  if (auto record_text = read_small_file(record_file(data_dir, product_id), kRecordCap)) {
    if (auto record = parse_install_record(*record_text);
        record && record->version == journal->version && record->gameDir == journal->gameDir) {
      ::unlink(journal_path.c_str());
      return Done{};
    }
  }
  if (!is_existing_folder(journal->gameDir)) return fail(game_folder_away_error(journal->gameDir));
  auto rolled_back = rollback_install(
      journal->gameDir, backup_folder(data_dir, product_id, journal->version), journal->files,
      journal->backedUp, read->tempTag, Written::planned, journal->createdFolders);
  if (!rolled_back) {
    return fail(AppError::install("an interrupted install of this product could not be undone: " +
                                  rolled_back.error().display()));
  }
  // Before the journal goes: a crash in between leaves a journal whose rollback finds the
  // originals in place, never backups that nothing owns.
  discard_backups(data_dir, product_id, journal->version, journal->backedUp);
  if (::unlink(journal_path.c_str()) != 0 && errno != ENOENT) {
    return fail(AppError::io_errno(errno));
  }
  return Done{};
}

AppError game_folder_away_error(const std::string& game_dir) {
  // clang-format off
  return AppError::install("پوشه‌ی بازی این محصول پیدا نشد: " + game_dir +
                           ". اگر روی درایوی جداشدنی یا شبکه‌ای است، آن را وصل کنید و دوباره تلاش کنید.");
  // clang-format on
}

void recover_unfinished_installs(const AppPaths& paths) {
  if (paths.data_dir.empty()) return;
  std::error_code error;
  std::vector<std::string> products;
  for (fs::directory_iterator it(jobs_folder(paths.data_dir), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(kJournalSuffix)) continue;
    std::string product = name.substr(0, name.size() - kJournalSuffix.size());
    if (is_folder_name(product)) products.push_back(std::move(product));
  }
  for (const std::string& product : products) {
    auto lock = try_lock_file(lock_file(paths.data_dir, product));
    if (!lock) continue;  // its job is running, or the lock cannot be had: leave it
    (void)recover_product(paths, product);
  }
}

}  // namespace mavlet
