#include "lib/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mavlet {
namespace {

TEST(UnicodeTextTest, Utf8Validity) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xd9\x85\xd8\xa7\xd9\x88\xd9\x84\xd8\xaa", true},  // Persian
      {"\xf0\x9f\x8e\xae", true},                          // U+1F3AE
      {"\xef\xbf\xbd", true},                              // U+FFFD
      {"\xff", false},
      {"\xc0\xaf", false},          // overlong "/"
      {"\xe0\x80\xaf", false},      // overlong "/"
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xd9", false},              // cut short
      {"a\x80z", false},            // stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(UnicodeTextTest, TrimsWhiteSpaceProperty) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n\v\f x \t", "x"},
      {"\xc2\xa0x\xc2\xa0", "x"},          // no-break space
      {"\xe3\x80\x80x\xe2\x80\xa8", "x"},  // ideographic space, line separator
      {"\xc2\x85x\xe2\x80\xaf", "x"},      // next line, narrow no-break space
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // zero-width space is not one
      {"\xe2\x80\x8c", "\xe2\x80\x8c"},  // nor is the zero-width non-joiner
      {" a b ", "a b"},
      {" \xff ", "\xff"},  // invalid bytes stay, blanks around them go
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
  EXPECT_TRUE(is_blank("\xe2\x80\x83 \t"));
  EXPECT_FALSE(is_blank(" . "));
}

}  // namespace
}  // namespace mavlet
