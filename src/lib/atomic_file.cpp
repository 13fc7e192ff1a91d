#include "lib/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "lib/file_io.hpp"
#include "lib/folder_io.hpp"

namespace mavlet {
namespace {

// `keep_mode`: the permission bits the new file must have; none: the user's umask decides, like
// for any file their programs write.
Outcome<Done> write_replacing(const std::filesystem::path& path, std::string_view bytes,
                              std::optional<mode_t> keep_mode) {
  auto folder = open_folder(path.parent_path().empty() ? "." : path.parent_path());
  if (!folder) return fail(AppError::io_errno(folder.error()));
  // replace_file takes 0 for "as the umask says"; a file kept at no permission at all stays so.
  const mode_t mode = keep_mode.value_or(0);
  return replace_file(
      *folder, path.filename().native(), mode,
      [&](int fd) -> Outcome<Done> {
        if (keep_mode && *keep_mode == 0 && ::fchmod(fd, 0) != 0) {
          return fail(AppError::io_errno(errno));
        }
        return write_all(fd, bytes);
      },
      Durability::synced);
}

}  // namespace

Outcome<Done> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return write_replacing(path, bytes, std::nullopt);
}

Outcome<Done> replace_chosen_file(const std::filesystem::path& chosen, std::string_view bytes) {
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
