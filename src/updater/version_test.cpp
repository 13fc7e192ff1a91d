/*
 * Checks parsing, writing, ordering and path escaping through the public functions, mostly with
 * tables of literal versions. Parsed values feed the writer and the comparison, so a fault in
 * parse_version can also fail the tests of the others.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

// Accepted rows must come back character for character, including the zeros of "007", which are
// allowed in build metadata but not in a pre-release. The two long numbers sit on either side of
// the 64-bit limit.
TEST(VersionTest, ReadsAndWritesSemanticVersions) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {"1.2.0", "1.2.0"},
      {"0.0.0", "0.0.0"},
      {"1.3.0-beta.1", "1.3.0-beta.1"},
      {"1.2.0+7", "1.2.0+7"},
      {"1.2.0-rc-1.x+build.007", "1.2.0-rc-1.x+build.007"},
      {"18446744073709551615.0.0", "18446744073709551615.0.0"},
      {"18446744073709551616.0.0", nullptr},
      {"1.2", nullptr},
      {"1.2.0.4", nullptr},
      {"01.2.0", nullptr},
      {"1.2.0-01", nullptr},
      {"1.2.0-", nullptr},
      {"1.2.0-a..b", nullptr},
      {"1.2.0+", nullptr},
      {"1.2.0+a_b", nullptr},
      {"1.2.x", nullptr},
      {" 1.2.0", nullptr},
      {"v1.2.0", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto version = parse_version(c.text);
    if (c.written == nullptr) {
      EXPECT_FALSE(version.ok()) << c.text;
    } else {
      // ASSERT leaves the test on failure, so the line below never dereferences a result that
      // holds an error.
      ASSERT_TRUE(version.ok()) << c.text << ": " << version.error();
      EXPECT_EQ(version_text(*version), c.written);
    }
  }
}

// Only leading letters are dropped: "1.3.0v" keeps its "v" and fails because the patch part "0v"
// is not a number.
TEST(VersionTest, OfferedVersionsLoseEveryLeadingV) {
  EXPECT_EQ(version_text(parse_offered_version("v1.3.0").value()), "1.3.0");
  EXPECT_EQ(version_text(parse_offered_version("vv1.3.0").value()), "1.3.0");
  EXPECT_FALSE(parse_offered_version("V1.3.0").ok());
  EXPECT_FALSE(parse_offered_version("vvv").ok());
  EXPECT_FALSE(parse_offered_version("1.3.0v").ok());
}

// Rows such as "beta.2" before "beta.11" and "+8" before "+10" would fail under plain text
// comparison. The last row shows that a pre-release outweighs build metadata.
TEST(VersionTest, OrderAsSemverWithBuildMetadataLast) {
  // Each row: a < b.
  const std::pair<const char*, const char*> ascending[] = {
      {"1.2.0", "1.2.1"},
      {"1.2.9", "1.10.0"},
      {"1.9.9", "2.0.0"},
      {"1.2.0-rc.1", "1.2.0"},
      {"1.2.0", "1.3.0-beta.1"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-beta.11", "1.0.0-rc.1"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.2.0", "1.2.0+7"},
      {"1.2.0+7", "1.2.0+8"},
      {"1.2.0+8", "1.2.0+10"},
      {"1.2.0+10", "1.2.0+a"},
      {"1.2.0-rc.1+z", "1.2.0"},
  };
  for (const auto& [low, high] : ascending) {
    const Version a = parse_version(low).value();
    const Version b = parse_version(high).value();
    EXPECT_LT(compare_versions(a, b), 0) << low << " < " << high;
    // Swapping the arguments must flip the sign, which catches a comparison that is right in one
    // direction only.
    EXPECT_GT(compare_versions(b, a), 0) << high << " > " << low;
  }
  EXPECT_EQ(compare_versions(parse_version("1.2.0+7").value(), parse_version("1.2.0+7").value()),
            0);
}

TEST(VersionTest, PathSegmentEncodesPlusControlsAndNonAscii) {
  EXPECT_EQ(version_path_segment("1.2.0"), "1.2.0");
  EXPECT_EQ(version_path_segment("1.2.0-rc.1+7"), "1.2.0-rc.1%2B7");
  // The explicit length 7 covers the whole literal; the space and "/" at its end pass through
  // unescaped.
  EXPECT_EQ(version_path_segment(std::string("1\x01\x7F\xC3\xA9 /", 7)), "1%01%7F%C3%A9 /");
}

}  // namespace
}  // namespace mavlet
