#pragma once
// What the build fixes about self-update: the key that signs bundles, how this copy was installed,
// the platform it asks for, and the limits of the updater's exchanges. Nothing at run time
// changes the key; tests pass settings of their own.

#include <cstdint>
#include <string>
#include <string_view>

#include "updater/self_replace.hpp"

namespace mavlet {

// The Base64 of the minisign public-key file that every bundle must be signed for
// (MAVLET_UPDATE_PUBKEY).
std::string_view pinned_update_key();

// How this copy was installed (MAVLET_INSTALL_KIND): "tarball" (a release folder or a lone
// executable the launcher replaces itself) or "deb" (the package manager owns the files).
std::string_view pinned_install_kind();

inline constexpr std::string_view kUpdateTarget = "linux";

// The updater's own User-Agent: the service tells its requests apart from the API client's.
inline constexpr std::string_view kUpdaterUserAgent = "MavletLauncher-Updater/" MAVLET_VERSION;

inline constexpr std::uint64_t kMiB = 1024 * 1024;

struct UpdaterSettings {
  // The running launcher's version, compared with what the endpoint offers.
  std::string current_version = MAVLET_VERSION;
  std::string public_key = std::string(pinned_update_key());
  std::string install_kind = std::string(pinned_install_kind());
  // A stalled endpoint must not hang the check, nor the install dialog the user cannot close.
  int connect_seconds = 30;
  int manifest_seconds = 60;
  // The bundle has no whole-transfer limit (a slow line may take long); silence ends it.
  int stall_seconds = 60;
  // A manifest is a few hundred bytes; a bundle is the launcher and its pictures.
  std::uint64_t max_manifest_bytes = 1 * kMiB;
  std::uint64_t max_bundle_bytes = 512 * kMiB;
  // What a tarball may unpack to, so that a small archive cannot fill the disk.
  std::uint64_t max_unpacked_bytes = 1024 * kMiB;
  std::uint64_t max_entries = 10000;
  // How a release folder trades places with the new one.
  SwapFolders swap = &swap_folders;
};

}  // namespace mavlet
