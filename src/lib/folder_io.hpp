#pragma once
// File work below one folder (a game folder, a backup folder) that cannot leave it. The folder is
// opened once; every later path is resolved by the kernel beneath that handle (openat2 with
// RESOLVE_BENEATH), so a link or ".." that would lead outside fails with EXDEV instead of being
// followed, and a dangling link cannot make a file appear somewhere else. A link the kernel will
// not follow there although it stays inside (an absolute one into the folder, a relative one
// that steps up and back in) is resolved, and the place it leads to opened beneath the handle
// again. Relative paths are the "/"-separated texts of `normalize_pack_path`.
//
// Files are replaced through a temporary file beside them that is renamed over the old one only
// once it is complete, so a reader (or a crash) sees the old file or the new one, never half.
// Temporary names carry a random tag of the job (".{name}.mavlet-{tag}"), made when the folder is
// opened and kept in the install's journal: a file the user keeps under a name like ours is never
// taken for a leftover, and only the job and its recovery know which names are theirs.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/file_io.hpp"

namespace mavlet {

struct OpenFolder {
  std::filesystem::path path;  // as given; for joining and messages only
  Fd root;
  // Sub-folders opened so far, by relative path ("" is the root itself).
  std::map<std::string, Fd, std::less<>> folders;
  // By folder: ASCII-folded name -> the name spelled on disk (read once per folder) and the names
  // plan_entry recorded (see match_case).
  using Names = std::map<std::string, std::string>;
  std::map<std::string, Names, std::less<>> listings;
  std::map<std::string, Names, std::less<>> planned;
  // The tag of this job's temporary names (new_temp_tag); a recovery sets the crashed job's.
  std::string temp_tag;
};

// 16 lower-case hexadecimal digits from the kernel's randomness.
std::string new_temp_tag();
// True for a text new_temp_tag could have made.
bool is_temp_tag(std::string_view tag);
// The temporary name replace_file uses beside the file `name` below `folder`.
std::string temp_name(const OpenFolder& folder, std::string_view name);

// True when `path` names a folder (links followed).
bool is_existing_folder(const std::filesystem::path& path);

// Opens `dir`. Links in `dir` itself are followed: the user chose the folder by that name.
Sys<OpenFolder> open_folder(const std::filesystem::path& dir);

// The folder `rel_dir` below the root (created with its missing parents when `create`), as a
// handle owned by `folder`.
Sys<int> subfolder(OpenFolder& folder, std::string_view rel_dir, bool create);

enum class EntryKind { missing, file, folder, link, other };

struct EntryInfo {
  EntryKind kind = EntryKind::missing;
  mode_t mode = 0;  // permission bits
};

// What is at `rel` itself (a final link is reported as a link, not followed). A path whose folders
// are missing, or that runs through a file, is missing.
Sys<EntryInfo> entry_info(OpenFolder& folder, std::string_view rel);

// Opens the regular file at `rel` for reading, following links that stay below the root. Anything
// but a regular file gives EISDIR (folders) or EINVAL (fifos, devices, sockets) without blocking.
Sys<Fd> open_regular_file(OpenFolder& folder, std::string_view rel, bool follow_final_link);

// `rel` as it is spelled on disk: each component that does not exist exactly is replaced by an
// existing name that differs from it only in ASCII letter case (the first of them in byte order),
// as Wine and Proton game folders keep Windows names in whatever case they were made. Components
// from the first one that exists in no spelling on are kept as given. Names recorded with
// `plan_entry` count as existing.
std::string match_case(OpenFolder& folder, std::string_view rel);

// Records that `rel` (as match_case gave it) is about to be created, so that a later path that
// differs from it only in case is matched to it.
void plan_entry(OpenFolder& folder, std::string_view rel);

// Writes `rel` anew: creates its missing folders, lets `fill` write the temporary file beside it,
// and renames that over `rel`. On any failure the temporary file is removed and `rel` is as
// before. `mode` is applied as given (not through the umask) unless it is 0.
// `durability`: `caller_syncs` leaves the new file's data to a later sync of the caller (the
// install, whose journal and backups undo a crash before it); `synced` has file and folder on
// disk before it returns, for a file that nothing else would bring back (records, descriptions).
using FillFile = std::function<Outcome<Done>(int fd)>;
enum class Durability { caller_syncs, synced };
Outcome<Done> replace_file(OpenFolder& folder, std::string_view rel, mode_t mode,
                           const FillFile& fill, Durability durability = Durability::caller_syncs);

// Puts the regular file `from_rel` below `from` at `to_rel` below `to` (its folders made, a file
// there replaced in one step):
// - link: a second name for the same file where both are on one file system, else a copy. As
//   good as a copy here, because nothing below these folders is ever changed in place: every
//   write makes a new file that replaces the old one, and the linked file stays as it was;
// - move: the file itself is moved, else copied (the source then stays).
// EISDIR for a folder at `from_rel`, ELOOP for a link, EINVAL for anything else that is no file.
enum class Transfer { link, move };
Outcome<Done> transfer_file(OpenFolder& from, std::string_view from_rel, OpenFolder& to,
                            std::string_view to_rel, Transfer how);

// transfer_file for a source that may be gone: false, and nothing done, when `from_rel` is no
// regular file (missing, with or without its folders, a folder, a link, anything else). One look
// at the source serves both the check and the transfer.
Outcome<bool> transfer_file_if_present(OpenFolder& from, std::string_view from_rel, OpenFolder& to,
                                       std::string_view to_rel, Transfer how);

// A handle on what is at `rel` itself (a final link is not followed) that keeps it in existence
// until the handle is closed, wherever its name goes meanwhile; invalid when nothing is there.
Fd hold_entry(OpenFolder& folder, std::string_view rel);

// Removes the file (or link) `rel` and a temporary file of replace_file (with the folder's tag)
// left beside it by a crash.
// ENOENT when there was nothing to remove.
Sys<Done> remove_file(OpenFolder& folder, std::string_view rel);

// Removes each of the folders `rels` (relative paths below the root) that is empty, a folder inside
// another before the one that holds it; one that holds anything, or is a link or no folder at
// all, stays. Handles that `folder` kept of a removed folder are let go.
void remove_empty_folders(OpenFolder& folder, std::vector<std::string> rels);

// Copies all of `from` into `to` (both at their start): a reflink where the file system shares
// blocks, else an in-kernel copy, else reads and writes.
Outcome<Done> copy_file_data(int from, int to);

// Flushes the file system that holds the folder to disk.
Outcome<Done> sync_file_system(const OpenFolder& folder);

}  // namespace mavlet
