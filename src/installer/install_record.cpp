/*
 * Turns JSON text into install records that a revert can act on, and writes them back. Decoding
 * checks the form, then is_sound_record checks the fields, partly against each other; the listing
 * and the journal reader rely on the same judgement. Writing does not judge, so an unsound record
 * would be stored and refused only when read.
 */
#include "installer/install_record.hpp"

#include <set>

#include "detect/path_safety.hpp"
#include "installer/install_paths.hpp"
#include "lib/atomic_file.hpp"
#include "lib/file_io.hpp"

namespace mavlet {

bool is_sound_game_dir(std::string_view game_dir) {
  const std::filesystem::path path(game_dir);
  // A string_view can hold a NUL, but system calls stop at it: /g, NUL, /x would be opened as /g.
  if (!path.is_absolute() || game_dir.find('\0') != std::string_view::npos) return false;
  for (const auto& part : path) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

bool is_sound_record(const InstallRecord& record) {
  if (!is_folder_name(record.version) || record.installedAtUnix < 0) return false;
  if (!is_sound_game_dir(record.gameDir)) return false;
  // Views into record.files, valid only while the record is unchanged. A file listed twice counts
  // once and is not refused.
  std::set<std::string_view> files;
  for (const std::string& file : record.files) {
    if (!is_normal_pack_path(file)) return false;
    files.insert(file);
  }
  for (const std::string& file : record.backedUp) {
    if (!files.contains(file)) return false;
  }
  if (record.createdFolders.empty()) return true;
  // The file a/b/c admits the created folders a and a/b, but not a/b/c itself.
  std::set<std::string> on_the_way;
  for (std::string_view file : files) {
    for (std::string& folder : folders_on_the_way(file)) on_the_way.insert(std::move(folder));
  }
  for (const std::string& folder : record.createdFolders) {
    if (!on_the_way.contains(folder)) return false;
  }
  return true;
}

std::vector<std::string> folders_on_the_way(std::string_view rel) {
  std::vector<std::string> folders;
  // For a/b/c the slashes at 1 and 3 give a, then a/b; a name without a slash gives nothing.
  for (std::size_t slash = rel.find('/'); slash != std::string_view::npos;
       slash = rel.find('/', slash + 1)) {
    folders.emplace_back(rel.substr(0, slash));
  }
  return folders;
}

std::vector<InstallRecord> list_install_records(const std::filesystem::path& data) {
  std::vector<InstallRecord> records;
  std::error_code error;
  // A missing folder sets `error` at once, so the loop never runs; a failed increment ends it with
  // the records read so far.
  for (std::filesystem::directory_iterator it(installs_folder(data), error), end;
       !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".json") continue;  // ".json" alone has no extension
    auto text = read_small_file(it->path(), kRecordCap);
    if (!text) continue;
    auto record = parse_install_record(*text);
    if (record) records.push_back(std::move(record).value());
  }
  return records;
}

Result<InstallRecord, std::string> parse_install_record(std::string_view text) {
  auto record = decode_json_text<InstallRecord>(text);
  if (!record) return fail(record.error().text());
  if (!is_sound_record(*record)) return fail(std::string("record names unsafe paths"));
  return std::move(record).value();
}

Outcome<Done> write_install_record(const std::filesystem::path& path, const InstallRecord& record) {
  return write_file_atomically(path, write_pretty_json(record));
}

}  // namespace mavlet
