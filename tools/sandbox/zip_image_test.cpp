/*
 * Checks the zip builder from outside: libzip unpacks what build_zip made, and the contents are
 * compared with the input. Further tests compare partial reads with the whole image and generated
 * bytes with their seed and position. The last one opens the packs of the release catalog and
 * matches their entries with their install instructions.
 */
#include "zip_image.hpp"

#include <openssl/evp.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "releases.hpp"

namespace mavlet::sandbox {
namespace {

// Hashes in one call, where build_zip feeds the digest in blocks, so equal results also confirm
// its block loop. The high half of a byte comes first: 0xa5 gives "a5".
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

// Every entry of an archive by name, read through libzip with its CRC checks, as the installer
// reads packs.
std::map<std::string, std::string> unzip(const std::string& archive) {
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller, so `archive` must outlive the open zip.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  // ZIP_CHECKCONS also makes libzip compare the local headers with the central directory.
  zip_t* zip = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
  // An ASSERT cannot be used in a function that returns a value, hence the separate return below.
  EXPECT_NE(zip, nullptr) << zip_error_strerror(&error);
  if (!zip) {
    // Only a successful open takes over the source, so it is freed here on failure.
    zip_source_free(source);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    std::string bytes(stat.size, '\0');
    EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    char end;
    // Reading past the end makes libzip compare the CRC of what it read.
    EXPECT_EQ(zip_fread(file, &end, 1), 0) << stat.name;
    zip_fclose(file);
    entries[stat.name] = bytes;
  }
  zip_close(zip);
  return entries;
}

// Covers a non-ASCII name, an empty file of each kind and a generated file of 3 MiB + 5 bytes,
// which takes three full 1 MiB blocks and a 5-byte rest.
TEST(ZipImage, LibzipReadsWhatItBuilds) {
  const std::vector<ZipFile> files = {{"install.ini", "[Files]\nSource: a.txt; Dest: a.txt\n"},
                                      {"text/متن.txt", "سلام دنیا\n"},
                                      {"empty.txt", ""}};
  auto image = build_zip(files, {{"big/atlas.dds", 3 * 1024 * 1024 + 5, 42}, {"none.bin", 0, 1}});
  ASSERT_TRUE(image) << image.error();
  const std::string archive = (*image)->bytes();
  EXPECT_EQ((*image)->size(), archive.size());
  EXPECT_EQ((*image)->sha256(), sha256_hex(archive));
  const auto entries = unzip(archive);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries.at("install.ini"), files[0].bytes);
  EXPECT_EQ(entries.at("text/متن.txt"), files[1].bytes);
  EXPECT_EQ(entries.at("empty.txt"), "");
  EXPECT_EQ(entries.at("none.bin"), "");
  // Made afresh from the same seed, 42, and from position 0, without going through the image.
  std::string generated(3 * 1024 * 1024 + 5, '\0');
  generated_bytes(*generated_pattern(42), 0, generated);
  EXPECT_EQ(entries.at("big/atlas.dds"), generated);
}

TEST(ZipImage, ReadsAnyStretch) {
  auto image = build_zip({{"a.txt", std::string(5000, 'a')}}, {{"g.bin", 100000, 7}});
  ASSERT_TRUE(image);
  const std::string whole = (*image)->bytes();
  // The stretches are the first byte, everything, one from the headers into the generated data,
  // the last byte and an empty read.
  for (const auto& [offset, length] : std::vector<std::pair<uint64_t, size_t>>{
           {0, 1}, {0, whole.size()}, {13, 7000}, {whole.size() - 1, 1}, {99, 0}}) {
    std::string part(length, '\0');
    (*image)->read(offset, part);
    EXPECT_EQ(part, whole.substr(offset, length)) << offset << " " << length;
  }
}

TEST(ZipImage, GeneratedBytesDependOnSeedAndPositionOnly) {
  const auto pattern = generated_pattern(9);
  EXPECT_EQ(*generated_pattern(9), *pattern);
  EXPECT_NE(*generated_pattern(10), *pattern);
  std::string whole(3 * kPatternBytes, '\0');
  generated_bytes(*pattern, 0, whole);
  // The second offset crosses a wrap: 3 bytes end one copy of the pattern and 97 begin the next.
  // The third lies in the last copy.
  for (const uint64_t offset :
       {uint64_t{13}, uint64_t{kPatternBytes - 3}, uint64_t{2 * kPatternBytes + 1}}) {
    std::string part(100, '\0');
    generated_bytes(*pattern, offset, part);
    EXPECT_EQ(part, whole.substr(offset, 100)) << offset;
  }
  // No 256 KiB block repeats the one before it.
  EXPECT_NE(whole.substr(0, 262144), whole.substr(262144, 262144));
}

// The demo packs are real archives: libzip reads them, each has an install.ini, and every source
// that install.ini names is an entry of the archive.
TEST(ZipImage, DemoPacksCarryTheirInstallInstructions) {
  auto catalog = make_release_catalog(1);
  ASSERT_TRUE(catalog) << catalog.error();
  size_t packs = 0;
  for (const Release& release : (*catalog)->releases) {
    for (const ReleasePackFile& pack : release.packs) {
      ++packs;
      const auto entries = unzip(pack.image->bytes());
      ASSERT_TRUE(entries.count("install.ini")) << pack.file;
      const std::string ini = entries.at("install.ini");
      EXPECT_NE(ini.find("[Files]"), std::string::npos);
      // Captures the path up to the semicolon without the blanks around it: "Source: a.txt; Dest:
      // a.txt" gives "a.txt".
      const std::regex source(R"(Source:\s*([^;\r\n]+?)\s*;)");
      size_t sources = 0;
      for (auto it = std::sregex_iterator(ini.begin(), ini.end(), source);
           it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        // Entry names in a zip use forward slashes, while the instructions may use backslashes.
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_TRUE(entries.count(name)) << pack.file << ": " << name;
        ++sources;
      }
      // The extra one is install.ini itself: a pack with four sources must hold five entries, so a
      // file that no source names makes the test fail.
      EXPECT_EQ(sources + 1, entries.size()) << pack.file;
    }
  }
  // Without this count, a catalog with no packs would pass, as the loops would check nothing.
  EXPECT_EQ(packs, 3u);
}

}  // namespace
}  // namespace mavlet::sandbox
