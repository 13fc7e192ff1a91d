/*
 * Checks that case folding and trimming touch ASCII alone and pass other bytes through, with inner
 * blanks kept.
 */
#include "lib/ascii.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

TEST(AsciiTest, FoldsAndTrimsAsciiOnly) {
  EXPECT_TRUE(ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_iequals("Content-Type", "Content-Typ"));
  EXPECT_FALSE(ascii_iequals("\xc3\x89", "\xc3\xa9"));  // only ASCII letters fold
  EXPECT_EQ(ascii_lower("AbC-Z[\xc3\x89]"), "abc-z[\xc3\x89]");
  EXPECT_EQ(trim_ows(" \t a\tb \t"), "a\tb");
  // These two bytes are a UTF-8 no-break space, which is not trimmed.
  EXPECT_EQ(trim_ows("\xc2\xa0x"), "\xc2\xa0x");
}

}  // namespace
}  // namespace mavlet
