/*
 * Runs replace_chosen_file against real files in temporary folders. The tests cover content,
 * permission bits, links, a missing folder and a write that fails part-way. Where leftovers
 * matter, they count the folder's entries, since a forgotten temporary file would show up as a
 * second one.
 */
#include "lib/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/file_size_limit.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceFileTest, NewAndExistingFiles) {
  test::TempDir dir;
  const fs::path file = dir / "a.bin";
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  ASSERT_TRUE(replace_chosen_file(file, std::string("one\0two", 7)).ok());
  EXPECT_EQ(test::read_file(file), std::string("one\0two", 7));
  ASSERT_TRUE(replace_chosen_file(file, "").ok());
  EXPECT_EQ(test::read_file(file), "");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFileTest, KeepsPermissionBits) {
  test::TempDir dir;
  const fs::path file = dir.write("script.sh", "old");
  // Mode 0740, whose execute bit a newly created file would not normally have, so it must come
  // from the old file.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                            fs::perms::group_read);
  ASSERT_TRUE(replace_chosen_file(file, "new").ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::owner_exec | fs::perms::group_read);
}

TEST(ReplaceFileTest, FollowsALink) {
  test::TempDir dir;
  const fs::path real = dir.write("real.txt", "old");
  // The link's target is relative, so it resolves against the link's own folder, not the working
  // directory.
  fs::create_symlink("real.txt", dir / "link.txt");
  ASSERT_TRUE(replace_chosen_file(dir / "link.txt", "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(test::read_file(real), "new");

  fs::create_symlink("nowhere.txt", dir / "dangling.txt");
  // Nothing can be resolved here, so the rename lands on the link's own name and leaves a regular
  // file.
  ASSERT_TRUE(replace_chosen_file(dir / "dangling.txt", "made").ok());
  EXPECT_FALSE(fs::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(test::read_file(dir / "dangling.txt"), "made");
}

TEST(ReplaceFileTest, MissingFolder) {
  test::TempDir dir;
  auto written = replace_chosen_file(dir / "no" / "file", "x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().display(), "io error: No such file or directory (os error 2)");
}

// A write that breaks off half-way (here at the process's file size limit) removes its temporary
// file and leaves the original untouched.
TEST(ReplaceFileTest, FailedWriteKeepsTheOriginal) {
  test::TempDir dir;
  const fs::path file = dir.write("keep.txt", "the original");
  // The lambda bounds the life of the limit: it ends before the checks below run. The replacement
  // has 20 bytes against a limit of 4, so the write cannot complete.
  auto written = [&] {
    const test::FileSizeLimit limit(4);
    return replace_chosen_file(file, "a longer replacement");
  }();
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().display(), "io error: File too large (os error 27)");
  EXPECT_EQ(test::read_file(file), "the original");
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace mavlet
