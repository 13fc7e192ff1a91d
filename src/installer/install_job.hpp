#pragma once
// The install job: takes the packs the download job left verified in downloads/<productId>/
// <version>/ and writes their files into the game folder, after backing up every file it replaces.
// Nothing is written before every check passed (record absent, folder allowed, variant unchanged,
// packs present with their checksums, install.ini sound, every destination inside the folder and
// no link); a failure after the first write is rolled back from the backups; the record, written
// last, marks the product as installed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/command.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The payload of "install://progress", for installs and reverts alike; `error` is written as null
// outside the state "error".
struct InstallProgress {
  std::string productId;
  std::string version;
  std::string state;
  std::uint64_t processedFiles = 0;
  std::uint64_t totalFiles = 0;
  std::optional<std::string> error;

  bool operator==(const InstallProgress&) const = default;
};

template <>
struct JsonRecord<InstallProgress> {
  static constexpr std::string_view name = "InstallProgress";
  static constexpr auto fields = std::make_tuple(
      required("productId", &InstallProgress::productId),
      required("version", &InstallProgress::version), required("state", &InstallProgress::state),
      required("processedFiles", &InstallProgress::processedFiles),
      required("totalFiles", &InstallProgress::totalFiles),
      optional("error", &InstallProgress::error));
};

inline constexpr std::string_view kInstallEvent = "install://progress";

void emit_install_progress(EventSink& events, const InstallProgress& progress);

struct InstallRequest {
  std::string productId;
  std::string version;
  std::string gameDir;
};

// Called with the name of each point the job passes ("game_folder" just before it waits for its
// game folder's lock, "backup", "journal", "temp", "item", "record"), so that a test can stop the
// process exactly there. The launcher passes none.
using InstallProbe = std::function<void(std::string_view point)>;

// The job; blocking. Emits "verifying", "backing_up", "installing" per item and "done".
Outcome<Done> install_pack(Services& services, const InstallRequest& request,
                           const InstallProbe& probe = {});

// install_start {productId, version, gameDir} -> null, once the job has ended. A failed job also
// sends one "error" event.
CommandReply install_start(CommandCall& call);

}  // namespace mavlet
