#include "lib/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "installer/folder_io.hpp"

namespace mavlet {

Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  // Unique per writer, so two writers of the same file never share a temporary file.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temp =
      path.string() + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
  auto failed = [&](int error) -> Outcome<Done> {
    ::unlink(temp.c_str());
    return fail(AppError::io_errno(error));
  };
  Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.valid()) return fail(AppError::io_errno(errno));
  if (auto written = write_all(file.get(), bytes); !written) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::fsync(file.get()) != 0) return failed(errno);
  if (::close(file.release()) != 0) return failed(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return failed(errno);
  // The rename itself must reach the disk too, or a power cut could bring the old file back.
  Fd folder(::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return Done{};
}

}  // namespace mavlet
