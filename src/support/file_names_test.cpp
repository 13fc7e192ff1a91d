/*
 * Checks the file name rules with tables of input and expected result, including the UTF-8 repair
 * that the name functions build on. The inputs are raw bytes, as names from a disk or a service
 * need not be valid text.
 */
#include "support/file_names.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace mavlet {
namespace {

TEST(FileNamesTest, Utf8Lossy) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", ""},
      {"plain.txt", "plain.txt"},
      {"گزارش", "گزارش"},
      {"\xff", "\uFFFD"},
      {"a\xc3", "a\uFFFD"},                              // cut sequence at the end
      {"\xe2\x82z", "\uFFFDz"},                          // one replacement for the maximal prefix
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate: each byte on its own
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong
      {"\xf0\x9f\x98\x80!", "\U0001F600!"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(utf8_lossy(bytes), text) << bytes;
}

TEST(FileNamesTest, UploadName) {
  EXPECT_EQ(upload_file_name("/home/u/عکس.png"), "عکس.png");
  EXPECT_EQ(upload_file_name("/home/u/bad\xff.log"), "bad\uFFFD.log");
  // A path ending in a slash has an empty last component, so the folder's name "u" is not used.
  EXPECT_EQ(upload_file_name("/home/u/"), "attachment");
  EXPECT_EQ(upload_file_name("/"), "attachment");
}

TEST(FileNamesTest, ZipExtension) {
  // In "..zip" the last dot is at index 1, not 0, so it does have an extension. The last row's
  // extension starts with a two-byte letter, making four bytes, and fails the length check.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"a.zip", true},         {"a.ZIP", true}, {"a.ZiP", true}, {"..zip", true},
      {"a.b.zip", true},       {".zip", false}, {"zip", false},  {"a.zip.txt", false},
      {"a.zipx", false},       {"a.", false},   {"a.zi", false}, {"", false},
      {"a.\xda\xa9ip", false},
  };
  for (const auto& [name, zip] : rows) EXPECT_EQ(has_zip_extension(name), zip) << name;
}

TEST(FileNamesTest, ProposedSaveName) {
  // The length 7 keeps the NUL inside the name; without it the string would end after "a".
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"shot.png", "shot.png"},
      {"اسکرین شات.png", "اسکرین شات.png"},
      {"../../.bashrc", ".bashrc"},
      {"C:\\Users\\me\\log.txt", "log.txt"},
      {"a/b\\c", "c"},
      {std::string("a\0b.png", 7), "ab.png"},
      {"a\tb\r\n\x7f.txt", "ab.txt"},
      {"a\u0085\u009f\u00a0b", "a\u00a0b"},  // C1 controls go, a no-break space stays
      {"bad\xff", "bad\uFFFD"},
      {"", "attachment"},
      {"dir/", "attachment"},
      {"..", "attachment"},
      {"a/.", "attachment"},
      {"\n\x01", "attachment"},
      {" ", " "},
  };
  for (const auto& [name, proposed] : rows) EXPECT_EQ(proposed_save_name(name), proposed) << name;
}

}  // namespace
}  // namespace mavlet
