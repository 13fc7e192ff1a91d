#pragma once
// Files for the tests' game and data folders, and a byte-for-byte picture of a folder tree to
// compare before and after.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "testing/temp_dir.hpp"

namespace mavlet::test {

// Writes `bytes` to `path`, creating its folders.
void write_text(const std::filesystem::path& path, std::string_view bytes);

// Every entry below `root` by its relative path: "file {mode} {content}" ("file {content}"
// without modes), "folder" or "link {target}". A missing root gives the empty map.
using FolderPicture = std::map<std::string, std::string>;
FolderPicture picture_of(const std::filesystem::path& root, bool with_modes = true);

}  // namespace mavlet::test
