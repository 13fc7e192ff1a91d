#pragma once
// Update bundles as a release is made and as a hostile server might serve them: gzip tarballs
// (links, devices, ".." and absolute paths included), minisign signatures made by Debian's
// `minisign` itself, and the stand-in launcher with the version it reports patched in. Shared by
// the tests and the local service, so it uses no test framework.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mavlet::test {

struct TarEntry {
  enum class Kind { File, Folder, Symlink, Hardlink, CharDevice, Fifo };
  std::string path;
  Kind kind = Kind::File;
  std::string bytes = {};        // of a file
  std::string link_target = {};  // of a link
  unsigned mode = 0644;
};

// The entries as a gzip-compressed tar archive (pax format), in this order.
std::string gzip_tarball(const std::vector<TarEntry>& entries);

// A release tarball: the folder `top` with the launcher, the desktop entry and one icon.
std::string release_tarball(const std::string& top, std::string_view launcher);

// Runs `minisign -S` with the unencrypted secret key `secret_key` over `bytes` and returns the
// signature file; `legacy` makes the old "Ed" form instead of the prehashed "ED". Throws
// std::runtime_error when minisign fails.
std::string minisign_sign(const std::filesystem::path& secret_key, std::string_view bytes,
                          const std::string& trusted_comment, bool legacy = false);

// A new unencrypted key pair in `folder` ("minisign.key", "minisign.pub"); returns the public-key
// file's text.
std::string minisign_new_key(const std::filesystem::path& folder);

// The stand-in launcher's executable of this build (it reports version 1.2.0).
std::filesystem::path standin_launcher();

// The folder of the test update key: "minisign.key" (unencrypted) and "minisign.pub", whose
// Base64 is the build's default update key.
std::filesystem::path update_key_folder();

// The stand-in launcher (tests/testing/standin) with `version` as the version it reports.
std::string standin_with_version(std::string_view standin, std::string_view version);

// Standard Base64, for the manifest's signature and the key setting.
std::string base64_text(std::string_view bytes);

// The whole contents of a file; throws std::runtime_error when it cannot be read.
std::string file_bytes(const std::filesystem::path& file);

}  // namespace mavlet::test
