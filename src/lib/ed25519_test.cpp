/*
 * Runs the verifier over the RFC 8032 vectors, read from a text file in the source tree. Each
 * vector must verify as it stands and must fail after small changes to the signature, message or
 * key, or when paired with another vector's key. The last change adds the group order to the
 * signature's second half, which keeps the equation true but leaves the allowed range.
 */
#include "lib/ed25519.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lib/byte_text.hpp"

namespace mavlet {
namespace {

struct RfcVector {
  std::string name;
  std::string public_key, message, signature;  // bytes
};

// The vectors of RFC 8032, section 7.1, as the test data file holds them.
std::vector<RfcVector> rfc8032_vectors() {
  // A file that cannot be opened gives no vectors; the count check in the test turns that into a
  // failure.
  std::ifstream file(std::string(MAVLET_SOURCE_DIR) + "/src/lib/testdata/rfc8032_ed25519.txt");
  std::vector<RfcVector> out;
  std::string line;
  // Decodes the hex after the colon of the current line, blanks removed. A malformed line records
  // a failure and yields whatever can be decoded or nothing, so parsing goes on.
  auto value = [&](std::string_view label) {
    const std::size_t colon = line.find(':');
    EXPECT_TRUE(line.starts_with(label) && colon != std::string::npos) << line;
    std::string hex = line.substr(colon + 1);
    std::erase(hex, ' ');
    auto bytes = decode_hex(hex);
    EXPECT_TRUE(bytes.has_value()) << line;
    return bytes.value_or("");
  };
  while (std::getline(file, line)) {
    // A dashed line starts a new vector, and the fields below go into the latest one, so it has to
    // come before them.
    if (line.starts_with("-----")) {
      out.push_back({line.substr(5), "", "", ""});
    } else if (line.starts_with("PUBLIC KEY")) {
      out.back().public_key = value("PUBLIC KEY");
    } else if (line.starts_with("MESSAGE")) {
      out.back().message = value("MESSAGE");
      // Skips the 7 characters of "length "; stoul then stops at the first non-digit. The stated
      // length guards against a damaged message line.
      const std::size_t length = std::stoul(line.substr(line.find("length ") + 7));
      EXPECT_EQ(out.back().message.size(), length) << out.back().name;
    } else if (line.starts_with("SIGNATURE")) {
      out.back().signature = value("SIGNATURE");
    }
  }
  return out;
}

// Someone else's numbers: the verifier must accept exactly what RFC 8032 signed, and nothing that
// differs from it by a bit of the key, message or signature.
TEST(Ed25519Test, Rfc8032Vectors) {
  const std::vector<RfcVector> vectors = rfc8032_vectors();
  ASSERT_EQ(vectors.size(), 5u);
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const RfcVector& v = vectors[i];
    SCOPED_TRACE(v.name);
    ASSERT_EQ(v.public_key.size(), 32u);
    ASSERT_EQ(v.signature.size(), 64u);
    EXPECT_TRUE(ed25519_verify(v.public_key, v.signature, v.message));

    // Bits 0 to 255 are the half R, 256 to 511 the half S, so both halves and their edges are hit.
    // Bit 300 is byte 37, mask 1 << 4.
    for (std::size_t bit : {0u, 7u, 255u, 256u, 300u, 511u}) {
      std::string signature = v.signature;
      signature[bit / 8] = static_cast<char>(signature[bit / 8] ^ (1 << (bit % 8)));
      EXPECT_FALSE(ed25519_verify(v.public_key, signature, v.message)) << "signature bit " << bit;
    }
    std::string longer = v.message + '\0';
    EXPECT_FALSE(ed25519_verify(v.public_key, v.signature, longer));
    // An empty message has no last byte to change.
    if (!v.message.empty()) {
      std::string changed = v.message;
      changed.back() = static_cast<char>(changed.back() ^ 1);
      EXPECT_FALSE(ed25519_verify(v.public_key, v.signature, changed));
      EXPECT_FALSE(ed25519_verify(v.public_key, v.signature, v.message.substr(1)));
    }
    // The next vector, with the last one wrapping round to the first.
    const RfcVector& other = vectors[(i + 1) % vectors.size()];
    EXPECT_FALSE(ed25519_verify(other.public_key, v.signature, v.message));
    EXPECT_FALSE(ed25519_verify(v.public_key, v.signature.substr(0, 63), v.message));
    EXPECT_FALSE(ed25519_verify(v.public_key.substr(0, 31), v.signature, v.message));

    // S + L, the same signature in a second spelling: refused, or signatures would be malleable.
    static constexpr unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                                 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                                 0,    0,    0,    0,    0,    0,    0,    0,
                                                 0,    0,    0,    0,    0,    0,    0,    0x10};
    // S fills bytes 32 to 63, lowest byte first, as does the order above.
    std::string malleable = v.signature;
    unsigned carry = 0;
    for (std::size_t k = 0; k < 32; ++k) {
      // The cast keeps bytes from 0x80 up from turning negative where char is signed. 0xff + 0xed
      // is 0x1ec: 0xec stays and 1 is carried. S and the order are both below 2^253, so no carry
      // leaves the last byte.
      const unsigned sum = static_cast<unsigned char>(malleable[32 + k]) + kOrder[k] + carry;
      malleable[32 + k] = static_cast<char>(sum & 0xff);
      carry = sum >> 8;
    }
    EXPECT_FALSE(ed25519_verify(v.public_key, malleable, v.message));
  }
}

}  // namespace
}  // namespace mavlet
