/*
 * Names, describes and reports what the download job keeps on disk. The functions that take a path
 * or a file name use it as given, so callers pass ids, versions and components through the checks
 * before building paths from them. A pack's description is written once its digest has matched the
 * ticket, while release.json is written and read back through one record type. Refusals and failed
 * writes come back as an Outcome; folder removal, reading release.json and sending events return
 * no error.
 */
#include "downloads/download_files.hpp"

#include <fstream>
#include <iterator>

#include "lib/ascii.hpp"
#include "lib/atomic_file.hpp"
#include "lib/folder_name.hpp"

namespace mavlet {

Outcome<std::filesystem::path> downloads_dir(const AppPaths& paths) {
  // An empty data_dir stands for an unknown folder, and data_dir_error then supplies the reason.
  if (paths.data_dir.empty())
    return fail(AppError::download("no app data dir: " + paths.data_dir_error));
  return paths.data_dir / "downloads";
}

void remove_product_downloads(TaskRunner& tasks, const std::filesystem::path& product_dir) {
  tasks.run_blocking([&product_dir] {
    std::error_code ignored;
    std::filesystem::remove_all(product_dir, ignored);
  });
}

std::string pack_file_name(const std::optional<std::string>& component) {
  // Both spellings of the base pack, nullopt from the job and "" from a manifest, must lead to the
  // same file.
  if (!component || component->empty()) return "pack.mpk";
  return "pack." + *component + ".mpk";
}

Outcome<Done> check_product_id(std::string_view product_id) {
  if (!is_folder_name(product_id)) {
    return fail(AppError::download("product id cannot name a folder: " + std::string(product_id)));
  }
  return Done{};
}

Outcome<Done> check_version(std::string_view version) {
  if (!is_folder_name(version)) {
    return fail(AppError::download("version cannot name a folder: " + std::string(version)));
  }
  return Done{};
}

Outcome<Done> check_component(std::string_view component) {
  // An empty component passes, unlike an empty version, since pack_file_name leaves it out of the
  // name.
  if (!is_file_name_part(component)) {
    return fail(
        AppError::download("component cannot be part of a file name: " + std::string(component)));
  }
  return Done{};
}

Outcome<Done> write_pack_sidecar(const std::filesystem::path& version_dir,
                                 const std::string& pack_file,
                                 const std::optional<std::string>& component,
                                 const Ticket& ticket) {
  // The checksum has just been found equal to the digest, so only ASCII letters can differ in
  // case; lower-casing those gives the digest text itself.
  const PackDescription description{component.value_or(""), ticket.productId,
                                    ascii_lower(ticket.checksum.value), ticket.sizeBytes,
                                    ticket.version};
  // The suffix is added to the full name, so "pack.voice.mpk" is described by
  // "pack.voice.mpk.json".
  return write_file_atomically(version_dir / (pack_file + std::string(kSidecarSuffix)),
                               write_pretty_json(description));
}

Outcome<Done> write_release_sidecar(const std::filesystem::path& version_dir,
                                    const ReleaseSidecar& sidecar) {
  return write_file_atomically(version_dir / kReleaseSidecarName, write_pretty_json(sidecar));
}

std::optional<ReleaseSidecar> read_release_sidecar(const std::filesystem::path& version_dir) {
  const std::filesystem::path path = version_dir / kReleaseSidecarName;
  // Only a regular file is a description: a folder or device of that name is no release.json.
  std::error_code ec;
  // With an error code this does not throw, and a missing file gives false. Links are followed, so
  // a link to a regular file is read.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  auto sidecar = decode_json_text<ReleaseSidecar>(text);
  if (!sidecar) return std::nullopt;
  return std::move(sidecar).value();
}

void emit_download_progress(EventSink& events, const std::string& product_id,
                            const std::string& version, std::string_view state,
                            std::uint64_t downloaded_bytes, std::uint64_t total_bytes,
                            std::optional<std::string> error) {
  // The product id fills both downloadId and productId, so all versions of a product report under
  // one download id.
  emit_download_progress(events,
                         DownloadProgress{product_id, product_id, version, std::string(state),
                                          downloaded_bytes, total_bytes, std::move(error)});
}

void emit_download_progress(EventSink& events, const DownloadProgress& progress) {
  // A sink that fails must not end the job; the next event carries the full counts again.
  try {
    // The JSON is built inside the try too, so an exception from encoding is dropped like one from
    // the sink.
    events.emit(kDownloadEvent, write_record_json(progress));
  } catch (...) {
  }
}

}  // namespace mavlet
