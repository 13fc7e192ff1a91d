#include "installer/install_record.hpp"

#include <set>

#include "installer/install_paths.hpp"
#include "installer/path_safety.hpp"
#include "lib/atomic_file.hpp"

namespace mavlet {

bool is_sound_record(const InstallRecord& record) {
  if (!is_folder_name(record.version) || record.installedAtUnix < 0) return false;
  const std::filesystem::path game_dir(record.gameDir);
  if (!game_dir.is_absolute() || record.gameDir.find('\0') != std::string::npos) return false;
  for (const auto& part : game_dir) {
    if (part == "." || part == "..") return false;
  }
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
