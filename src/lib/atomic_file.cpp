#include "lib/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

namespace mavlet {
namespace {

// Closes the descriptor and removes the temporary file unless it was renamed into place.
struct TempFile {
  int fd = -1;
  std::string path;
  bool renamed = false;
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!renamed && !path.empty()) ::unlink(path.c_str());
  }
};

Outcome<Done> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Done{};
}

// `keep_mode`: the permission bits the new file must have; none: the user's umask decides, like
// for any file their programs write.
Outcome<Done> write_replacing(const std::filesystem::path& path, std::string_view bytes,
                              std::optional<mode_t> keep_mode) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  // A short dot name keeps the temporary file out of listings, out of the way of the real names
  // (it can never be taken for a pack or a description) and within the name limit whatever the
  // target is called. The process id and a counter keep two writers apart; O_EXCL makes sure
  // neither takes over a file it did not create.
  TempFile temp;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; temp.fd < 0; ++attempt) {
    const std::string name =
        ".mavlet-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    const std::string candidate = (folder / name).string();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp.fd = fd;
      temp.path = candidate;
    } else if (errno != EEXIST || attempt >= 100) {
      return fail(AppError::io_errno(errno));
    }
  }
  if (auto written = write_all(temp.fd, bytes); !written) return written;
  // open() masked the bits with the umask; a replaced file keeps exactly the bits it had.
  if (keep_mode && ::fchmod(temp.fd, *keep_mode) != 0) return fail(AppError::io_errno(errno));
  // Without the sync a crash shortly after the rename can leave the new name pointing at an empty
  // file on file systems that order metadata before data.
  if (::fsync(temp.fd) != 0) return fail(AppError::io_errno(errno));
  const int fd = temp.fd;
  temp.fd = -1;
  if (::close(fd) != 0) return fail(AppError::io_errno(errno));
  if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail(AppError::io_errno(errno));
  temp.renamed = true;
  // The rename itself lives in the folder; syncing it makes the new name survive a power cut.
  // A folder that cannot be opened or synced does not undo a write that has already happened.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Done{};
}

}  // namespace

Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return write_replacing(path, bytes, std::nullopt);
}

Outcome<Done> replace_file(const std::filesystem::path& chosen, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(chosen, ec);
  if (ec) return fail(AppError::io(ec));
  if (std::filesystem::is_symlink(target, ec)) {
    // A dangling link has nothing to follow: then the link itself is replaced.
    if (auto resolved = std::filesystem::canonical(target, ec); !ec) target = resolved;
  }
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) return write_replacing(target, bytes, std::nullopt);
  if (S_ISDIR(existing.st_mode)) return fail(AppError::io_errno(EISDIR));
  return write_replacing(target, bytes, existing.st_mode & 07777);
}

}  // namespace mavlet
