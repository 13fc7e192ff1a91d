#pragma once
// The update bundle: a gzip tarball with one top-level folder that holds the launcher (and its
// desktop entry and pictures), or the launcher alone as a bare ELF executable. The rules are pure
// functions over bytes and names; `unpack_tarball` is the one that writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace mavlet {

// The launcher's place inside a release folder, and the desktop entry that marks a folder as one.
inline constexpr std::string_view kLauncherFileName = "mavlet-launcher";
inline constexpr std::string_view kDesktopFileName = "ir.mavlet.launcher.desktop";

enum class BundleKind { Tarball, Executable, Unknown };

// Told apart by the first bytes: gzip's 1F 8B, ELF's 7F "ELF".
BundleKind bundle_kind(std::string_view bytes);

// Whether the first bytes of a file are those of an executable for this build: ELF, the word
// size and byte order of this machine, an executable or position-independent one, this machine's
// instruction set.
Result<Done, std::string> check_executable_header(std::string_view header);

enum class EntryType { File, Folder, Other };

// The path of a tarball entry as its segments ("./" and repeated "/" dropped), or why it is
// refused: an absolute path, a ".." segment, an empty name, a byte that is no part of a name.
Result<std::vector<std::string>, std::string> entry_segments(std::string_view path);

struct UnpackLimits {
  std::uint64_t max_bytes = 0;
  std::uint64_t max_entries = 0;
};

// Unpacks the gzip tarball `bytes` into the empty folder `into` and returns the name of its one
// top-level folder. Refused (and then `into` may hold part of it, for the caller to remove): a
// damaged archive, entries that are not regular files or folders (links, devices, pipes), paths
// `entry_segments` refuses, more than one top-level name or a file at the top, a name given
// twice, and more bytes or entries than `limits` allow. Set-user-id, set-group-id and sticky bits
// are dropped; the process's umask applies as to every file it makes.
Result<std::string, std::string> unpack_tarball(std::string_view bytes,
                                                const std::filesystem::path& into,
                                                const UnpackLimits& limits);

}  // namespace mavlet
