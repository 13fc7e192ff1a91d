#pragma once
// Puts a verified bundle in place of the running launcher. Everything new is written beside what
// it replaces (a temporary file in the launcher's folder, a staging folder beside the release
// folder), checked, and then swapped in with one rename, so that the old install is whole until
// the moment the new one is: a failure at any step leaves it byte for byte as it was, and two
// installs at once each work on names of their own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "updater/bundle.hpp"

namespace mavlet {

// The downloaded bundle: a temporary file beside the launcher, open for reading and writing.
struct BundleFile {
  std::filesystem::path path;
  int fd = -1;
};

// A new temporary file in the folder of `executable` (named after it, mode 0600).
Result<BundleFile, std::string> create_bundle_file(const std::filesystem::path& executable);

// Whether `executable` stands in a release folder that a tarball replaces as a whole: the
// launcher under its own name, with the release's desktop entry beside it. Anywhere else (a
// launcher copied into ~/bin, say) only the launcher itself is replaced, and nothing else in its
// folder is touched.
bool in_release_folder(const std::filesystem::path& executable);

// Trades the places of two folders in one step: renameat2 with RENAME_EXCHANGE. 0, or -1 with
// errno set. A setting, so that tests can play a file system that cannot do it.
using SwapFolders = int (*)(const char* one, const char* other);
int swap_folders(const char* one, const char* other);

// Why this launcher cannot put an update in place itself.
enum class InstallBlock {
  PackageManager,  // the package manager owns its files
  NotWritable,     // this user cannot write where the new files go, or it knows no launcher file
};

struct BlockedInstall {
  InstallBlock why;
  std::string description;  // follows "update install failed: "
};

// Whether an update would fail before anything is downloaded: a launcher installed by the
// package manager (`install_kind` "deb"), none to replace (an empty `executable`), or a folder
// this user may not write to, judged with access(2) as the writes themselves would be: the
// launcher's folder, and for a release folder also the folder above it, where the new folder is
// unpacked and swapped in. Both the update check (so that the interface offers no install that
// can only fail) and the install ask this.
std::optional<BlockedInstall> install_blocked(std::string_view install_kind,
                                              const std::filesystem::path& executable);

// Installs the verified bundle held in `bundle` (whose bytes are `bytes`) over `executable`. A
// bare executable is the bundle file itself, renamed over the launcher; a tarball is unpacked and
// either swapped with the release folder (the old tree is then removed) or, outside one, its
// launcher renamed over the old one. A release folder on a file system that cannot swap folders
// gets the new launcher alone. Either way the launcher ends up with mode 0755. The bundle file is
// gone afterwards, whatever the outcome.
Result<Done, std::string> install_bundle(const BundleFile& bundle, std::string_view bytes,
                                         const std::filesystem::path& executable,
                                         const UnpackLimits& limits, SwapFolders swap);

// Removes what an update cut short (by a crash, a kill, a power cut) left beside `executable`:
// downloaded bundles and staging folders in its folder and, for a release folder, staging
// folders beside the folder. Only names of the updater's own patterns are touched.
void remove_update_leftovers(const std::filesystem::path& executable);

}  // namespace mavlet
