/*
 * Runs one table of texts through both name rules and compares each answer with the expected one.
 */
#include "lib/folder_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavlet {
namespace {

struct NameCase {
  // Holds its own length, which the row with a NUL byte needs: built from a plain literal, "p\0x"
  // would end after "p" and pass both rules.
  std::string text;
  bool folder;
  bool file_part;
};

TEST(FolderNameTest, Rules) {
  const std::vector<NameCase> cases = {
      {"demo-game", true, true},
      {"1.0.0", true, true},
      {"بازی", true, true},
      {"...", true, true},
      {".hidden", true, true},
      {"", false, true},
      {".", false, true},
      {"..", false, true},
      {"a/b", false, false},
      {"/", false, false},
      {"a\\b", false, false},
      {"C:", false, false},
      {std::string("p\0x", 3), false, false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(is_folder_name(c.text), c.folder) << c.text;
    EXPECT_EQ(is_file_name_part(c.text), c.file_part) << c.text;
  }
}

}  // namespace
}  // namespace mavlet
