#pragma once
// Reading and writing install records (installs/<productId>.json) and install journals, which have
// the record's form. A record is read strictly (pack_records.hpp) and then judged as the revert
// will use it: it names the folders to write into and the files to delete, so a record that would
// reach outside its game folder or its backup folder is refused rather than followed.

#include <filesystem>
#include <string>
#include <string_view>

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
// without "." or ".." components, every text of files and backedUp is a clean relative path, and
// every backed-up text is also in files.
bool is_sound_record(const InstallRecord& record);

// The record in a file's text, when it decodes and is sound.
Result<InstallRecord, std::string> parse_install_record(std::string_view text);

// The pretty file form, written atomically. Io on failure.
Outcome<Done> write_install_record(const std::filesystem::path& path, const InstallRecord& record);

}  // namespace mavlet
