/*
 * Runs manifest dates through the parser and the writer together and compares the result with the
 * expected text; rows without one must be refused.
 */
#include "updater/date_time.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

TEST(DateTimeTest, PublicationTimesInTheirOwnOffset) {
  struct Case {
    const char* manifest;
    const char* shown;  // nullptr: refused
  };
  // An offset of -00:00 is written as +00:00:00, since zero keeps no sign, and a tenth fraction
  // digit is dropped. The refused rows include 29 February in 2025 and in 1900, a century that 400
  // does not divide.
  const Case cases[] = {
      {"2025-03-09T08:05:00Z", "2025-03-09 8:05:00.0 +00:00:00"},
      {"2025-03-09T18:05:00.250+03:30", "2025-03-09 18:05:00.25 +03:30:00"},
      {"2025-03-09t18:05:00.000000001z", "2025-03-09 18:05:00.000000001 +00:00:00"},
      {"2025-03-09T00:00:59.1234567891-08:00", "2025-03-09 0:00:59.123456789 -08:00:00"},
      {"0001-01-01T23:59:59-00:00", "0001-01-01 23:59:59.0 +00:00:00"},
      {"2024-02-29T12:00:00+00:00", "2024-02-29 12:00:00.0 +00:00:00"},
      {"2025-02-29T12:00:00Z", nullptr},
      {"1900-02-29T12:00:00Z", nullptr},
      {"2025-04-31T12:00:00Z", nullptr},
      {"2025-13-01T12:00:00Z", nullptr},
      {"2025-03-09T24:00:00Z", nullptr},
      {"2025-03-09T12:60:00Z", nullptr},
      {"2025-03-09T12:00:61Z", nullptr},
      {"2025-03-09T12:00:00", nullptr},
      {"2025-03-09T12:00:00.Z", nullptr},
      {"2025-03-09T12:00:00+0330", nullptr},
      {"2025-03-09T12:00:00+24:00", nullptr},
      {"2025-03-09 12:00:00Z", nullptr},
      {"2025-03-09", nullptr},
      {"9 March 2025", nullptr},
      {"2025-03-09T12:00:00Z ", nullptr},
  };
  for (const auto& c : cases) {
    auto time = parse_rfc3339(c.manifest);
    if (c.shown == nullptr) {
      // The parser has one error text for whatever is wrong, so a new row should break a single
      // rule to show that this rule is checked.
      EXPECT_FALSE(time.ok()) << c.manifest;
    } else {
      ASSERT_TRUE(time.ok()) << c.manifest;
      EXPECT_EQ(date_time_text(*time), c.shown) << c.manifest;
    }
  }
}

}  // namespace
}  // namespace mavlet
