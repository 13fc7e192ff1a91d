#pragma once
// The one rule for ids that become names on disk. A product id or a release version names exactly
// one folder level under the application's folder, and a component becomes part of one file name
// ("pack.{component}.mpk"); a value that could name another level, or none, must never reach a
// path, least of all a recursive removal.

#include <string_view>

namespace mavlet {

// False for "", "." and "..", and for a text holding "/", "\", ":" or a NUL byte.
bool is_folder_name(std::string_view name);

// False for a text holding "/", "\", ":" or a NUL byte; the empty text passes.
bool is_file_name_part(std::string_view part);

}  // namespace mavlet
