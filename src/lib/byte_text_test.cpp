#include "lib/byte_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mavlet {
namespace {

struct DecodeCase {
  std::string text;
  std::optional<std::string> bytes;
};

TEST(ByteTextTest, Hex) {
  EXPECT_EQ(hex_lower(std::string("\x00\x0f\xa5\xff", 4)), "000fa5ff");
  EXPECT_EQ(hex_lower(""), "");
  const std::vector<DecodeCase> cases = {
      {"", std::string()},
      {"000fa5ff", std::string("\x00\x0f\xa5\xff", 4)},
      {"A5Ff", std::string("\xa5\xff", 2)},
      {"abc", std::nullopt},
      {"zz", std::nullopt},
      {"0x00", std::nullopt},
      {" 00", std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decode_hex(c.text), c.bytes) << c.text;
  }
}

TEST(ByteTextTest, Base64RoundTrip) {
  const std::vector<std::pair<std::string, std::string>> known = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64(text), bytes) << text;
  }
}

TEST(ByteTextTest, Base64IsStrict) {
  const std::vector<std::string> refused = {
      "Zg",        // padding missing
      "Zg=",       // padding short
      "Zh==",      // stray bits in the last character
      "Zm9=",      // the same with one padding character
      "Zg==Zg==",  // padding inside
      "=Zg=",      // padding first
      "Z===",      // too much padding
      "====",      // only padding
      "Zm9v\n",    // line break
      "Zm 9v",     // blank
      "Zm9v-_==",  // URL-safe alphabet
      "Zm9*",      // outside the alphabet
  };
  for (const std::string& text : refused) {
    EXPECT_EQ(decode_base64(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace mavlet
