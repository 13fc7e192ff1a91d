#pragma once
// One install or revert per product at a time. The interface's busy state is no lock: a second
// window, the headless runner or a quick double click could start a second job, which would back
// up the first job's half-written files as "originals". The lock is an flock on a file of its own,
// so it is released by the kernel when its holder ends, crash included: a journal whose lock is
// free belongs to a job that is gone.

#include <filesystem>

#include "commands/app_error.hpp"
#include "installer/folder_io.hpp"

namespace mavlet {

struct ProductLock {
  Fd file;
};

// The lock of `lock_path` (created with its folder when missing), or EWOULDBLOCK when another job
// holds it, in this process or another.
Sys<ProductLock> try_lock_product(const std::filesystem::path& lock_path);

// Install "..." for a product whose lock is held.
AppError product_busy_error();

}  // namespace mavlet
