#pragma once
// The one writer of the files the program keeps for itself (release.json, pack descriptions,
// install records): the bytes go to a temporary file beside the target, are synced to disk, and
// the temporary file is renamed over the target. A reader therefore finds either the old file or
// the new one, never a truncated mix, even when the process or the machine stops half-way.

#include <filesystem>
#include <string_view>

#include "commands/app_error.hpp"

namespace mavlet {

// Replaces `path` (or creates it) with exactly `bytes`. The folder must exist. Io on failure, and
// then `path` is as it was and no temporary file is left behind.
Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mavlet
