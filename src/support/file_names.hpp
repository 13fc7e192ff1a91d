#pragma once
// File names that cross between the local disk and the service: the name an upload is sent
// under, the extension its size rule looks at, and the name a save dialog proposes.

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/utf8.hpp"

namespace mavlet {

// The last component of `path` as UTF-8 (lossy), or "attachment" when it has none.
std::string upload_file_name(const std::filesystem::path& path);

// True when the text after the last "." of `name` is "zip" in any ASCII case. A name without a
// ".", or whose only "." is its first character (".zip"), has no extension.
bool has_zip_extension(std::string_view name);

// What the save dialog proposes for a name the service gave: its last component (after the last
// "/" or "\"), without NUL and control characters; "attachment" when nothing usable is left. The
// service's name must not choose the folder, nor carry bytes a file system or dialog chokes on.
std::string proposed_save_name(std::string_view name);

}  // namespace mavlet
