/*
 * Checks the digests of real temporary files and of running updates against a separately computed
 * SHA-256 or fixed digest texts. The cases gather around the block size, where the read loop
 * changes its number of passes, and cover limits, early stops and a missing file.
 */
#include "downloads/file_hash.hpp"

#include <gtest/gtest.h>

#include "support/download_service.hpp"
#include "support/temp_dir.hpp"
#include "support/ticket_signer.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

TEST(FileHashTest, WholeFiles) {
  test::TempDir dir;
  // Sizes on both sides of a block edge, plus none and several: 3 * 524288 + 7 bytes need at least
  // four reads with data.
  const std::vector<std::size_t> sizes = {
      0, 1, kHashBlockBytes - 1, kHashBlockBytes, kHashBlockBytes + 1, 3 * kHashBlockBytes + 7};
  for (const std::size_t size : sizes) {
    const std::string bytes = test::pack_bytes(size, static_cast<unsigned>(size));
    dir.write("f", bytes);
    const auto digest = sha256_file_hex(dir.path() / "f");
    ASSERT_TRUE(digest.ok()) << size;
    EXPECT_EQ(*digest, test::sha256_hex(bytes)) << size;
  }
  dir.write("empty", "");
  EXPECT_EQ(*sha256_file_hex(dir.path() / "empty"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileHashTest, RunningDigestEqualsTheFileDigest) {
  const std::string bytes = test::pack_bytes(100000);
  Sha256 digest;
  // Splitting at 333 shows that the digest doesn't depend on how the bytes are divided between
  // updates.
  digest.update(std::string_view(bytes).substr(0, 333));
  digest.update(std::string_view(bytes).substr(333));
  EXPECT_EQ(digest.finish_hex(), test::sha256_hex(bytes));
  // The state starts over after a digest.
  digest.update("abc");
  EXPECT_EQ(digest.finish_hex(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FileHashTest, Prefixes) {
  test::TempDir dir;
  const std::string bytes = test::pack_bytes(2 * kHashBlockBytes + 10);
  dir.write("part", bytes);
  // A limit of 0, one inside the first block, one 3 bytes into the second, and the exact file
  // size, which must not count as ending early.
  for (const std::uint64_t length :
       {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{kHashBlockBytes + 3},
        std::uint64_t{bytes.size()}}) {
    Sha256 digest;
    const auto fed = feed_file(digest, dir.path() / "part", length);
    ASSERT_TRUE(fed.ok());
    EXPECT_EQ(**fed, length);
    EXPECT_EQ(digest.finish_hex(), test::sha256_hex(bytes.substr(0, length)));
  }
  Sha256 digest;
  // One byte past the end: the loop still wants a byte when read reports end of file, which is an
  // Io error.
  const auto beyond = feed_file(digest, dir.path() / "part", bytes.size() + 1);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().kind(), AppError::Kind::Io);
}

TEST(FileHashTest, StopsBetweenBlocks) {
  test::TempDir dir;
  dir.write("big", test::pack_bytes(5 * kHashBlockBytes));
  int asked = 0;
  // The check is asked before each read, so the third question comes after two reads and ends the
  // job with success and no digest.
  const auto stopped = sha256_file_hex(dir.path() / "big", [&] { return ++asked == 3; });
  ASSERT_TRUE(stopped.ok());
  EXPECT_EQ(*stopped, std::nullopt);
  EXPECT_EQ(asked, 3);
  const auto whole = sha256_file_hex(dir.path() / "big", [] { return false; });
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(whole->has_value());
}

TEST(FileHashTest, MissingFile) {
  test::TempDir dir;
  const auto digest = sha256_file_hex(dir.path() / "none");
  ASSERT_FALSE(digest.ok());
  EXPECT_EQ(digest.error().display(), "io error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace mavlet
