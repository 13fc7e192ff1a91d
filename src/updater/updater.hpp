#pragma once
// Self-update: `update_check` asks the service's update endpoint whether a newer launcher is
// offered; `update_install` checks again, downloads the signed bundle beside the launcher,
// verifies it against the pinned key, puts it in place and restarts the launcher, with
// "update://progress" events throughout.
//
// The updater has an HTTP client of its own: the system's certificate store, its own User-Agent,
// no bearer token, https only (redirects too), and the limits of UpdaterSettings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/client/http_client.hpp"
#include "lib/app_error.hpp"
#include "lib/command.hpp"
#include "lib/json.hpp"
#include "lib/services.hpp"
#include "updater/manifest.hpp"
#include "updater/update_settings.hpp"

namespace mavlet {

struct UpdateCheckResult {
  bool available = false;
  std::string currentVersion;
  std::optional<std::string> version;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  // Null when this launcher can install an update itself; else why not: "package-manager" (the
  // package manager owns its files) or "not-writable" (this user cannot write its folder). The
  // interface then tells the user how to update in place of offering the install.
  std::optional<std::string> installBlocked;

  bool operator==(const UpdateCheckResult&) const = default;
};

template <>
struct JsonRecord<UpdateCheckResult> {
  static constexpr std::string_view name = "UpdateCheckResult";
  static constexpr auto fields =
      std::make_tuple(required("available", &UpdateCheckResult::available),
                      required("currentVersion", &UpdateCheckResult::currentVersion),
                      optional("version", &UpdateCheckResult::version),
                      optional("notes", &UpdateCheckResult::notes),
                      optional("pubDate", &UpdateCheckResult::pubDate),
                      optional("installBlocked", &UpdateCheckResult::installBlocked));
};

// The payload of "update://progress".
struct UpdateProgress {
  std::string phase;  // "downloading", "installing", "done", "error"
  std::uint64_t downloadedBytes = 0;
  std::optional<std::uint64_t> totalBytes;
  std::optional<std::string> message;

  bool operator==(const UpdateProgress&) const = default;
};

template <>
struct JsonRecord<UpdateProgress> {
  static constexpr std::string_view name = "UpdateProgress";
  static constexpr auto fields =
      std::make_tuple(required("phase", &UpdateProgress::phase),
                      required("downloadedBytes", &UpdateProgress::downloadedBytes),
                      optional("totalBytes", &UpdateProgress::totalBytes),
                      optional("message", &UpdateProgress::message));
};

inline constexpr std::string_view kUpdateEvent = "update://progress";

// The update checker: the endpoint with its placeholders filled in, the running version, and the
// client that asks it.
struct Updater {
  std::string url;
  Version current;
  UpdaterSettings settings;
  HttpClient client;
};

// Upstream "invalid update endpoint: ...", "updater endpoint rejected: ..." (not https) or
// "updater init failed: ...".
Outcome<Updater> build_updater(const UpdaterSettings& settings);

// What the endpoint offers that is newer than the running launcher.
struct UpdateOffer {
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  BundleEntry bundle;
};

// One exchange with the endpoint: no update (nullopt), the offer, or the description of the
// fault (which follows "update check failed: ").
Result<std::optional<UpdateOffer>, std::string> check_for_update(Updater& updater);

// `executable` is the launcher an install would replace.
Outcome<UpdateCheckResult> run_update_check(const std::filesystem::path& executable,
                                            const UpdaterSettings& settings = {});

// The whole install; with `restart` it ends in services.program.restart, which does not return
// unless it failed.
Outcome<Done> run_update_install(Services& services, bool restart,
                                 const UpdaterSettings& settings = {});

CommandReply update_check(CommandCall& call);
CommandReply update_install(CommandCall& call);

}  // namespace mavlet
