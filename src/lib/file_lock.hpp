#pragma once
// Locks that hold across processes: an exclusive flock on a file of its own. The interface's busy
// state and a job's flags live in one process only, while a second launcher window, the headless
// runner or two runners may work on the same data folder at once. The kernel releases the lock
// when its holder ends, crash included, so a lock that is free belongs to no running job.
//
// The per-product locks live in the jobs folder of the data folder (the installer keeps its
// journals there too), where no product id, version or game file name can collide with them:
//
//   jobs/{productId}.lock             an install or revert of the product runs
//   jobs/downloads/{productId}.lock   a download of the product runs
//   jobs/game-folders/{digest}.lock   an install or revert writes into that game folder

#include <filesystem>
#include <string>
#include <utility>

#include "lib/file_io.hpp"
#include "lib/result.hpp"

namespace mavlet {

// Held while it lives; closing its descriptor releases the lock.
class FileLock {
 public:
  FileLock() = default;

 private:
  friend Result<FileLock, int> try_lock_file(const std::filesystem::path& path);
  friend Result<FileLock, int> wait_for_lock_file(const std::filesystem::path& path);
  explicit FileLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

// The lock of `path` (created with its folders when missing), or the errno value: EWOULDBLOCK when
// another holder has it, in this process or another.
Result<FileLock, int> try_lock_file(const std::filesystem::path& path);
// The same, waiting for another holder to let it go. Only for a lock that its holders take after
// every other lock they hold, and let go at the end of one job: no two waiters then wait for each
// other.
Result<FileLock, int> wait_for_lock_file(const std::filesystem::path& path);

std::filesystem::path jobs_folder(const std::filesystem::path& data_dir);
// `product_id` must be a folder name (lib/folder_name.hpp).
std::filesystem::path download_lock_file(const std::filesystem::path& data_dir,
                                         const std::string& product_id);

}  // namespace mavlet
