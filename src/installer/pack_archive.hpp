#pragma once
// A pack archive (a zip file) opened for installing, on libzip. Entry names are looked up exactly
// as the archive stores them (byte for byte, case-sensitive); they are keys only and never become
// paths. Every entry is inflated with a cap at its declared size and its CRC-32 checked at its
// end, so a damaged or hostile archive cannot write more than it claims or pass off bad data.

#include <memory>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/folder_io.hpp"

struct zip;

namespace mavlet {

struct PackArchive {
  std::unique_ptr<zip, void (*)(zip*)> archive{nullptr, nullptr};
  std::unique_ptr<char[]> block;  // one read buffer for every entry
};

// Opens the archive in `file` (read from its start; the archive owns the descriptor from then on).
// "bad pack archive: {detail}" when it is no readable zip, holds a name twice or contradicts its
// own central directory.
Outcome<PackArchive> open_pack_archive(Fd file);

bool has_entry(const PackArchive& pack, std::string_view name);

// The text of "install.ini", at most 1 MiB: "pack has no install.ini" when it cannot be opened,
// Io when it cannot be read, fails its checksum or is no UTF-8.
Outcome<std::string> read_install_ini(PackArchive& pack);

// Writes the entry's data to `out`. Install "read {source}: {detail}" when the entry cannot be
// opened (missing, encrypted, damaged header); Io for a failed read, inflate or write, a checksum
// mismatch, or data longer or shorter than the entry declares.
Outcome<Done> extract_entry_to(PackArchive& pack, std::string_view source, int out);

}  // namespace mavlet
