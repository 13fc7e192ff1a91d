#pragma once
// The install journal and the rollback. An install writes its journal (jobs/<productId>.journal
// .json, in the record's form: every destination it will write and every destination it backed up)
// after its backups are on disk and before its first write into the game folder, and removes it
// only once the record is written or the rollback has put every original back. A journal that
// outlives its job (a crash, a kill, a power cut) is rolled back before anything else touches the
// product: otherwise the next install would back up half-installed files over the originals.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/pack_records.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The journal's contents: the record the install means to write (every destination it will write
// and every destination it backed up) and the tag of the temporary names it makes in the game
// folder, so that a recovery removes its leftovers and nothing else.
struct InstallJournal {
  InstallRecord planned;
  std::string tempTag;

  bool operator==(const InstallJournal&) const = default;
};

template <>
struct JsonRecord<InstallJournal> {
  static constexpr std::string_view name = "InstallJournal";
  static constexpr auto fields = std::make_tuple(required("planned", &InstallJournal::planned),
                                                 required("tempTag", &InstallJournal::tempTag));
};

// Written atomically, Io on failure.
Outcome<Done> write_install_journal(const std::filesystem::path& path,
                                    const InstallJournal& journal);
// A sound journal, its planned record judged like a record. A journal of the record's own form
// (written before journals carried a tag) is read with no tag.
Result<InstallJournal, std::string> parse_install_journal(std::string_view text);

// Puts the game folder back: deletes every text of `files` that is not in `backed_up` (with a
// temporary file a crash left beside it), copies every backed-up file back from the backup
// folder, each through a temporary file renamed over the destination (a destination whose backup
// is gone: see Written), and removes the `created_folders` the job made once they are empty
// again. Deletions that fail are ignored; the first restore that fails is returned after all
// others were tried, and a game folder that cannot be opened (or is not there) fails the
// rollback. The backups stay (discard_backups goes once the rollback has succeeded).
// `temp_tag` is the tag of the job's temporary names (empty: none known, none removed).
enum class Written {
  // Every text of `files` was written by the job: one whose backup is gone holds the pack's file
  // and is deleted.
  all,
  // `files` is a journal's plan: a destination the job never reached still holds its original,
  // so one whose backup is gone is left as it is.
  planned,
};
Outcome<Done> rollback_install(const std::filesystem::path& game_dir,
                               const std::filesystem::path& backup_dir,
                               const std::vector<std::string>& files,
                               const std::vector<std::string>& backed_up,
                               const std::string& temp_tag, Written written,
                               const std::vector<std::string>& created_folders = {});

// Removes the backups `files` of `product_id` and `version` once their originals are back in the
// game folder (a rollback that succeeded, or a job that failed before its first write there),
// with the folders that leaves empty, the version's backup folder included. Kept, they would be
// taken for the originals by the next install of that version: the user's file saved since would
// then be replaced by this copy at the revert. A backup folder reached through a link is left
// alone, and failures are ignored: what stays is what the next install finds anyway.
void discard_backups(const std::filesystem::path& data, const std::string& product_id,
                     const std::string& version, const std::vector<std::string>& files);

// Install "...": the game folder of a record or journal is not there, so the product can be
// neither reverted nor rolled back until it is (a removable or network drive not mounted yet).
// Nothing of the product is touched meanwhile.
AppError game_folder_away_error(const std::string& game_dir);

// Finishes what an earlier job of `product_id` left: none, or a journal whose record was written
// (the journal is removed), or a journal whose install never ended (rolled back, then removed).
// The caller holds the product's lock. Install error when the journal cannot be read, its game
// folder is not there (game_folder_away_error) or the rollback does not complete; the journal then
// stays and the product's backups must not be touched.
// A journal naming a system or profile folder is refused like one that cannot be read.
Outcome<Done> recover_product(const AppPaths& paths, const std::string& product_id);

// recover_product for every journal whose product is not locked by a running job; failures are
// left for the product's next install or revert to report. Run at start and by installs_list.
void recover_unfinished_installs(const AppPaths& paths);

}  // namespace mavlet
