#include "lib/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mavlet {

Result<FileLock, int> try_lock_file(const std::filesystem::path& path) {
  std::error_code made;
  std::filesystem::create_directories(path.parent_path(), made);
  if (made) return fail(made.value());
  // A file description of its own per call, so that two holders in one process exclude each
  // other as well.
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return fail(errno);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return fail(errno);
  return FileLock(std::move(fd));
}

std::filesystem::path jobs_folder(const std::filesystem::path& data_dir) {
  return data_dir / "jobs";
}

std::filesystem::path download_lock_file(const std::filesystem::path& data_dir,
                                         const std::string& product_id) {
  return jobs_folder(data_dir) / "downloads" / (product_id + ".lock");
}

}  // namespace mavlet
