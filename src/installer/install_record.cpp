#include "installer/install_record.hpp"

#include <set>

#include "detect/path_safety.hpp"
#include "installer/install_paths.hpp"
#include "lib/atomic_file.hpp"

namespace mavlet {

bool is_sound_game_dir(std::string_view game_dir) {
  const std::filesystem::path path(game_dir);
  if (!path.is_absolute() || game_dir.find('\0') != std::string_view::npos) return false;
  for (const auto& part : path) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

bool is_sound_record(const InstallRecord& record) {
  if (!is_folder_name(record.version) || record.installedAtUnix < 0) return false;
  if (!is_sound_game_dir(record.gameDir)) return false;
  std::set<std::string_view> files;
  for (const std::string& file : record.files) {
    if (!is_normal_pack_path(file)) return false;
    files.insert(file);
  }
  for (const std::string& file : record.backedUp) {
    if (!files.contains(file)) return false;
  }
  return true;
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
