/*
 * Checks the digest functions against the test helper's own SHA-256 and against published digests
 * of the empty input and of "abc". Inputs are written into temporary folders and then hashed as
 * whole files, as prefixes fed into a running digest, or with a callback that can stop the work.
 * Sizes sit around the read block, where a loop over blocks is most likely to go wrong. Failures
 * are pinned by error kind or exact message.
 */
#include "lib/digest.hpp"

#include <gtest/gtest.h>

#include "testing/download_service.hpp"
#include "testing/folder_picture.hpp"
#include "testing/temp_dir.hpp"
#include "testing/ticket_signer.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

TEST(DigestTest, WholeFiles) {
  test::TempDir dir;
  // Both sides of a block edge: nothing, a single byte, one short of a block, exactly one, one
  // over, and three full blocks with a tail of 7.
  const std::vector<std::size_t> sizes = {0,
                                          1,
                                          kDigestBlockBytes - 1,
                                          kDigestBlockBytes,
                                          kDigestBlockBytes + 1,
                                          3 * kDigestBlockBytes + 7};
  for (const std::size_t size : sizes) {
    const std::string bytes = test::pack_bytes(size, static_cast<unsigned>(size));
    dir.write("f", bytes);
    const auto digest = digest_file_hex(dir.path() / "f", DigestKind::sha256);
    ASSERT_TRUE(digest.ok()) << size;
    EXPECT_EQ(*digest, test::sha256_hex(bytes)) << size;
  }
  dir.write("empty", "");
  EXPECT_EQ(*digest_file_hex(dir.path() / "empty", DigestKind::sha256),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(DigestTest, RunningDigestEqualsTheFileDigest) {
  const std::string bytes = test::pack_bytes(100000);
  Digest digest;
  // 333 is no multiple of SHA-256's 64-byte block (5 * 64 = 320), so 13 bytes must carry over from
  // the first update into the second.
  digest.update(std::string_view(bytes).substr(0, 333));
  digest.update(std::string_view(bytes).substr(333));
  EXPECT_EQ(digest.finish_hex(), test::sha256_hex(bytes));
  // The state starts over after a digest.
  digest.update("abc");
  EXPECT_EQ(digest.finish_hex(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestTest, Prefixes) {
  test::TempDir dir;
  const std::string bytes = test::pack_bytes(2 * kDigestBlockBytes + 10);
  dir.write("part", bytes);
  // Nothing, a piece of the first block, a cut 3 bytes into the second block, and the whole file.
  for (const std::uint64_t length :
       {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{kDigestBlockBytes + 3},
        std::uint64_t{bytes.size()}}) {
    Digest digest;
    const auto fed = feed_file(digest, dir.path() / "part", length);
    ASSERT_TRUE(fed.ok());
    // The first star opens the outcome, the second the value inside it.
    EXPECT_EQ(**fed, length);
    EXPECT_EQ(digest.finish_hex(), test::sha256_hex(bytes.substr(0, length)));
  }
  Digest digest;
  // Asking for one byte more than the file holds must be an error, not a shorter count.
  const auto beyond = feed_file(digest, dir.path() / "part", bytes.size() + 1);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().kind(), AppError::Kind::Io);
}

TEST(DigestTest, StopsBetweenBlocks) {
  test::TempDir dir;
  dir.write("big", test::pack_bytes(5 * kDigestBlockBytes));
  int asked = 0;
  // The callback says no twice and yes the third time, well before the end of the five blocks.
  const auto stopped = sha256_file_hex(dir.path() / "big", [&] { return ++asked == 3; });
  ASSERT_TRUE(stopped.ok());
  // A stop is a success without a value, so callers can tell it from a failed read.
  EXPECT_EQ(*stopped, std::nullopt);
  // Once it has said stop, the callback is not asked again.
  EXPECT_EQ(asked, 3);
  const auto whole = sha256_file_hex(dir.path() / "big", [] { return false; });
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(whole->has_value());
}

TEST(DigestTest, MissingFile) {
  test::TempDir dir;
  const auto digest = digest_file_hex(dir.path() / "none", DigestKind::sha256);
  ASSERT_FALSE(digest.ok());
  EXPECT_EQ(digest.error().display(), "io error: No such file or directory (os error 2)");
}

TEST(DigestTest, KnownDigests) {
  test::TempDir root;
  test::write_text(root.path() / "empty", "");
  test::write_text(root.path() / "abc", "abc");
  // Exactly one read buffer: one full read and one of nothing.
  test::write_text(root.path() / "block", std::string(512 * 1024, 'a'));
  EXPECT_EQ(*digest_file_hex(root.path() / "empty", DigestKind::md5),
            "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(*digest_file_hex(root.path() / "abc", DigestKind::md5),
            "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(*digest_file_hex(root.path() / "empty", DigestKind::sha256),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(*digest_file_hex(root.path() / "abc", DigestKind::sha256),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the form is checked here: 16 bytes of MD5 make 32 hex digits.
  EXPECT_EQ(digest_file_hex(root.path() / "block", DigestKind::md5)->size(), 32u);
  EXPECT_EQ(digest_file_hex(root.path() / "missing", DigestKind::md5).error().display(),
            "io error: No such file or directory (os error 2)");
  // Linux lets a folder be opened for reading and fails the read itself, so this message covers a
  // failure after a successful open.
  EXPECT_EQ(digest_file_hex(root.path(), DigestKind::md5).error().display(),
            "io error: Is a directory (os error 21)");
}

}  // namespace
}  // namespace mavlet
