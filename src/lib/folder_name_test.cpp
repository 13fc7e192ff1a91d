#include "lib/folder_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mavlet {
namespace {

TEST(FolderNameTest, Cases) {
  for (const std::string name : {"demo-game", "1.0.0", "...", ".hidden", "a b", "بازی"}) {
    EXPECT_TRUE(is_folder_name(name)) << name;
  }
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("a\\b"),
        std::string("c:"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(is_folder_name(name)) << name;
  }
  EXPECT_TRUE(is_file_name_part(""));
  EXPECT_TRUE(is_file_name_part(".."));
  EXPECT_FALSE(is_file_name_part("x/y"));
  EXPECT_FALSE(is_file_name_part(std::string("\0", 1)));
}

}  // namespace
}  // namespace mavlet
