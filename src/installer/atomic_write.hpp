#pragma once
// Writes a whole small file so that a crash leaves the old file or the new one, never part of
// either: a temporary file beside it, fsync, rename over it, fsync of the folder.

#include <filesystem>
#include <string_view>

#include "commands/app_error.hpp"

namespace mavlet {

// The folder must exist. Io on any failure; the temporary file is then removed.
Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mavlet
