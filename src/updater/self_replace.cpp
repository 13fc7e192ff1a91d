#include "updater/self_replace.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mavlet {
namespace {

namespace fs = std::filesystem;

std::string system_text(int error) {
  return std::strerror(error);
}

void remove_tree_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// A folder's entries reach the disk only with the folder itself.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Flushes the file system that holds `path`: everything unpacked there reaches the disk before
// the swap, so that a power cut right after it cannot leave a launcher of empty files.
void sync_file_system(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

bool is_plain_file(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names of the updater's temporary files and folders: ".{name}{kind}" and six characters of
// mkstemp's.
constexpr std::string_view kBundleKind = ".bundle-";
constexpr std::string_view kStagingKind = ".update-";
constexpr std::string_view kUnique = "XXXXXX";

std::string temporary_name(const std::string& name, std::string_view kind) {
  return "." + name + std::string(kind) + std::string(kUnique);
}

bool is_temporary_name(const std::string& entry, const std::string& name, std::string_view kind) {
  const std::string prefix = "." + name + std::string(kind);
  if (entry.size() != prefix.size() + kUnique.size() || !entry.starts_with(prefix)) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the entries of `folder` with the temporary names of `name` and `kind`.
void remove_temporaries(const fs::path& folder, const std::string& name, std::string_view kind) {
  std::error_code error;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (is_temporary_name(it->path().filename().string(), name, kind)) found.push_back(it->path());
  }
  for (const fs::path& path : found) remove_tree_quietly(path);
}

// Why no file can be made in `folder` (that takes the right to write to it and to search it), as
// the description of an install "beside" `beside`; nothing when one can.
std::optional<BlockedInstall> unwritable(const fs::path& folder, const fs::path& beside) {
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  return BlockedInstall{InstallBlock::NotWritable,
                        "cannot write beside " + beside.string() + ": " + system_text(errno)};
}

// A fresh staging folder "{where}/.{name}.update-XXXXXX".
Result<fs::path, std::string> make_staging(const fs::path& where, const std::string& name) {
  std::string pattern = (where / temporary_name(name, kStagingKind)).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail("cannot write beside " + where.string() + ": " + system_text(errno));
  }
  return fs::path(pattern);
}

// The new launcher inside the unpacked tree: there, a regular file, an executable of this build,
// and runnable (mode 0755) before it is put in place.
Result<Done, std::string> ready_launcher(const fs::path& launcher) {
  const int fd = ::open(launcher.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || !is_plain_file(launcher)) {
    if (fd >= 0) ::close(fd);
    return fail("the tarball holds no " + std::string(kLauncherFileName) + " in its folder");
  }
  char header[64];
  const ssize_t got = ::pread(fd, header, sizeof header, 0);
  auto checked = check_executable_header(std::string_view(header, got > 0 ? got : 0));
  if (checked && ::fchmod(fd, 0755) != 0) checked = fail("cannot make the new launcher runnable");
  ::close(fd);
  return checked;
}

Result<Done, std::string> install_executable(const BundleFile& bundle, std::string_view bytes,
                                             const fs::path& executable) {
  if (auto checked = check_executable_header(bytes.substr(0, 64)); !checked) {
    return checked;
  }
  if (::fchmod(bundle.fd, 0755) != 0 || ::fsync(bundle.fd) != 0) {
    return fail("cannot write the new launcher: " + system_text(errno));
  }
  if (::rename(bundle.path.c_str(), executable.c_str()) != 0) {
    return fail("cannot put the new launcher in place: " + system_text(errno));
  }
  sync_folder(executable.parent_path());
  return Done{};
}

// Outside a release folder: the tarball's launcher alone replaces the old one.
Result<Done, std::string> install_launcher_from(std::string_view bytes, const fs::path& executable,
                                                const UnpackLimits& limits) {
  const fs::path folder = executable.parent_path();
  auto staging = make_staging(folder, executable.filename().string());
  if (!staging) return fail(std::move(staging).error());
  const auto outcome = [&]() -> Result<Done, std::string> {
    auto top = unpack_tarball(bytes, *staging, limits);
    if (!top) return fail(std::move(top).error());
    const fs::path launcher = *staging / *top / kLauncherFileName;
    if (auto ready = ready_launcher(launcher); !ready) return ready;
    sync_file_system(*staging);
    if (::rename(launcher.c_str(), executable.c_str()) != 0) {
      return fail("cannot put the new launcher in place: " + system_text(errno));
    }
    sync_folder(folder);
    return Done{};
  }();
  remove_tree_quietly(*staging);
  return outcome;
}

// In a release folder: the unpacked folder and the old one trade places in one step, then the
// old tree (now in the staging folder) goes. Where the file system cannot trade two folders
// (NFS, FUSE file systems, kernels without renameat2), the new launcher alone takes the old one's
// place, as outside a release folder: the user gets the update, with the old folder's pictures.
Result<Done, std::string> install_release_folder(std::string_view bytes, const fs::path& executable,
                                                 const UnpackLimits& limits, SwapFolders swap) {
  const fs::path folder = executable.parent_path();
  const fs::path parent = folder.parent_path();
  auto staging = make_staging(parent, folder.filename().string());
  if (!staging) return fail(std::move(staging).error());
  const auto outcome = [&]() -> Result<Done, std::string> {
    auto top = unpack_tarball(bytes, *staging, limits);
    if (!top) return fail(std::move(top).error());
    const fs::path tree = *staging / *top;
    if (auto ready = ready_launcher(tree / kLauncherFileName); !ready) return ready;
    struct stat old_folder {};
    if (::stat(folder.c_str(), &old_folder) == 0) ::chmod(tree.c_str(), old_folder.st_mode & 0777);
    sync_file_system(*staging);
    if (swap(tree.c_str(), folder.c_str()) == 0) {
      sync_folder(parent);
      return Done{};
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return fail("cannot swap in the new release folder: " + system_text(errno));
    }
    if (::rename((tree / kLauncherFileName).c_str(), executable.c_str()) != 0) {
      return fail("cannot put the new launcher in place: " + system_text(errno));
    }
    sync_folder(folder);
    return Done{};
  }();
  remove_tree_quietly(*staging);
  return outcome;
}

}  // namespace

int swap_folders(const char* one, const char* other) {
  return ::renameat2(AT_FDCWD, one, AT_FDCWD, other, RENAME_EXCHANGE);
}

Result<BundleFile, std::string> create_bundle_file(const fs::path& executable) {
  std::string pattern =
      (executable.parent_path() / temporary_name(executable.filename().string(), kBundleKind))
          .string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return fail("cannot write beside " + executable.string() + ": " + system_text(errno));
  }
  return BundleFile{pattern, fd};
}

bool in_release_folder(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  return executable.filename() == kLauncherFileName && folder.has_parent_path() &&
         folder.parent_path() != folder && is_plain_file(folder / kDesktopFileName);
}

std::optional<BlockedInstall> install_blocked(std::string_view install_kind,
                                              const fs::path& executable) {
  if (install_kind == "deb") {
    return BlockedInstall{InstallBlock::PackageManager,
                          "this launcher was installed from a package; update it with the "
                          "system's package manager"};
  }
  if (executable.empty()) {
    return BlockedInstall{InstallBlock::NotWritable,
                          "there is no launcher to replace in this program"};
  }
  const fs::path folder = executable.parent_path();
  if (auto blocked = unwritable(folder, executable)) return blocked;
  if (in_release_folder(executable)) return unwritable(folder.parent_path(), folder);
  return std::nullopt;
}

Result<Done, std::string> install_bundle(const BundleFile& bundle, std::string_view bytes,
                                         const fs::path& executable, const UnpackLimits& limits,
                                         SwapFolders swap) {
  switch (bundle_kind(bytes)) {
    case BundleKind::Executable: {
      auto installed = install_executable(bundle, bytes, executable);
      if (!installed) ::unlink(bundle.path.c_str());
      return installed;
    }
    case BundleKind::Tarball:
      // The bytes stay readable through the caller's mapping; the name must not end up inside
      // the release folder that is about to be swapped out.
      ::unlink(bundle.path.c_str());
      return in_release_folder(executable) ? install_release_folder(bytes, executable, limits, swap)
                                           : install_launcher_from(bytes, executable, limits);
    case BundleKind::Unknown:
      break;
  }
  ::unlink(bundle.path.c_str());
  return fail(std::string("unrecognised update bundle"));
}

void remove_update_leftovers(const fs::path& executable) {
  if (executable.empty()) return;
  const fs::path folder = executable.parent_path();
  const std::string name = executable.filename().string();
  remove_temporaries(folder, name, kBundleKind);
  remove_temporaries(folder, name, kStagingKind);
  if (in_release_folder(executable)) {
    remove_temporaries(folder.parent_path(), folder.filename().string(), kStagingKind);
  }
}

}  // namespace mavlet
