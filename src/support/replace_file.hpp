#pragma once
// Writing a file the user chose, so that a failure never costs them the file that was there.

#include <filesystem>
#include <string_view>

#include "commands/app_error.hpp"

namespace mavlet {

// Writes `bytes` to a new temporary file beside `chosen` and renames it over it once it is
// complete and flushed. On any failure the temporary file is removed and whatever was there
// stays as it was. A symbolic link at `chosen` is followed, so the file it names is the one
// replaced; an existing file keeps its permission bits.
Outcome<Done> replace_file(const std::filesystem::path& chosen, std::string_view bytes);

}  // namespace mavlet
