/*
 * Builds a zip archive as a list of segments, so that large generated files need not be held in
 * memory. Given files are deflated into literal segments; generated files are stored uncompressed
 * as a reference to a repeating pattern that is expanded on reading. build_zip lays out the
 * entries, then the central directory and its end record, and finally reads the image back block
 * by block for its SHA-256. Equal input gives equal bytes, since the time stamp is fixed and
 * generated content follows from its seed.
 */
#include "zip_image.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace mavlet::sandbox {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;  // 2.0: deflate
// Set in both headers of an entry, so that readers take its name as UTF-8.
constexpr uint16_t kUtf8Names = 0x0800;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// 2025-01-01 00:00 in MS-DOS form; a fixed stamp keeps every run's archives byte for byte equal.
constexpr uint16_t kDosTime = 0;
// Years count from 1980: 45 << 9 is 23040, plus 32 for January and 1 for the day gives 23073.
constexpr uint16_t kDosDate = ((2025 - 1980) << 9) | (1 << 5) | 1;
// 1 MiB, the step in which checksums are taken, which bounds the memory used for a generated file
// of any size.
constexpr size_t kBlock = 1 << 20;

void put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Low byte first, as zip requires whatever the host's byte order: 0x04034b50 becomes 50 4b 03 04.
void put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Mixes the bits so that inputs as close as neighbouring indexes give unrelated words; the
// unsigned arithmetic is meant to wrap.
uint64_t splitmix64(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// An empty result means failure, because even empty input deflates to a few bytes.
std::string deflate_raw(const std::string& bytes) {
  z_stream stream{};
  // -15: raw deflate, as zip entries carry it (no zlib header or trailer).
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives room for the worst case, so one Z_FINISH call can complete the stream; the
  // string is cut to the real length afterwards.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END ? out : std::string();
}

// What the central directory needs to repeat about an entry once its data has been laid out.
// `header_offset` is where its local header starts in the archive.
struct EntryInfo {
  std::string name;
  uint16_t method;
  uint32_t crc;
  uint64_t compressed;
  uint64_t size;
  uint64_t header_offset;
};

// Comes directly before the entry's data, so CRC and sizes must be known before anything is
// appended. The 0 before the name is the length of the extra field.
std::string local_header(const EntryInfo& e) {
  std::string out;
  put32(out, kLocalHeader);
  put16(out, kVersionNeeded);
  put16(out, kUtf8Names);
  put16(out, e.method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, e.crc);
  put32(out, static_cast<uint32_t>(e.compressed));
  put32(out, static_cast<uint32_t>(e.size));
  put16(out, static_cast<uint16_t>(e.name.size()));
  put16(out, 0);
  out += e.name;
  return out;
}

std::string central_header(const EntryInfo& e) {
  std::string out;
  put32(out, kCentralHeader);
  put16(out, (3 << 8) | kVersionNeeded);  // made on Unix, so the mode below is read
  put16(out, kVersionNeeded);
  put16(out, kUtf8Names);
  put16(out, e.method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, e.crc);
  put32(out, static_cast<uint32_t>(e.compressed));
  put32(out, static_cast<uint32_t>(e.size));
  put16(out, static_cast<uint16_t>(e.name.size()));
  put16(out, 0);  // extra
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, 0);  // internal attributes
  // The high 16 bits hold the Unix mode: a regular file, rw-r--r--.
  put32(out, 0100644u << 16);
  put32(out, static_cast<uint32_t>(e.header_offset));
  out += e.name;
  return out;
}

}  // namespace

// Each 8-byte word depends only on the seed and its index and is split low byte first, so the
// result is the same on every platform. The inner bound covers a pattern length that is not a
// multiple of 8.
std::shared_ptr<const std::string> generated_pattern(uint64_t seed) {
  auto pattern = std::make_shared<std::string>(kPatternBytes, '\0');
  for (size_t at = 0; at < kPatternBytes; at += 8) {
    const uint64_t word = splitmix64(seed ^ (at / 8) * 0x2545f4914f6cdd1dULL);
    for (size_t i = 0; i < 8 && at + i < kPatternBytes; ++i) {
      (*pattern)[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    }
  }
  return pattern;
}

// Treats the pattern as repeating without end and copies up to each wrap: 100 bytes from 3 before
// the pattern's end take 3 bytes, then 97 from its start. The pattern must not be empty.
void generated_bytes(const std::string& pattern, uint64_t offset, std::span<char> out) {
  size_t done = 0;
  while (done < out.size()) {
    const size_t inside = static_cast<size_t>((offset + done) % pattern.size());
    const size_t take = std::min(pattern.size() - inside, out.size() - done);
    std::memcpy(out.data() + done, pattern.data() + inside, take);
    done += take;
  }
}

// The caller keeps offset + out.size() within the image. With a literal of 50 bytes followed by a
// pattern of 100, reading 30 bytes at 40 takes 10 from the first segment and 20 from the second.
void ZipImage::read(uint64_t offset, std::span<char> out) const {
  // The segment holding `offset`: the last one that starts at or before it.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), offset,
                             [](uint64_t value, const Segment& s) { return value < s.offset; });
  size_t done = 0;
  for (--it; done < out.size(); ++it) {
    const uint64_t inside = offset + done - it->offset;
    const size_t take =
        static_cast<size_t>(std::min<uint64_t>(it->size - inside, out.size() - done));
    if (it->pattern) {
      generated_bytes(*it->pattern, inside, out.subspan(done, take));
    } else {
      std::memcpy(out.data() + done, it->literal.data() + inside, take);
    }
    done += take;
  }
}

std::string ZipImage::bytes() const {
  std::string out(static_cast<size_t>(size_), '\0');
  read(0, out);
  return out;
}

Result<std::shared_ptr<const ZipImage>, std::string> build_zip(
    const std::vector<ZipFile>& files, const std::vector<ZipGenerated>& generated) {
  auto image = std::make_shared<ZipImage>();
  std::vector<EntryInfo> entries;
  // Appends to the last segment if that is literal too, so runs of headers and packed data stay
  // one segment. Segments thus follow one another without gaps and none is empty, as read()
  // expects. The length is taken first because `bytes` may be moved from.
  auto add_literal = [&](std::string bytes) {
    const uint64_t length = bytes.size();
    if (length == 0) return;
    if (!image->segments_.empty() && !image->segments_.back().pattern) {
      image->segments_.back().literal += bytes;
      image->segments_.back().size += length;
    } else {
      image->segments_.push_back({image->size_, length, std::move(bytes), nullptr});
    }
    image->size_ += length;
  };
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();

  for (const ZipFile& file : files) {
    std::string packed = deflate_raw(file.bytes);
    if (packed.empty() && !file.bytes.empty()) return fail("cannot deflate " + file.name);
    // `header_offset` is the image size at this moment, so the entry must be made before its
    // header is appended.
    EntryInfo e{file.name,
                kDeflated,
                static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(file.bytes.data()),
                                              file.bytes.size())),
                packed.size(),
                file.bytes.size(),
                image->size_};
    add_literal(local_header(e) + packed);
    entries.push_back(std::move(e));
  }
  std::vector<char> block(kBlock);
  for (const ZipGenerated& file : generated) {
    if (file.size > kLimit) return fail(file.name + " needs zip64");
    const auto pattern = generated_pattern(file.seed);
    // The CRC belongs in the header ahead of the data, so the content is generated once here,
    // block by block, and not kept.
    uLong crc = crc32_z(0, nullptr, 0);
    for (uint64_t at = 0; at < file.size; at += kBlock) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(kBlock, file.size - at));
      generated_bytes(*pattern, at, std::span(block.data(), take));
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), take);
    }
    EntryInfo e{file.name, kStored, static_cast<uint32_t>(crc), file.size, file.size, image->size_};
    add_literal(local_header(e));
    if (file.size > 0) {
      // Only the shared pattern is stored; read() produces the bytes, starting at pattern position
      // 0, just as the CRC loop did.
      image->segments_.push_back({image->size_, file.size, {}, pattern});
      image->size_ += file.size;
    }
    entries.push_back(std::move(e));
  }
  const uint64_t directory_offset = image->size_;
  std::string directory;
  for (const EntryInfo& e : entries) directory += central_header(e);
  std::string end;
  put32(end, kEndOfDirectory);
  put16(end, 0);
  put16(end, 0);
  // Entries on this disk and entries in total, equal for a single-part archive.
  put16(end, static_cast<uint16_t>(entries.size()));
  put16(end, static_cast<uint16_t>(entries.size()));
  put32(end, static_cast<uint32_t>(directory.size()));
  put32(end, static_cast<uint32_t>(directory_offset));
  put16(end, 0);
  add_literal(directory + end);
  // Offsets and the directory size were narrowed to 32 bits and the count to 16 above, so an
  // archive past 4294967295 bytes or 65535 entries is refused here.
  if (image->size_ > kLimit || entries.size() > 0xFFFF) return fail("the archive needs zip64");

  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    return fail(std::string("sha256"));
  }
  // Hashes through read(), so the digest covers the very bytes that readers get, directory
  // included.
  for (uint64_t at = 0; at < image->size_; at += kBlock) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(kBlock, image->size_ - at));
    image->read(at, std::span(block.data(), take));
    EVP_DigestUpdate(ctx, block.data(), take);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    image->sha256_.push_back(kDigits[digest[i] >> 4]);
    image->sha256_.push_back(kDigits[digest[i] & 15]);
  }
  return std::shared_ptr<const ZipImage>(std::move(image));
}

}  // namespace mavlet::sandbox
