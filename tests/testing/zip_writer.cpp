/*
 * Builds a zip archive in memory. Each entry appends its local header, name and body to one string
 * and its directory record to another; the directory follows the last body, and an end record says
 * where it starts. Offsets are the output's length at that moment, so they must be read before the
 * bytes they point to are appended.
 */
#include "testing/zip_writer.hpp"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace mavlet::test {
namespace {

// Zip numbers are little-endian: the low byte goes first, and bits above the sixteenth are
// dropped.
void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// Raw deflate (no zlib header), as zip stores it.
std::string deflate_raw(const std::string& data) {
  z_stream stream{};
  // Negative window bits ask zlib for a bare deflate stream with a 32 KiB window.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound is enough for one `deflate` call with Z_FINISH to take all the input, so no loop is
  // needed.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The state is freed before the status is checked, so the throw leaks nothing.
  const int status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

}  // namespace

std::string zip_bytes(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string central;
  for (const ZipEntry& entry : entries) {
    const std::string body = entry.deflate ? deflate_raw(entry.data) : entry.data;
    // The CRC covers the uncompressed data, for deflated entries too.
    const auto true_crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                         static_cast<uInt>(entry.data.size())));
    const std::uint32_t crc = entry.crc.value_or(true_crc);
    // Only the declared uncompressed size can be overridden; `body_size` stays true, so a reader
    // still finds the next entry.
    const std::uint32_t size = entry.size.value_or(static_cast<std::uint32_t>(entry.data.size()));
    const std::uint32_t flags = (entry.encrypted ? 1u : 0u) | 0x800u;  // names are UTF-8
    const std::uint32_t method = entry.deflate ? 8 : 0;
    // A stored entry "a" of 3 bytes takes 30 + 1 + 3 = 34 bytes, so an entry after it at the start
    // of the archive gets offset 34.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto name_size = static_cast<std::uint32_t>(entry.name.size());
    const auto body_size = static_cast<std::uint32_t>(body.size());

    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, flags);
    put16(out, method);
    put16(out, 0);     // time
    put16(out, 0x21);  // date: 1980-01-01
    put32(out, crc);
    put32(out, body_size);
    put32(out, size);
    put16(out, name_size);
    put16(out, 0);
    out += entry.name;
    out += body;

    put32(central, 0x02014b50);
    put16(central, (3u << 8) | 20u);  // made on Unix
    put16(central, 20);
    put16(central, flags);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, body_size);
    put32(central, size);
    put16(central, name_size);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    // The Unix mode, a regular file with 0644, belongs in the upper half of the external
    // attributes.
    put32(central, 0100644u << 16);
    put32(central, offset);
    central += entry.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // Written twice: the entries on this disk and in total, the same for a single-part archive.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, 0);
  return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = zip_bytes(entries);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace mavlet::test
