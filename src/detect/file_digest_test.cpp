/*
 * Compares file hashes with the known digests of the empty text and "abc", then checks a file that
 * fills the read buffer exactly and two paths that fail.
 */
#include "detect/file_digest.hpp"

#include <gtest/gtest.h>

#include "support/folder_picture.hpp"

namespace mavlet {
namespace {

TEST(FileDigestTest, KnownDigests) {
  test::TempDir root;
  test::write_text(root.path() / "empty", "");
  test::write_text(root.path() / "abc", "abc");
  // Exactly one read buffer: one full read and one of nothing.
  test::write_text(root.path() / "block", std::string(512 * 1024, 'a'));
  // The first read already returns zero, so this is the digest of no bytes and not an error.
  EXPECT_EQ(*digest_file_hex(root.path() / "empty", DigestKind::md5),
            "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(*digest_file_hex(root.path() / "abc", DigestKind::md5),
            "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(*digest_file_hex(root.path() / "empty", DigestKind::sha256),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(*digest_file_hex(root.path() / "abc", DigestKind::sha256),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the length is checked: 16 bytes make 32 digits.
  EXPECT_EQ(digest_file_hex(root.path() / "block", DigestKind::md5)->size(), 32u);
  EXPECT_EQ(digest_file_hex(root.path() / "missing", DigestKind::md5).error().display(),
            "io error: No such file or directory (os error 2)");
  // Opening a folder read-only succeeds, so this error comes from the first read.
  EXPECT_EQ(digest_file_hex(root.path(), DigestKind::md5).error().display(),
            "io error: Is a directory (os error 21)");
}

}  // namespace
}  // namespace mavlet
