#include "lib/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mavlet {

namespace {

// `operation` is flock's: LOCK_EX, with LOCK_NB or without.
Result<Fd, int> locked_file(const std::filesystem::path& path, int operation) {
  std::error_code made;
  std::filesystem::create_directories(path.parent_path(), made);
  if (made) return fail(made.value());
  // A file description of its own per call, so that two holders in one process exclude each
  // other as well.
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return fail(errno);
  while (::flock(fd.get(), operation) != 0) {
    if (errno != EINTR) return fail(errno);
  }
  return fd;
}

}  // namespace

Result<FileLock, int> try_lock_file(const std::filesystem::path& path) {
  auto fd = locked_file(path, LOCK_EX | LOCK_NB);
  if (!fd) return fail(fd.error());
  return FileLock(std::move(fd).value());
}

Result<FileLock, int> wait_for_lock_file(const std::filesystem::path& path) {
  auto fd = locked_file(path, LOCK_EX);
  if (!fd) return fail(fd.error());
  return FileLock(std::move(fd).value());
}

std::filesystem::path jobs_folder(const std::filesystem::path& data_dir) {
  return data_dir / "jobs";
}

std::filesystem::path download_lock_file(const std::filesystem::path& data_dir,
                                         const std::string& product_id) {
  return jobs_folder(data_dir) / "downloads" / (product_id + ".lock");
}

}  // namespace mavlet
