#pragma once
// One install or revert per product at a time. The interface's busy state is no lock: a second
// window, the headless runner or a quick double click could start a second job, which would back
// up the first job's half-written files as "originals". The lock (lib/file_lock.hpp) holds across
// processes and is released by the kernel when its holder ends, crash included: a journal whose
// lock is free belongs to a job that is gone.
//
// Jobs of two products may share a game folder, and an install refuses files that another
// product's record claims there. Checked while another product's install is between its own check
// and its record, that check finds no record, and both packs write one file: no order of the two
// reverts then brings the game's own file back. So an install or revert also holds its game
// folder's lock from its checks to its record. It is taken after the product's lock and waited
// for, and a job holding it waits for nothing else: two jobs never wait for each other.

#include <filesystem>

#include "lib/app_error.hpp"
#include "lib/file_lock.hpp"

namespace mavlet {

// Install "..." for a product whose lock is held.
AppError product_busy_error();

// The lock of the game folder whose canonical_form is `canonical_game`, once every other job in
// it has let it go; Io when it cannot be taken.
Outcome<FileLock> lock_game_folder(const std::filesystem::path& data,
                                   const std::filesystem::path& canonical_game);

}  // namespace mavlet
