#include "installer/install_job.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <system_error>
#include <vector>

#include "detect/detect.hpp"
#include "detect/path_safety.hpp"
#include "downloads/download_files.hpp"
#include "installer/install_ini.hpp"
#include "installer/install_paths.hpp"
#include "installer/install_record.hpp"
#include "installer/journal.hpp"
#include "installer/pack_archive.hpp"
#include "installer/product_lock.hpp"
#include "lib/ascii.hpp"
#include "lib/atomic_file.hpp"
#include "lib/blocking_job.hpp"
#include "lib/digest.hpp"
#include "lib/folder_io.hpp"
#include "lib/folder_name.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAlreadyInstalled = "این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید.";
// With its three zero-width non-joiners: 190 bytes.
constexpr std::string_view kVariantChanged =
    "پوشه‌ی انتخاب‌شده با نسخه‌ی دانلودشده مطابقت "
    "ندارد. "
    "دانلود را لغو کنید و دوباره با همین پوشه شروع کنید.";
constexpr std::string_view kPackMissing = "فایل پک دانلود نشده است.";

// release.json lists the check files; far beyond this it is no description of ours.
constexpr std::size_t kDescriptionCap = 16 * 1024 * 1024;

struct InstallItem {
  std::string source;    // the archive entry, exactly as install.ini names it
  std::size_t pack = 0;  // index into the opened archives
  std::string dest;      // relative to the game folder, as spelled on disk once matched
  bool existed = false;  // something was at dest before the install
  mode_t mode = 0;       // its permission bits, kept by the new file
};

bool exists_at_all(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_plain_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t unix_now() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

Outcome<Done> make_folders(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return fail(AppError::io(error));
  return Done{};
}

// The component the packs were downloaded for, after checking that the folder still holds that
// variant. No (readable) release.json: no component and no detection.
Outcome<std::optional<std::string>> downloaded_component(const fs::path& download,
                                                         const fs::path& game_dir) {
  using Component = std::optional<std::string>;
  auto text = read_small_file(download / kReleaseSidecarName, kDescriptionCap);
  if (!text) return Component();
  auto release = decode_json_text<ReleaseSidecar>(*text);
  if (!release) return Component();
  if (release->component && !is_file_name_part(*release->component)) {
    return fail(
        AppError::install("component is not usable in a file name: " + *release->component));
  }
  auto detected = detect_component(game_dir, release->checkFiles);
  if (!detected) return fail(std::move(detected).error());
  if (*detected != release->component) {
    return fail(AppError::install(std::string(kVariantChanged)));
  }
  return release->component;
}

// "pack.mpk", then the component's pack. A release of component packs only leaves no trace of a
// base pack in the download folder (the download job fetches the base first, and never when the
// release has none), and is installed from its component pack alone.
std::vector<std::string> pack_names(const fs::path& download,
                                    const std::optional<std::string>& component) {
  const std::string base = pack_file_name(std::nullopt);
  if (!component || component->empty()) return {base};
  const bool base_downloaded = exists_at_all(download / base) ||
                               exists_at_all(download / (base + std::string(kPartSuffix))) ||
                               exists_at_all(download / (base + std::string(kSidecarSuffix)));
  if (!base_downloaded) return {pack_file_name(component)};
  return {base, pack_file_name(component)};
}

Outcome<PackArchive> open_verified_pack(const fs::path& pack) {
  if (!is_plain_file(pack)) return fail(AppError::install(std::string(kPackMissing)));
  auto description = read_small_file(pack.string() + std::string(kSidecarSuffix), kDescriptionCap);
  auto sidecar = description ? decode_json_text<Sidecar>(*description)
                             : Result<Sidecar, JsonError>(fail(JsonError{}));
  if (!sidecar) return fail(AppError::integrity("pack sidecar is missing or corrupt"));
  // One descriptor for hashing and reading, so the bytes installed are the bytes checked.
  Fd file(::open(pack.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return fail(AppError::io_errno(errno));
  auto digest = digest_fd_hex(file.get(), DigestKind::sha256);
  if (!digest) return fail(std::move(digest).error());
  if (!ascii_iequals(sidecar->sha256, *digest)) {  // the digest is lower-case hex
    return fail(AppError::integrity("pack checksum mismatch — re-download the pack"));
  }
  return open_pack_archive(std::move(file));
}

class InstallRun {
 public:
  InstallRun(Services& services, const InstallRequest& request, const InstallProbe& probe)
      : services_(services), request_(request), probe_(probe) {}

  Outcome<Done> run();

 private:
  void emit(std::string_view state, std::uint64_t processed, std::uint64_t total) {
    emit_install_progress(services_.events, {request_.productId, request_.version,
                                             std::string(state), processed, total, std::nullopt});
  }
  void pass(std::string_view point) {
    if (probe_) probe_(point);
  }
  Outcome<Done> collect_items(std::vector<PackArchive>& archives);
  Outcome<Done> check_destinations(OpenFolder& game);
  Outcome<Done> check_other_installs() const;
  Outcome<Done> back_up(OpenFolder& game);
  Outcome<Done> extract_and_record(OpenFolder& game, std::vector<PackArchive>& archives);
  // Rolls back what was written so far; the journal goes only once every original is back.
  AppError undo(AppError error);

  Services& services_;
  const InstallRequest& request_;
  const InstallProbe& probe_;
  fs::path data_, download_, record_, backups_;
  std::optional<std::string> component_;
  std::vector<InstallItem> items_;
  std::vector<std::string> files_;
  std::vector<std::string> backed_up_;
  std::vector<std::string> created_folders_;  // missing before the job, each before its children
  std::filesystem::path canonical_game_;
  std::string temp_tag_;  // of the temporary names in the game folder
};

Outcome<Done> InstallRun::run() {
  auto data = installs_app_data_dir(services_.paths);
  if (!data) return fail(std::move(data).error());
  data_ = *data;
  if (auto ok = check_folder_name("product id", request_.productId); !ok) return ok;
  if (auto ok = check_folder_name("version", request_.version); !ok) return ok;
  download_ = download_folder(data_, request_.productId, request_.version);
  record_ = record_file(data_, request_.productId);
  backups_ = backup_folder(data_, request_.productId, request_.version);

  auto lock = try_lock_file(lock_file(data_, request_.productId));
  if (!lock) {
    if (lock.error() == EWOULDBLOCK) return fail(product_busy_error());
    return fail(AppError::io_errno(lock.error()));
  }
  if (auto recovered = recover_product(services_.paths, request_.productId); !recovered)
    return recovered;

  if (exists_at_all(record_)) return fail(AppError::install(std::string(kAlreadyInstalled)));
  const fs::path game_dir(request_.gameDir);
  // The record keeps the folder as given; a form its reader refuses would leave an install that
  // can be neither listed nor reverted.
  if (!is_sound_game_dir(request_.gameDir) || !is_existing_folder(game_dir)) {
    return fail(AppError::install(std::string(kBadGameDir)));
  }
  if (auto allowed = check_game_dir_allowed(game_dir, services_.paths); !allowed) return allowed;
  auto component = downloaded_component(download_, game_dir);
  if (!component) return fail(std::move(component).error());
  component_ = *component;

  emit("verifying", 0, 0);
  std::vector<PackArchive> archives;
  for (const std::string& name : pack_names(download_, component_)) {
    auto archive = open_verified_pack(download_ / name);
    if (!archive) return fail(std::move(archive).error());
    archives.push_back(std::move(archive).value());
  }
  if (auto collected = collect_items(archives); !collected) return collected;
  auto game = open_folder(game_dir);
  if (!game) return fail(AppError::install(std::string(kBadGameDir)));
  temp_tag_ = game->temp_tag;
  if (auto checked = check_destinations(*game); !checked) return checked;
  if (auto alone = check_other_installs(); !alone) return alone;

  emit("backing_up", 0, items_.size());
  if (auto saved = back_up(*game); !saved) {
    // Nothing of the game folder has changed: the copies made so far are copies of what is still
    // there, and must not outlive the job as originals.
    discard_backups(data_, request_.productId, request_.version, backed_up_);
    return saved;
  }
  return extract_and_record(*game, archives);
}

Outcome<Done> InstallRun::collect_items(std::vector<PackArchive>& archives) {
  for (std::size_t pack = 0; pack < archives.size(); ++pack) {
    auto text = read_install_ini(archives[pack]);
    if (!text) return fail(std::move(text).error());
    auto entries = parse_install_ini(*text);
    if (!entries) return fail(std::move(entries).error());
    for (IniFileEntry& entry : *entries) {
      if (auto source = normalize_pack_path(entry.source); !source) {
        return fail(std::move(source).error());
      }
      auto dest = normalize_pack_path(entry.dest);
      if (!dest) return fail(std::move(dest).error());
      // The entry's name is a lookup key only: where the file goes is install.ini's dest.
      if (!has_entry(archives[pack], entry.source)) {
        return fail(AppError::install("install.ini references a file missing from the pack: " +
                                      entry.source));
      }
      items_.push_back({std::move(entry.source), pack, std::move(*dest)});
    }
  }
  return Done{};
}

Outcome<Done> InstallRun::check_destinations(OpenFolder& game) {
  const auto canonical_game = canonical_form(request_.gameDir);
  if (!canonical_game) return fail(AppError::install(std::string(kBadGameDir)));
  canonical_game_ = *canonical_game;
  std::set<std::string> looked_at;  // folders on the way to a destination
  for (InstallItem& item : items_) {
    // A file that exists in another letter case is the file the game reads under Wine: replace
    // it (and back it up) rather than put a second one beside it.
    item.dest = match_case(game, item.dest);
    plan_entry(game, item.dest);
    if (auto inside = ensure_inside_canonical(*canonical_game, request_.gameDir, item.dest);
        !inside) {
      return inside;
    }
    auto info = entry_info(game, item.dest);
    if (!info) {
      if (info.error() == EXDEV) return fail(AppError::install(std::string(kLeavesGameDir)));
      return fail(AppError::io_errno(info.error()));
    }
    // Replacing a link would leave its target unbacked-up, and restoring it would write through
    // it: refused before anything is written.
    if (info->kind == EntryKind::link) {
      return fail(AppError::install("install destination is a symbolic link: " + item.dest));
    }
    item.existed = info->kind != EntryKind::missing;
    item.mode = info->mode;
    // The folders the job will make: a revert or rollback removes them again, and only them.
    for (std::string& folder : folders_on_the_way(item.dest)) {
      if (!looked_at.insert(folder).second) continue;
      auto there = entry_info(game, folder);
      if (!there) return fail(AppError::io_errno(there.error()));
      if (there->kind == EntryKind::missing) created_folders_.push_back(std::move(folder));
    }
  }
  return Done{};
}

// A destination that another product's install in this game folder wrote: installing over it
// would back up that product's file as the original, and the two reverts, in whichever order,
// would leave a pack's file in place of the game's own. Refused before anything is written.
Outcome<Done> InstallRun::check_other_installs() const {
  for (const InstallRecord& other : list_install_records(data_)) {
    if (other.productId == request_.productId) continue;
    const auto other_game = canonical_form(other.gameDir);
    if (!other_game || *other_game != canonical_game_) continue;
    const std::set<std::string_view> owned(other.files.begin(), other.files.end());
    for (const InstallItem& item : items_) {
      if (!owned.contains(item.dest)) continue;
      // clang-format off
      return fail(AppError::install(
          "فایل «" + item.dest + "» را نصب محصول «" + other.productId +
          "» در همین پوشه تغییر داده است. ابتدا «" + other.productId +
          "» را بازگردانی کنید و سپس دوباره نصب کنید."));
      // clang-format on
    }
  }
  return Done{};
}

Outcome<Done> InstallRun::back_up(OpenFolder& game) {
  if (backup_folder_is_linked(data_, request_.productId, request_.version)) {
    return fail(AppError::install("the backup folder is a symbolic link: " + backups_.string()));
  }
  if (auto made = make_folders(backups_); !made) return made;
  auto backups = open_folder(backups_);
  if (!backups) return fail(AppError::io_errno(backups.error()));
  for (const InstallItem& item : items_) {
    if (!item.existed) continue;
    // A backup already there was left by a job killed before its journal, which had not touched
    // the game folder yet: the folder's file is the original, and the backup only while it is
    // still that file. After a save since (a new file renamed over the old one) it is the copy
    // from before, and a revert would put it over the save. So every backup is made again from
    // the folder, replacing the one there in one step: a second name of the file that is there
    // already is left as it is, anything else gives way to the folder's file.
    auto saved = transfer_file(game, item.dest, *backups, item.dest, Transfer::link);
    if (!saved) return saved;
    backed_up_.push_back(item.dest);
    pass("backup");
  }
  // The backups (mostly second names of the originals) must be on disk before the first original
  // is replaced: a power cut after that point is undone from them.
  if (!backed_up_.empty()) {
    if (auto synced = sync_file_system(*backups); !synced) return synced;
  }
  return Done{};
}

Outcome<Done> InstallRun::extract_and_record(OpenFolder& game, std::vector<PackArchive>& archives) {
  InstallRecord planned{
      request_.productId, request_.version, component_, request_.gameDir, {}, backed_up_, 0,
      created_folders_};
  for (const InstallItem& item : items_) planned.files.push_back(item.dest);
  const fs::path journal = journal_file(data_, request_.productId);
  if (auto written = write_install_journal(journal, {planned, game.temp_tag}); !written) {
    discard_backups(data_, request_.productId, request_.version, backed_up_);
    return written;
  }
  pass("journal");

  const std::uint64_t total = items_.size();
  for (std::size_t j = 0; j < items_.size(); ++j) {
    const InstallItem& item = items_[j];
    emit("installing", j, total);
    files_.push_back(item.dest);
    auto written = replace_file(game, item.dest, item.existed ? item.mode : 0, [&](int out) {
      auto extracted = extract_entry_to(archives[item.pack], item.source, out);
      if (extracted) pass("temp");
      return extracted;
    });
    if (!written) {
      // A file that failed is as it was (it is replaced in one step or not at all).
      files_.pop_back();
      return fail(undo(std::move(written).error()));
    }
    pass("item");
  }

  // The record claims the new files: they reach the disk first.
  if (auto synced = sync_file_system(game); !synced) return fail(undo(std::move(synced).error()));
  if (auto made = make_folders(record_.parent_path()); !made) {
    return fail(undo(std::move(made).error()));
  }
  const InstallRecord record{request_.productId, request_.version, component_,
                             request_.gameDir,   files_,           backed_up_,
                             unix_now(),         created_folders_};
  if (auto written = write_install_record(record_, record); !written) {
    return fail(undo(std::move(written).error()));
  }
  pass("record");
  ::unlink(journal.c_str());
  emit("done", total, total);
  return Done{};
}

AppError InstallRun::undo(AppError error) {
  if (rollback_install(request_.gameDir, backups_, files_, backed_up_, temp_tag_, Written::all,
                       created_folders_)) {
    // The originals are back: their copies go before the journal, as in a recovery.
    discard_backups(data_, request_.productId, request_.version, backed_up_);
    ::unlink(journal_file(data_, request_.productId).c_str());
  }
  return error;
}

}  // namespace

void emit_install_progress(EventSink& events, const InstallProgress& progress) {
  // An event that cannot be delivered must not end the job: the next one carries the full counts,
  // and the command's answer the outcome.
  try {
    events.emit(kInstallEvent, write_record_json(progress));
  } catch (...) {
  }
}

Outcome<Done> install_pack(Services& services, const InstallRequest& request,
                           const InstallProbe& probe) {
  InstallRun run(services, request, probe);
  return run.run();
}

CommandReply install_start(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  auto version = call.args.text("version");
  if (!version) return version.error();
  auto game_dir = call.args.text("gameDir");
  if (!game_dir) return game_dir.error();
  const InstallRequest request{*product_id, *version, *game_dir};
  auto job = run_blocking_job<Done>(call.services.tasks, "install",
                                    [&] { return install_pack(call.services, request); });
  if (job.lost) return job.outcome.error();
  if (!job.outcome) {
    emit_install_progress(call.services.events, {request.productId, request.version, "error", 0, 0,
                                                 job.outcome.error().to_event_text()});
    return job.outcome.error();
  }
  return CommandReply::success("null");
}

}  // namespace mavlet
