#pragma once
// One install or revert per product at a time. The interface's busy state is no lock: a second
// window, the headless runner or a quick double click could start a second job, which would back
// up the first job's half-written files as "originals". The lock (lib/file_lock.hpp) holds across
// processes and is released by the kernel when its holder ends, crash included: a journal whose
// lock is free belongs to a job that is gone.

#include "lib/app_error.hpp"

namespace mavlet {

// Install "..." for a product whose lock is held.
AppError product_busy_error();

}  // namespace mavlet
