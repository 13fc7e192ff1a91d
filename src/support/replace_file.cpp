#include "support/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

namespace mavlet {
namespace {

// Hidden, short (a long target name must not push it past the file system's name limit) and
// unlikely to meet another writer's name.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  const std::uint64_t value = (static_cast<std::uint64_t>(source()) << 32) | source();
  std::string name = ".mavlet-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(value >> shift) & 0xF];
  name += ".part";
  return target.parent_path() / name;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Outcome<Done> replace_file(const std::filesystem::path& chosen, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(chosen, ec);
  if (ec) return fail(AppError::io(ec));
  if (std::filesystem::is_symlink(target, ec)) {
    // A dangling link has nothing to follow: then the link itself is replaced.
    if (auto resolved = std::filesystem::canonical(target, ec); !ec) target = resolved;
  }

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(AppError::io_errno(EISDIR));
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;

  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporary_beside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0 && errno != EEXIST) return fail(AppError::io_errno(errno));
  }
  if (fd < 0) return fail(AppError::io_errno(EEXIST));

  const auto give_up = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(AppError::io_errno(error));
  };
  if (!write_all(fd, bytes)) return give_up(errno);
  // open() masked the bits with the umask; an existing file keeps exactly the bits it had.
  if (exists && ::fchmod(fd, mode) != 0) return give_up(errno);
  // Flushed before the rename, so a crash cannot leave the target replaced by a hollow file.
  if (::fsync(fd) != 0) return give_up(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(AppError::io_errno(error));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(AppError::io_errno(error));
  }
  return Done{};
}

}  // namespace mavlet
