#pragma once
// The writer of whole files by path (release.json, pack descriptions, install records, a saved
// attachment), on the one write-to-temporary-then-rename of the core (folder_io's replace_file,
// synced): the bytes go to a temporary file beside the target, are synced to disk, and the
// temporary file is renamed over the target. A reader therefore finds either the old file or
// the new one, never a truncated mix, even when the process or the machine stops half-way.

#include <filesystem>
#include <string_view>

#include "lib/app_error.hpp"

namespace mavlet {

// Replaces `path` (or creates it) with exactly `bytes`. The folder must exist. Io on failure, and
// then `path` is as it was and no temporary file is left behind.
Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The same for a file the user chose: a symbolic link at `chosen` is followed, so the file it
// names is the one replaced (a dangling link is replaced itself); an existing file keeps its
// permission bits; a folder is refused.
Outcome<Done> replace_chosen_file(const std::filesystem::path& chosen, std::string_view bytes);

}  // namespace mavlet
