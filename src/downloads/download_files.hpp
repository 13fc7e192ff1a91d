#pragma once
// What the download subsystem keeps on disk and tells the interface:
//
//   {data dir}/downloads/{productId}/{version}/release.json     the choice of the last run
//                                             /pack.mpk          the base pack, verified
//                                             /pack.{c}.mpk      the pack of component c
//                                             /pack*.mpk.part    a pack while it downloads
//                                             /pack*.mpk.json    the description of a verified pack
//
// The install job finds packs by exactly these names. The descriptions are written through the
// atomic writer; a pack reaches its final name only by a rename after its digest matched.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/pack_records.hpp"
#include "lib/services.hpp"

namespace mavlet {

inline constexpr std::string_view kDownloadEvent = "download://progress";
inline constexpr std::string_view kReleaseSidecarName = "release.json";
inline constexpr std::string_view kPartSuffix = ".part";
inline constexpr std::string_view kSidecarSuffix = ".json";

// {data dir}/downloads; only computed. Download "no app data dir: {reason}" when the data folder
// is unknown.
Outcome<std::filesystem::path> downloads_dir(const AppPaths& paths);

// Removes one product's folder with every version in it, on the blocking pool. Nothing to
// remove, or a file that will not go, is no failure: what is left is only what a later run
// checks again anyway.
void remove_product_downloads(TaskRunner& tasks, const std::filesystem::path& product_dir);

// "pack.mpk" for no component or an empty one, else "pack.{component}.mpk".
std::string pack_file_name(const std::optional<std::string>& component);

// The refusals of values that would become names on disk (Download errors), made before any path
// is built from them.
Outcome<Done> check_product_id(std::string_view product_id);
Outcome<Done> check_version(std::string_view version);
Outcome<Done> check_component(std::string_view component);

// The description written beside a verified pack: five members in ascending order of their names.
struct PackDescription {
  std::string component;  // "" for the base pack
  std::string productId;
  std::string sha256;  // lower case
  std::uint64_t sizeBytes = 0;
  std::string version;

  bool operator==(const PackDescription&) const = default;
};

template <>
struct JsonRecord<PackDescription> {
  static constexpr std::string_view name = "PackDescription";
  static constexpr auto fields = std::make_tuple(required("component", &PackDescription::component),
                                                 required("productId", &PackDescription::productId),
                                                 required("sha256", &PackDescription::sha256),
                                                 required("sizeBytes", &PackDescription::sizeBytes),
                                                 required("version", &PackDescription::version));
};

// Writes "{pack file}.json" in `version_dir` from the ticket: its product, version, size and
// checksum (lower-cased), with the component ("" for none).
Outcome<Done> write_pack_sidecar(const std::filesystem::path& version_dir,
                                 const std::string& pack_file,
                                 const std::optional<std::string>& component, const Ticket& ticket);

// release.json of a version folder.
Outcome<Done> write_release_sidecar(const std::filesystem::path& version_dir,
                                    const ReleaseSidecar& sidecar);
// nullopt when the file is missing, unreadable or not a ReleaseSidecar; none of these is an error.
std::optional<ReleaseSidecar> read_release_sidecar(const std::filesystem::path& version_dir);

// The payload of "download://progress".
struct DownloadProgress {
  std::string downloadId;  // always the product id
  std::string productId;
  std::string version;
  std::string state;  // one of the kState* texts
  std::uint64_t downloadedBytes = 0;
  std::uint64_t totalBytes = 0;
  std::optional<std::string> error;

  bool operator==(const DownloadProgress&) const = default;
};

template <>
struct JsonRecord<DownloadProgress> {
  static constexpr std::string_view name = "DownloadProgress";
  static constexpr auto fields = std::make_tuple(
      required("downloadId", &DownloadProgress::downloadId),
      required("productId", &DownloadProgress::productId),
      required("version", &DownloadProgress::version), required("state", &DownloadProgress::state),
      required("downloadedBytes", &DownloadProgress::downloadedBytes),
      required("totalBytes", &DownloadProgress::totalBytes),
      optional("error", &DownloadProgress::error));
};

inline constexpr std::string_view kStateRunning = "running";
inline constexpr std::string_view kStatePaused = "paused";
inline constexpr std::string_view kStateVerifying = "verifying";
inline constexpr std::string_view kStateDone = "done";
inline constexpr std::string_view kStateCancelled = "cancelled";
inline constexpr std::string_view kStateError = "error";

// Sends one "download://progress" event. Never fails towards the caller: an event the interface
// misses is made good by the next one, since every event carries absolute counts.
void emit_download_progress(EventSink& events, const std::string& product_id,
                            const std::string& version, std::string_view state,
                            std::uint64_t downloaded_bytes, std::uint64_t total_bytes,
                            std::optional<std::string> error = std::nullopt);
void emit_download_progress(EventSink& events, const DownloadProgress& progress);

}  // namespace mavlet
