#pragma once
// Reading and writing install records (installs/<productId>.json) and install journals, which have
// the record's form. A record is read strictly (pack_records.hpp) and then judged as the revert
// will use it: it names the folders to write into and the files to delete, so a record that would
// reach outside its game folder or its backup folder is refused rather than followed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/pack_records.hpp"

namespace mavlet {

// Records above this size are no record of ours (one line per installed file).
inline constexpr std::size_t kRecordCap = 64 * 1024 * 1024;

// An absolute path without "." or ".." components (and without a NUL byte): a game folder as a
// record may hold it. Anything else would mean a different folder from another working folder,
// or after a link on the way changed.
bool is_sound_game_dir(std::string_view game_dir);

// The version names one folder, installedAtUnix is not negative, gameDir is an absolute path
// without "." or ".." components, every text of files and backedUp is a clean relative path, every
// backed-up text is also in files, and every created folder is a folder on the way to one of the
// files (a record that names others would have the revert remove folders it never made).
bool is_sound_record(const InstallRecord& record);

// The record in a file's text, when it decodes and is sound.
Result<InstallRecord, std::string> parse_install_record(std::string_view text);

// The sound records of the installs folder, in listing order: unreadable, misnamed and unsound
// files are skipped, and a missing folder holds none.
std::vector<InstallRecord> list_install_records(const std::filesystem::path& data);

// The folders on the way to `rel` ("a/b/c" gives "a", "a/b"), outermost first.
std::vector<std::string> folders_on_the_way(std::string_view rel);

// The pretty file form, written atomically. Io on failure.
Outcome<Done> write_install_record(const std::filesystem::path& path, const InstallRecord& record);

}  // namespace mavlet
