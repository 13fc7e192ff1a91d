#pragma once
// A small zip writer for the tests' packs. It writes what real archivers write (stored and
// deflated entries, a central directory) and, on request, what a damaged or hostile archive holds:
// a wrong CRC-32, a declared size smaller than the data, an entry marked encrypted, a name given
// twice. A truncated archive is the returned bytes cut short.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mavlet::test {

struct ZipEntry {
  ZipEntry(std::string entry_name, std::string entry_data, bool deflated = true)
      : name(std::move(entry_name)), data(std::move(entry_data)), deflate(deflated) {}

  std::string name;
  std::string data;
  bool deflate = true;
  // Written in place of the true values, in the local and the central header alike.
  std::optional<std::uint32_t> crc;
  std::optional<std::uint32_t> size;
  // Sets the "encrypted" flag; the data itself stays plain, as no reader should get that far.
  bool encrypted = false;
};

std::string zip_bytes(const std::vector<ZipEntry>& entries);

// zip_bytes written to `path` (parents created).
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace mavlet::test
