/*
 * Pins the rules for text on its way into and out of the secure store: length is counted in UTF-16
 * code units, a secret to be written may take at most 1,280 of them, and text that is not
 * well-formed UTF-8 is refused in both directions. The two tables make one call per row and print
 * the row's name on failure. The remaining tests check what an error may reveal and that valid
 * stored text comes back unchanged.
 */
#include "commands/secrets/secret_text.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mavlet {
namespace {

struct LengthCase {
  const char* name;
  std::string text;
  // Expected number of UTF-16 units, or nullopt where the text is not well-formed UTF-8.
  std::optional<std::size_t> units;
};

TEST(SecretTextTest, Utf16LengthOfUtf8) {
  using namespace std::string_literals;
  // The NUL row needs the `s` suffix: built from a plain literal, the string would stop at the NUL
  // and count 1 instead of 3. The mixed row adds 1 for `a`, 1 for the two-byte letter and 2 for
  // the surrogate pair, which makes 4.
  const std::vector<LengthCase> cases = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"nul is a character", "a\0b"s, 3},
      {"persian, two bytes each", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", 4},
      {"last two-byte", "\xdf\xbf", 1},
      {"three bytes", "\xe2\x82\xac", 1},
      {"just below the surrogates", "\xed\x9f\xbf", 1},
      {"just above the surrogates", "\xee\x80\x80", 1},
      {"U+FFFF", "\xef\xbf\xbf", 1},
      {"astral takes a surrogate pair", "\xf0\x9f\x98\x80", 2},
      {"U+10000", "\xf0\x90\x80\x80", 2},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", 2},
      {"mixed", "a\xd8\xb3\xf0\x9f\x98\x80", 4},
      {"lone continuation byte", "\x80", std::nullopt},
      {"C0 lead is always overlong", "\xc0\xaf", std::nullopt},
      {"C1 lead is always overlong", "\xc1\xbf", std::nullopt},
      {"overlong three bytes", "\xe0\x80\xaf", std::nullopt},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", std::nullopt},
      {"high surrogate", "\xed\xa0\x80", std::nullopt},
      {"low surrogate", "\xed\xbf\xbf", std::nullopt},
      {"above U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
      {"F5 lead", "\xf5\x80\x80\x80", std::nullopt},
      {"FF byte", "a\xff", std::nullopt},
      {"cut two-byte at the end", "ab\xd8", std::nullopt},
      {"cut four-byte at the end", "\xf0\x9f\x98", std::nullopt},
      {"continuation missing inside", "\xe2\x28\xa1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_length(c.text), c.units) << c.name;
  }
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct WriteCase {
  const char* name;
  std::string secret;
  bool accepted;
};

TEST(SecretTextTest, WriteCheckCountsUtf16Units) {
  const std::string persian = "\xd9\x85";         // one unit, two bytes
  const std::string astral = "\xf0\x9f\x94\x91";  // two units, four bytes
  // 640 astral characters at 2 units each fill the limit of 1,280 exactly, so a single `a` more is
  // refused. A pair is not split to fit either: 1,279 + 2 is 1,281.
  const std::vector<WriteCase> cases = {
      {"ascii at the limit", repeat("a", 1280), true},
      {"ascii one over", repeat("a", 1281), false},
      // 2,560 bytes: a limit counted in bytes would refuse it.
      {"persian at the limit", repeat(persian, 1280), true},
      {"persian one over", repeat(persian, 1281), false},
      // 641 characters only: a limit counted in characters would take it.
      {"astral at the limit", repeat(astral, 640), true},
      {"astral one over", repeat(astral, 640) + "a", false},
      {"pair crossing the limit", repeat("a", 1279) + astral, false},
      {"empty", "", true},
      {"not utf-8", "token\xff", false},
  };
  for (const auto& c : cases) {
    const auto checked = check_secret_to_write("access_token", c.secret);
    EXPECT_EQ(checked.ok(), c.accepted) << c.name;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().kind(), AppError::Kind::SecureStore) << c.name;
      // The display text is the same for an oversized and a malformed secret; the specifics belong
      // in detail().
      EXPECT_EQ(checked.error().display(), "secure store error") << c.name;
    }
  }
}

TEST(SecretTextTest, ErrorsNameTheKeyButNeverTheSecret) {
  // The final 0xFF byte makes the text invalid UTF-8, so both the write check and the read fail
  // and leave an error to inspect.
  const std::string secret = "eyJhbGciOi-very-secret\xff";
  const auto checked = check_secret_to_write("refresh_token", secret);
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().detail().find("refresh_token"), std::string::npos);
  EXPECT_EQ(checked.error().detail().find("very-secret"), std::string::npos);

  const auto read = secret_from_stored("access_token", secret);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind(), AppError::Kind::SecureStore);
  EXPECT_EQ(read.error().detail().find("very-secret"), std::string::npos);
}

TEST(SecretTextTest, StoredUtf8IsTakenAsGiven) {
  // Blanks and line breaks too: the core never trims or checks a token.
  const std::string stored = " tok\xd8\xb3\n";
  const auto read = secret_from_stored("access_token", stored);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, stored);
}

}  // namespace
}  // namespace mavlet
