#include "lib/folder_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace mavlet {
namespace {

constexpr std::size_t kCopyBlock = 512 * 1024;

std::pair<std::string_view, std::string_view> split_last(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), rel};
  return {rel.substr(0, slash), rel.substr(slash + 1)};
}

std::string join(std::string_view parent, std::string_view name) {
  if (parent.empty()) return std::string(name);
  std::string out(parent);
  out += '/';
  out += name;
  return out;
}

std::vector<std::string_view> components(std::string_view rel) {
  std::vector<std::string_view> out;
  while (!rel.empty()) {
    const std::size_t slash = rel.find('/');
    out.push_back(rel.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rel.remove_prefix(slash + 1);
  }
  return out;
}

std::string ascii_folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The kernel refuses every step out of `root`: a ".." above it, an absolute link, a link whose
// target lies outside, and the /proc "magic" links that jump anywhere.
Sys<Fd> open_strictly_beneath(int root, std::string_view rel, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string path = rel.empty() ? std::string(".") : std::string(rel);
  for (int attempt = 0;; ++attempt) {
    const long fd = syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
    if (fd >= 0) return Fd(static_cast<int>(fd));
    // EAGAIN: a rename elsewhere raced the lookup and the kernel could not prove it safe.
    if ((errno == EAGAIN || errno == EINTR) && attempt < 16) continue;
    return fail(errno);
  }
}

// The absolute path the kernel gives an open handle: every link resolved.
std::optional<std::string> path_of(int fd) {
  char target[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(proc.c_str(), target, sizeof target);
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target || target[0] != '/') {
    return std::nullopt;
  }
  return std::string(target, static_cast<std::size_t>(size));
}

// `rel` as the path below `root` that it resolves to, for a path the kernel refused to resolve
// beneath the root although it may stay inside: an absolute link to a place in the game folder,
// or a relative one that steps up and back in. Its deepest existing part is resolved in full and
// must lie inside the root; the missing rest (and, with `keep_final`, the last name, which a link
// there must stay) follows as given. None when it leads outside.
std::optional<std::string> resolved_inside(int root, std::string_view rel, bool keep_final) {
  std::vector<std::string_view> parts = components(rel);
  std::vector<std::string_view> rest;
  if (keep_final && !parts.empty()) {
    rest.push_back(parts.back());
    parts.pop_back();
  }
  const auto root_path = path_of(root);
  if (!root_path) return std::nullopt;
  std::optional<std::string> resolved;
  while (!resolved) {
    std::string prefix;
    for (std::string_view part : parts) prefix = join(prefix, part);
    // Only a name is taken here, never data: what is opened below goes through the kernel's
    // check beneath the root once more.
    Fd found(::openat(root, prefix.empty() ? "." : prefix.c_str(), O_PATH | O_CLOEXEC));
    if (found.valid()) {
      resolved = path_of(found.get());
      if (!resolved) return std::nullopt;
    } else if (parts.empty()) {
      return std::nullopt;
    } else {
      rest.insert(rest.begin(), parts.back());
      parts.pop_back();
    }
  }
  std::string below;
  if (*resolved != *root_path) {
    const std::string root_prefix = *root_path == "/" ? "/" : *root_path + "/";
    if (!resolved->starts_with(root_prefix)) return std::nullopt;
    below = resolved->substr(root_prefix.size());
  }
  for (std::string_view part : rest) below = join(below, part);
  return below;
}

// Beneath `root`, following links whose target stays inside it wherever they point from.
Sys<Fd> open_beneath(int root, std::string_view rel, int flags) {
  auto opened = open_strictly_beneath(root, rel, flags);
  if (opened || opened.error() != EXDEV) return opened;
  const auto inside = resolved_inside(root, rel, (flags & O_NOFOLLOW) != 0);
  if (!inside) return fail(EXDEV);
  return open_strictly_beneath(root, *inside, flags);
}

// The process's file creation mask, read once: umask() itself can only be read by changing it,
// which would race with every other thread creating files.
mode_t process_umask() {
  static const mode_t mask = [] {
    mode_t found = 0777;  // unknown: always set the mode explicitly
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return found;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        found = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
    return found;
  }();
  return mask;
}

std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The names in folder `rel_dir` on disk by their ASCII-folded form.
OpenFolder::Names& listing_of(OpenFolder& folder, std::string_view rel_dir);

}  // namespace

std::string new_temp_tag() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got < sizeof value) {
    // No kernel randomness (a very old kernel): still a name nobody would have chosen.
    value ^=
        static_cast<std::uint64_t>(::getpid()) << 32 ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return hex64(value);
}

bool is_temp_tag(std::string_view tag) {
  return tag.size() == 16 && tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string temp_name(const OpenFolder& folder, std::string_view name) {
  if (name.size() <= 200) return "." + std::string(name) + ".mavlet-" + folder.temp_tag;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a: only has to keep long names apart
  for (char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return ".mavlet-" + hex64(hash) + "-" + folder.temp_tag;
}

bool is_existing_folder(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Sys<OpenFolder> open_folder(const std::filesystem::path& dir) {
  if (dir.native().find('\0') != std::string::npos) return fail(EINVAL);
  const int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  OpenFolder folder;
  folder.path = dir;
  folder.root = Fd(fd);
  folder.temp_tag = new_temp_tag();
  return folder;
}

Sys<int> subfolder(OpenFolder& folder, std::string_view rel_dir, bool create) {
  if (rel_dir.empty()) return folder.root.get();
  if (auto found = folder.folders.find(rel_dir); found != folder.folders.end()) {
    return found->second.get();
  }
  auto opened = open_beneath(folder.root.get(), rel_dir, O_PATH | O_DIRECTORY);
  if (!opened && opened.error() == ENOENT && create) {
    const auto [parent_rel, name] = split_last(rel_dir);
    auto parent = subfolder(folder, parent_rel, true);
    if (!parent) return fail(parent.error());
    // EEXIST: made meanwhile, or a dangling link, which the second open then refuses.
    if (::mkdirat(*parent, std::string(name).c_str(), 0777) != 0 && errno != EEXIST) {
      return fail(errno);
    }
    opened = open_beneath(folder.root.get(), rel_dir, O_PATH | O_DIRECTORY);
  }
  if (!opened) return fail(opened.error());
  const int fd = opened->get();
  folder.folders.emplace(std::string(rel_dir), std::move(opened).value());
  return fd;
}

Sys<EntryInfo> entry_info(OpenFolder& folder, std::string_view rel) {
  const auto [parent_rel, name] = split_last(rel);
  auto parent = subfolder(folder, parent_rel, false);
  if (!parent) {
    if (parent.error() == ENOENT || parent.error() == ENOTDIR) return EntryInfo{};
    return fail(parent.error());
  }
  struct stat st {};
  if (::fstatat(*parent, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return EntryInfo{};
    return fail(errno);
  }
  EntryInfo info;
  info.mode = st.st_mode & 07777;
  if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::file;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::folder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = EntryKind::link;
  } else {
    info.kind = EntryKind::other;
  }
  return info;
}

Sys<Fd> open_regular_file(OpenFolder& folder, std::string_view rel, bool follow_final_link) {
  // O_NONBLOCK: opening a fifo for reading would otherwise wait for a writer.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | (follow_final_link ? 0 : O_NOFOLLOW);
  auto opened = open_beneath(folder.root.get(), rel, flags);
  if (!opened) return fail(opened.error());
  struct stat st {};
  if (::fstat(opened->get(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  return std::move(opened).value();
}

namespace {

// Keeps the first of two spellings in byte order, so the choice does not depend on the order in
// which a folder lists its names.
void add_name(OpenFolder::Names& names, std::string_view name) {
  auto [slot, added] = names.emplace(ascii_folded(name), std::string(name));
  if (!added && name < slot->second) slot->second = std::string(name);
}

OpenFolder::Names& listing_of(OpenFolder& folder, std::string_view rel_dir) {
  if (auto found = folder.listings.find(rel_dir); found != folder.listings.end()) {
    return found->second;
  }
  OpenFolder::Names names;
  if (auto fd = subfolder(folder, rel_dir, false)) {
    const int listed = ::openat(*fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") add_name(names, name);
      }
      ::closedir(dir);
    } else if (listed >= 0) {
      ::close(listed);
    }
  }
  return folder.listings.emplace(std::string(rel_dir), std::move(names)).first->second;
}

}  // namespace

std::string match_case(OpenFolder& folder, std::string_view rel) {
  std::string actual;
  for (std::string_view name : components(rel)) {
    // The exact name first: one lookup, and the common case; a folder opened before needs none.
    if (folder.folders.contains(join(actual, name))) {
      actual = join(actual, name);
      continue;
    }
    if (auto parent = subfolder(folder, actual, false)) {
      struct stat st {};
      if (::fstatat(*parent, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        actual = join(actual, name);
        continue;
      }
    }
    const std::string folded = ascii_folded(name);
    std::string_view chosen = name;
    if (auto planned = folder.planned.find(actual); planned != folder.planned.end()) {
      if (auto found = planned->second.find(folded); found != planned->second.end()) {
        chosen = found->second;
      }
    }
    if (chosen == name) {
      const auto& names = listing_of(folder, actual);
      if (auto found = names.find(folded); found != names.end()) chosen = found->second;
    }
    actual = join(actual, chosen);
  }
  return actual;
}

void plan_entry(OpenFolder& folder, std::string_view rel) {
  std::string parent;
  for (std::string_view name : components(rel)) {
    add_name(folder.planned[parent], name);
    parent = join(parent, name);
  }
}

Outcome<Done> replace_file(OpenFolder& folder, std::string_view rel, mode_t mode,
                           const FillFile& fill, Durability durability) {
  const auto [parent_rel, name_view] = split_last(rel);
  auto parent = subfolder(folder, parent_rel, true);
  if (!parent) return fail(AppError::io_errno(parent.error()));
  const std::string name(name_view);
  const std::string temp = temp_name(folder, name);
  auto create = [&] {
    return Fd(::openat(*parent, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode != 0 ? mode : 0666));
  };
  Fd file = create();
  if (!file.valid() && errno == EEXIST) {
    // Only this job, or the crashed one whose tag its recovery took over, knows this name.
    ::unlinkat(*parent, temp.c_str(), 0);
    file = create();
  }
  if (!file.valid()) return fail(AppError::io_errno(errno));
  auto discard = [&](AppError error) -> Outcome<Done> {
    ::unlinkat(*parent, temp.c_str(), 0);
    return fail(std::move(error));
  };
  // The mode is given to openat already; only bits the umask took away need a second call.
  if (mode != 0 && (mode & process_umask()) != 0 && ::fchmod(file.get(), mode) != 0) {
    return discard(AppError::io_errno(errno));
  }
  if (auto filled = fill(file.get()); !filled) return discard(std::move(filled).error());
  // Without the sync a crash shortly after the rename can leave the new name pointing at an empty
  // file on file systems that order metadata before data. An install syncs once for all its files
  // instead: a crash before it is recorded is undone from the backups and the journal, which are
  // on disk by then, and syncing thousands of small files would be the whole cost.
  if (durability == Durability::synced && ::fsync(file.get()) != 0) {
    return discard(AppError::io_errno(errno));
  }
  if (::close(file.release()) != 0) return discard(AppError::io_errno(errno));
  // The rename itself lives in the folder; syncing it makes the new name survive a power cut. A
  // folder that cannot be synced does not undo a replacement that has already happened.
  auto settle = [&]() -> Outcome<Done> {
    if (durability == Durability::synced) {
      Fd dir(::openat(*parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.valid()) ::fsync(dir.get());
    }
    return Done{};
  };
  // An existing file is swapped with the new one in one step and then removed: ext4 would
  // otherwise flush every file renamed over another at once (its guard for programs that never
  // sync), which costs more than the whole copy; our own durability comes from the backups, the
  // journal and the sync before the record.
  struct stat st {};
  if (::fstatat(*parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
    if (::renameat2(*parent, temp.c_str(), *parent, name.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlinkat(*parent, temp.c_str(), 0);
      return settle();
    }
    if (errno != EINVAL && errno != ENOSYS) return discard(AppError::io_errno(errno));
  }
  // rename() replaces whatever `name` is without following it, so a link swapped in after the
  // checks is itself replaced, never written through; a folder there makes it fail.
  if (::renameat(*parent, temp.c_str(), *parent, name.c_str()) != 0) {
    return discard(AppError::io_errno(errno));
  }
  return settle();
}

namespace {

// The regular file `name` in the folder `parent` of `from`, looked up once for transfer_file.
struct SourceFile {
  int parent = -1;
  std::string name;
  struct stat st {};
};

// What is at `from_rel`, or the errno of its lookup.
Sys<SourceFile> look_up_source(OpenFolder& from, std::string_view from_rel) {
  const auto [parent_rel, name] = split_last(from_rel);
  auto parent = subfolder(from, parent_rel, false);
  if (!parent) return fail(parent.error());
  SourceFile source{*parent, std::string(name), {}};
  if (::fstatat(source.parent, source.name.c_str(), &source.st, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail(errno);
  }
  return source;
}

Outcome<Done> transfer_regular(OpenFolder& from, std::string_view from_rel,
                               const SourceFile& source, OpenFolder& to, std::string_view to_rel,
                               Transfer how) {
  const auto [to_parent_rel, to_name_view] = split_last(to_rel);
  auto to_parent = subfolder(to, to_parent_rel, true);
  if (!to_parent) return fail(AppError::io_errno(to_parent.error()));
  const std::string to_name(to_name_view);
  const std::string& from_name = source.name;
  const int from_parent = source.parent;

  // Where the file system cannot give the file a second name or take it across, it is copied.
  auto no_link_here = [](int error) {
    return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP ||
           error == ENOSYS;
  };
  if (how == Transfer::move) {
    if (::renameat(from_parent, from_name.c_str(), *to_parent, to_name.c_str()) == 0) {
      return Done{};
    }
    if (errno != EXDEV) return fail(AppError::io_errno(errno));
  } else if (::linkat(from_parent, from_name.c_str(), *to_parent, to_name.c_str(), 0) == 0) {
    return Done{};
  } else if (errno == EEXIST) {
    // Something is there already: the new name goes beside it and replaces it in one step.
    const std::string temp = temp_name(to, to_name);
    ::unlinkat(*to_parent, temp.c_str(), 0);  // ours, as in replace_file
    if (::linkat(from_parent, from_name.c_str(), *to_parent, temp.c_str(), 0) == 0) {
      const bool renamed = ::renameat(*to_parent, temp.c_str(), *to_parent, to_name.c_str()) == 0;
      const int error = errno;
      // Left when both names were the same file already, which rename() then leaves alone.
      ::unlinkat(*to_parent, temp.c_str(), 0);
      if (!renamed) return fail(AppError::io_errno(error));
      return Done{};
    }
    if (!no_link_here(errno)) return fail(AppError::io_errno(errno));
  } else if (!no_link_here(errno)) {
    return fail(AppError::io_errno(errno));
  }

  auto opened = open_regular_file(from, from_rel, /*follow_final_link=*/false);
  if (!opened) return fail(AppError::io_errno(opened.error()));
  return replace_file(to, to_rel, source.st.st_mode & 07777,
                      [&](int out) { return copy_file_data(opened->get(), out); });
}

}  // namespace

Outcome<Done> transfer_file(OpenFolder& from, std::string_view from_rel, OpenFolder& to,
                            std::string_view to_rel, Transfer how) {
  auto source = look_up_source(from, from_rel);
  if (!source) return fail(AppError::io_errno(source.error()));
  const mode_t type = source->st.st_mode;
  if (!S_ISREG(type)) {
    return fail(AppError::io_errno(S_ISDIR(type) ? EISDIR : S_ISLNK(type) ? ELOOP : EINVAL));
  }
  return transfer_regular(from, from_rel, *source, to, to_rel, how);
}

Outcome<bool> transfer_file_if_present(OpenFolder& from, std::string_view from_rel, OpenFolder& to,
                                       std::string_view to_rel, Transfer how) {
  auto source = look_up_source(from, from_rel);
  if (!source) {
    // ENOTDIR: a file where one of its folders would be.
    if (source.error() == ENOENT || source.error() == ENOTDIR) return false;
    return fail(AppError::io_errno(source.error()));
  }
  if (!S_ISREG(source->st.st_mode)) return false;
  auto transferred = transfer_regular(from, from_rel, *source, to, to_rel, how);
  if (!transferred) return fail(std::move(transferred).error());
  return true;
}

Fd hold_entry(OpenFolder& folder, std::string_view rel) {
  const auto [parent_rel, name] = split_last(rel);
  auto parent = subfolder(folder, parent_rel, false);
  if (!parent) return Fd();
  return Fd(::openat(*parent, std::string(name).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

Sys<Done> remove_file(OpenFolder& folder, std::string_view rel) {
  const auto [parent_rel, name] = split_last(rel);
  auto parent = subfolder(folder, parent_rel, false);
  if (!parent) return fail(parent.error() == ENOTDIR ? ENOENT : parent.error());
  ::unlinkat(*parent, temp_name(folder, name).c_str(), 0);
  if (::unlinkat(*parent, std::string(name).c_str(), 0) != 0) return fail(errno);
  return Done{};
}

void remove_empty_folders(OpenFolder& folder, std::vector<std::string> rels) {
  // In descending order every folder comes before the folder that holds it ("a/b" sorts after
  // "a", which it begins with).
  std::sort(rels.begin(), rels.end(), std::greater<>());
  rels.erase(std::unique(rels.begin(), rels.end()), rels.end());
  for (const std::string& rel : rels) {
    const auto [parent_rel, name] = split_last(rel);
    if (name.empty()) continue;
    auto parent = subfolder(folder, parent_rel, false);
    // unlinkat refuses a folder that holds anything (and a link: ENOTDIR).
    if (!parent || ::unlinkat(*parent, std::string(name).c_str(), AT_REMOVEDIR) != 0) continue;
    // A handle kept of the removed folder would have later files made inside a folder that no
    // name leads to.
    const std::string prefix = rel + "/";
    auto gone = [&](const auto& entry) {
      return entry.first == rel || std::string_view(entry.first).starts_with(prefix);
    };
    std::erase_if(folder.folders, gone);
    std::erase_if(folder.listings, gone);
    std::erase_if(folder.planned, gone);
    folder.listings.erase(std::string(parent_rel));
  }
}

Outcome<Done> copy_file_data(int from, int to) {
  if (::ioctl(to, FICLONE, from) == 0) return Done{};
  struct stat st {};
  if (::fstat(from, &st) != 0) return fail(AppError::io_errno(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t total = 0;
  bool copied_any = false;
  for (;;) {
    // Up to the size the file had when the copy began: no extra call to find its end.
    if (copied_any && total >= size) return Done{};
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1u << 30, 0);
    if (copied > 0) {
      copied_any = true;
      total += static_cast<std::uint64_t>(copied);
      continue;
    }
    if (copied == 0) return Done{};
    if (errno == EINTR) continue;
    // Not offered between these two files: copy by hand, as long as nothing moved yet.
    const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                             errno == EOPNOTSUPP || errno == EBADF;
    if (!unsupported || copied_any) return fail(AppError::io_errno(errno));
    break;
  }
  const std::unique_ptr<char[]> block(new char[kCopyBlock]);
  for (;;) {
    const ssize_t got = ::read(from, block.get(), kCopyBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    if (got == 0) return Done{};
    if (auto written = write_all(to, std::string_view(block.get(), static_cast<std::size_t>(got)));
        !written) {
      return written;
    }
  }
}

Outcome<Done> sync_file_system(const OpenFolder& folder) {
  // syncfs refuses the O_PATH handle of the folder itself.
  Fd dir(::openat(folder.root.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || ::syncfs(dir.get()) != 0) return fail(AppError::io_errno(errno));
  return Done{};
}

}  // namespace mavlet
