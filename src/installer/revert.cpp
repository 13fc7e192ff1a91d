#include "installer/revert.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "detect/path_safety.hpp"
#include "installer/install_job.hpp"
#include "installer/install_paths.hpp"
#include "installer/install_record.hpp"
#include "installer/journal.hpp"
#include "installer/product_lock.hpp"
#include "lib/blocking_job.hpp"
#include "lib/file_io.hpp"
#include "lib/folder_io.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotInstalled = "این محصول نصب نشده است.";
constexpr std::string_view kRecordInvalid = "رکورد نصب معتبر نیست.";

}  // namespace

Outcome<Done> revert_install(Services& services, const std::string& product_id) {
  auto data = installs_app_data_dir(services.paths);
  if (!data) return fail(std::move(data).error());
  if (auto ok = check_folder_name("product id", product_id); !ok) return ok;

  auto lock = try_lock_file(lock_file(*data, product_id));
  if (!lock) {
    if (lock.error() == EWOULDBLOCK) return fail(product_busy_error());
    return fail(AppError::io_errno(lock.error()));
  }
  if (auto recovered = recover_product(services.paths, product_id); !recovered) return recovered;

  const fs::path record_path = record_file(*data, product_id);
  auto text = read_small_file(record_path, kRecordCap);
  if (!text) return fail(AppError::install(std::string(kNotInstalled)));
  auto parsed = parse_install_record(*text);
  if (!parsed) return fail(AppError::install(std::string(kRecordInvalid)));
  const InstallRecord& record = *parsed;
  // A game folder that is not there is never made again: under a mount point whose drive is not
  // mounted yet the originals would land on the wrong disk, and the record and backups be gone.
  if (!is_existing_folder(record.gameDir)) return fail(game_folder_away_error(record.gameDir));
  // A record that names a system or profile folder is not followed into it.
  if (!check_game_dir_allowed(record.gameDir, services.paths)) {
    return fail(AppError::install(std::string(kRecordInvalid)));
  }
  auto game = open_folder(record.gameDir);
  if (!game) {
    if (game.error() == ENOENT) return fail(game_folder_away_error(record.gameDir));
    return fail(AppError::io_errno(game.error()));
  }

  const fs::path backup_path = backup_folder(*data, product_id, record.version);
  // A backup folder that leads elsewhere is neither read nor removed: it holds no backups of ours.
  const bool linked = backup_folder_is_linked(*data, product_id, record.version);
  auto backups = linked ? Sys<OpenFolder>(fail(ENOENT)) : open_folder(backup_path);
  const std::set<std::string> backed_up(record.backedUp.begin(), record.backedUp.end());
  const std::uint64_t count = record.files.size();
  // Folder by folder, as a copy of the folder would go: consecutive moves then touch the same
  // folders on disk, where the install's order (install.ini's) may jump between hundreds of them.
  std::vector<std::string_view> order(record.files.begin(), record.files.end());
  std::sort(order.begin(), order.end());
  {
    // The installed files that the revert takes away (replaced by their backups, or deleted) are
    // held until their names are gone and let go on other threads, which wait for the disk to
    // free them while the revert goes on. Every one is let go before the revert ends.
    LateCloser installed;
    for (std::size_t n = 0; n < order.size(); ++n) {
      const std::string file(order[n]);
      emit_install_progress(services.events,
                            {product_id, record.version, "reverting", n, count, std::nullopt});
      if (!backed_up.contains(file)) {
        Fd held = hold_entry(*game, file);
        (void)remove_file(*game, file);
        installed.close_later(std::move(held));
        continue;
      }
      if (!backups) continue;
      // The backup goes back itself (it is removed with its folder next anyway); a destination
      // whose backup is gone (or is no regular file) stays as the install left it.
      Fd held = hold_entry(*game, file);
      auto restored = transfer_file_if_present(*backups, file, *game, file, Transfer::move);
      installed.close_later(std::move(held));
      if (!restored) return fail(std::move(restored).error());
    }
  }
  // The folders the install made go too, once nothing is left in them: the game folder is then as
  // it was, folders included. One that holds anything now (the game's own files, the user's)
  // stays.
  remove_empty_folders(*game, record.createdFolders);

  std::error_code ignored;
  if (!linked) fs::remove_all(backup_path, ignored);
  if (::unlink(record_path.c_str()) != 0) return fail(AppError::io_errno(errno));
  emit_install_progress(services.events,
                        {product_id, record.version, "reverted", count, count, std::nullopt});
  return Done{};
}

CommandReply install_revert(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  auto job = run_blocking_job<Done>(call.services.tasks, "revert",
                                    [&] { return revert_install(call.services, *product_id); });
  if (job.lost) return job.outcome.error();
  if (!job.outcome) {
    emit_install_progress(call.services.events,
                          {*product_id, "", "error", 0, 0, job.outcome.error().to_event_text()});
    return job.outcome.error();
  }
  return CommandReply::success("null");
}

CommandReply installs_list(CommandCall& call) {
  auto data = installs_app_data_dir(call.services.paths);
  if (!data) return data.error();
  const AppPaths& paths = call.services.paths;
  auto job = run_blocking_job<std::string>(call.services.tasks, "installs list", [&] {
    recover_unfinished_installs(paths);
    std::string list = "[";
    for (const InstallRecord& record : list_install_records(*data)) {
      if (list.size() > 1) list += ',';
      list += write_record_json(record);
    }
    list += ']';
    return Outcome<std::string>(std::move(list));
  });
  if (!job.outcome) return job.outcome.error();
  return CommandReply::success(std::move(job.outcome).value());
}

}  // namespace mavlet
