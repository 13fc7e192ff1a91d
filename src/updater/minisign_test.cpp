/*
 * Checks key and signature parsing, and verification, with the key pair in the test tree's key
 * folder. Most cases start from a good file, alter one part of it and compare the exact error. The
 * order of checks in the code therefore matters: a row has to pass the earlier checks to reach the
 * one it is about, and a reordered check can change which message comes back.
 */
#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include "lib/byte_text.hpp"
#include "testing/temp_dir.hpp"
#include "testing/update_bundle.hpp"
#include "updater/update_settings.hpp"

namespace mavlet {
namespace {

// Set during program start, before any test runs, so update_key_folder cannot depend on set-up
// done in a test.
const std::filesystem::path kKeyFolder = test::update_key_folder();

// The trusted comment is fixed here, which lets the tests compare it as text.
std::string sign(std::string_view bytes, bool legacy = false) {
  return test::minisign_sign(kKeyFolder / "minisign.key", bytes, "timestamp:1 file:bundle", legacy);
}

MinisignKey test_key() {
  return parse_minisign_key(test::file_bytes(kKeyFolder / "minisign.pub")).value();
}

// The signature file with its line `index` (from 0) replaced.
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find('\n', start);
    // On a last line without "\n", `end` is npos, and the oversized count makes substr take the
    // rest.
    lines.push_back(file.substr(start, end - start));
    start = end == std::string::npos ? file.size() : end + 1;
  }
  // at() throws when the file has fewer lines, so a wrong index fails the test rather than writing
  // outside the vector.
  lines.at(index) = line;
  std::string out;
  // A file without a final line break gains one, which makes no difference to the parser.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(MinisignTest, SignaturesOfTheMinisignToolVerifyInBothForms) {
  const std::string bundle = "the bytes of a bundle\n";
  for (const bool legacy : {false, true}) {
    const auto signature = parse_minisign_signature(sign(bundle, legacy));
    ASSERT_TRUE(signature.ok()) << signature.error();
    EXPECT_EQ(signature->prehashed, !legacy);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1 file:bundle");
    EXPECT_TRUE(verify_minisign(test_key(), *signature, bundle).ok()) << legacy;
    // The altered message has the same length and differs in one letter, so only its content can
    // cause the mismatch.
    EXPECT_EQ(verify_minisign(test_key(), *signature, "the bytes of a bundlE\n").error(),
              "the signature does not match the bundle");
  }
}

TEST(MinisignTest, TheBuildsDefaultKeyIsTheTestKey) {
  // A build for users sets its own key; this one must be the key of the test tree, or the local
  // service's bundles would not verify.
  const auto pinned = parse_minisign_key_base64(pinned_update_key());
  ASSERT_TRUE(pinned.ok()) << pinned.error();
  EXPECT_EQ(pinned->public_key, test_key().public_key);
  // Comparing the printed id also pins the byte order, since the file stores these bytes in
  // reverse.
  EXPECT_EQ(minisign_key_id_text(pinned->key_id), "46D80F358AD63DD1");
}

TEST(MinisignTest, WhatDoesNotMatchIsNamed) {
  const std::string bundle = "release bytes";
  const std::string file = sign(bundle);
  test::TempDir scratch;
  // A second key made for this test. Its id is not known beforehand, so the expected message below
  // is built from it.
  const MinisignKey other = parse_minisign_key(test::minisign_new_key(scratch.path())).value();

  const auto signature = parse_minisign_signature(file).value();
  EXPECT_EQ(verify_minisign(other, signature, bundle).error(),
            "the signature was made with another key (key id 46D80F358AD63DD1, expected " +
                minisign_key_id_text(other.key_id) + ")");
  // The other key under the test key's id: the id matches, the signature does not.
  MinisignKey impostor = other;
  // Without the copied id, the id check would answer first and the signature check would not be
  // reached.
  impostor.key_id = test_key().key_id;
  EXPECT_EQ(verify_minisign(impostor, signature, bundle).error(),
            "the signature does not match the bundle");

  // The file still parses and the bundle's signature still matches, since it does not cover the
  // comment; the global signature is what notices the edit.
  const auto edited = parse_minisign_signature(with_line(file, 2, "trusted comment: file:other"));
  ASSERT_TRUE(edited.ok());
  EXPECT_EQ(verify_minisign(test_key(), *edited, bundle).error(),
            "the global signature does not match the trusted comment");

  // A prehashed signature presented as a legacy one checks the wrong message.
  MinisignSignature relabelled = signature;
  relabelled.prehashed = false;
  EXPECT_EQ(verify_minisign(test_key(), relabelled, bundle).error(),
            "the signature does not match the bundle");
}

TEST(MinisignTest, FilesThatAreNotMinisignsAreRefused) {
  const std::string file = sign("x");
  const std::string key_file = test::file_bytes(kKeyFolder / "minisign.pub");
  // The Base64 of 74 bytes takes 25 groups of 4, exactly 100 characters, so this holds the whole
  // line. The cut at "\n" below then finds nothing and keeps it all.
  const std::string signature_line = file.substr(file.find('\n') + 1, 100);
  const std::string raw =
      decode_base64(signature_line.substr(0, signature_line.find('\n'))).value();
  // Only the second letter changes, so the length stays 74 and the size check passes before the
  // algorithm is looked at.
  const std::string other_algorithm = "Ex" + raw.substr(2);

  // The 73-byte row is good Base64 that is one byte short, and "AAAA" decodes to 3 bytes where 64
  // are needed, so both test the size check rather than the decoder. The added line makes five
  // where four are required.
  const std::pair<std::string, std::string> signatures[] = {
      {"", "not a minisign signature file"},
      {file.substr(0, file.size() / 2), "not a minisign signature file"},
      {with_line(file, 0, "comment: x"), "not a minisign signature file"},
      {with_line(file, 2, "trusted: x"), "not a minisign signature file"},
      {file + "one line too many\n", "not a minisign signature file"},
      {with_line(file, 1, "RW*="), "the signature is not minisign's"},
      {with_line(file, 1, test::base64_text(raw.substr(0, 73))), "the signature is not minisign's"},
      {with_line(file, 1, test::base64_text(other_algorithm)),
       "the signature algorithm is neither ED nor Ed"},
      {with_line(file, 3, "AAAA"), "the global signature is not minisign's"},
  };
  for (const auto& [text, error] : signatures) {
    const auto parsed = parse_minisign_signature(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
  // Windows line ends read the same.
  std::string crlf;
  // Covers parsing only. A "\r" left on the third line would become part of the trusted comment.
  for (const char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(parse_minisign_signature(crlf).ok());

  // Dropping the comment leaves a single line, which serves twice: as the source of the raw key
  // and as a row refused for its line count.
  const std::string key_line = key_file.substr(key_file.find('\n') + 1);
  const std::string key_raw = decode_base64(key_line.substr(0, key_line.find('\n'))).value();
  std::string not_a_point = key_raw;
  // Replaces the 32 key bytes after the algorithm and id. Read as a little-endian number they are
  // 2^255 - 1, which is not below the field's prime, 2^255 - 19, so they are no proper encoding of
  // a point.
  not_a_point.replace(10, 32, std::string(31, '\xFF') + '\x7F');
  // The rows follow the parser's order: line count, size, algorithm, point. "RWQ=" is good Base64
  // but only two bytes long.
  const std::pair<std::string, std::string> keys[] = {
      {"", "not a minisign public key file"},
      {key_line, "not a minisign public key file"},
      {"untrusted comment: k\nRWQ=\n", "the public key is not minisign's"},
      {"untrusted comment: k\n" + test::base64_text("Xd" + key_raw.substr(2)) + "\n",
       "the public key is not an Ed25519 key"},
      {"untrusted comment: k\n" + test::base64_text(not_a_point) + "\n",
       "the public key is not a point of Ed25519"},
  };
  for (const auto& [text, error] : keys) {
    const auto parsed = parse_minisign_key(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
  // The placeholder of the settings' template is 152 characters of Base64, but of no key file.
  EXPECT_EQ(parse_minisign_key_base64(
                "Hq3TmXv9Lp2ZcWb8Nf4YsKd7Ru1GjEo6Ai5Vx0Bn3Mh8Qt2Ly7Cw4Pz9Ue1Ik6Os5Dg0Fr3Jb8Xa2Tn7Hv"
                "4Kq9Mc1Wp6Ys3Ld8Zf5Bu0Ge7Ri2No9Ej4Vk1Ax6Qm3Tb8Hw5Cy0Pd7Ul2Is9Fo4Kn1Mg6")
                .error(),
            "not a minisign public key file");
  // The outer layer of Base64 fails here, before any line is looked at, and has a message of its
  // own.
  EXPECT_EQ(parse_minisign_signature_base64("not base64!").error(), "the signature is not Base64");
}

}  // namespace
}  // namespace mavlet
