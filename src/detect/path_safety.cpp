#include "detect/path_safety.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace mavlet {
namespace {

namespace fs = std::filesystem;

AppError install_error(std::string_view text) {
  return AppError::install(std::string(text));
}

}  // namespace

std::optional<fs::path> canonical_form(const fs::path& path) {
  // With a NUL byte the system would resolve only the text before it.
  if (path.empty() || path.native().find('\0') != std::string::npos) return std::nullopt;
  // The name the kernel gives the opened item: every link resolved, in three system calls where
  // realpath() would ask about each component in turn.
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char target[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(proc.c_str(), target, sizeof target);
  ::close(fd);
  if (size > 0 && static_cast<std::size_t>(size) < sizeof target && target[0] == '/') {
    return fs::path(std::string(target, static_cast<std::size_t>(size)));
  }
  // Without /proc.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return fs::path(resolved.get());
}

namespace {

// Component-wise: "/games/x" is inside "/games" but "/gamesx" is not. Both are canonical, so no
// "." or ".." and no trailing separator can confuse the comparison.
bool starts_with(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

// The canonical form of the deepest part of `path` that exists, with the rest of its components
// after it; none for a relative path or one of which nothing exists.
std::optional<fs::path> resolved_as_far_as_exists(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  std::vector<fs::path> missing;
  fs::path existing = path.lexically_normal();
  std::optional<fs::path> resolved;
  while (!(resolved = canonical_form(existing))) {
    if (!existing.has_relative_path()) return std::nullopt;
    if (existing.has_filename()) missing.push_back(existing.filename());
    existing = existing.parent_path();
  }
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) *resolved /= *part;
  return resolved;
}

}  // namespace

Outcome<std::string> normalize_pack_path(std::string_view text) {
  std::string slashed(text);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  auto unsafe = [&] { return fail(AppError::install("unsafe path in pack: " + slashed)); };
  // A NUL byte would end the name where the system reads it, so the file written would not be
  // the file checked.
  if (slashed.empty() || slashed.front() == '/' ||
      slashed.find_first_of(std::string_view(":\0", 2)) != std::string::npos) {
    return unsafe();
  }
  std::string out;
  std::string_view rest = slashed;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return unsafe();
    if (!out.empty()) out += '/';
    out += segment;
  }
  if (out.empty()) return unsafe();
  return out;
}

bool is_normal_pack_path(std::string_view rel) {
  auto normal = normalize_pack_path(rel);
  return normal && *normal == rel;
}

Outcome<Done> ensure_inside_game_dir(const fs::path& game_dir, std::string_view rel) {
  const auto game = canonical_form(game_dir);
  if (!game) return fail(install_error(kBadGameDir));
  return ensure_inside_canonical(*game, game_dir, rel);
}

Outcome<Done> ensure_inside_canonical(const fs::path& canonical_game, const fs::path& game_dir,
                                      std::string_view rel) {
  // The deepest ancestor that exists (links followed) is the deepest that opens.
  fs::path ancestor = game_dir / fs::path(std::string(rel));
  std::optional<fs::path> resolved;
  while (!(resolved = canonical_form(ancestor))) {
    if (!ancestor.has_relative_path() || ancestor.parent_path() == ancestor) {
      return fail(install_error(kBadInstallPath));
    }
    ancestor = ancestor.parent_path();
  }
  if (!starts_with(*resolved, canonical_game)) return fail(install_error(kLeavesGameDir));
  return Done{};
}

Outcome<Done> check_game_dir_allowed(const fs::path& game_dir, const AppPaths& paths) {
  const auto game = canonical_form(game_dir);
  if (!game) return fail(install_error(kBadGameDir));
  if (*game == game->root_path()) return fail(install_error(kDriveRoot));
  for (const fs::path& folder : paths.game_dir_rules.exact) {
    if (const auto refused = canonical_form(folder); refused && *refused == *game) {
      return fail(install_error(kSystemFolder));
    }
  }
  for (const fs::path& folder : paths.game_dir_rules.trees) {
    if (const auto refused = canonical_form(folder); refused && starts_with(*game, *refused)) {
      return fail(install_error(kSystemFolder));
    }
  }
  // Packs written into our own folders would be deleted, listed or installed from by ourselves,
  // and a journal planted there would be followed by the next start's recovery: the data folder
  // is refused with everything below it and everything above it (a user who picks ~/.local). It
  // may not exist yet, so its place is resolved as far as it exists.
  if (!paths.data_dir.empty()) {
    if (const auto data = resolved_as_far_as_exists(paths.data_dir);
        data && (starts_with(*game, *data) || starts_with(*data, *game))) {
      return fail(install_error(kSystemFolder));
    }
  }
  return Done{};
}

}  // namespace mavlet
