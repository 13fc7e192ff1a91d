/*
 * Exercises write_file_atomically against real folders: what the target holds afterwards, which
 * permission bits it gets and what a failed write leaves behind. Each test works in its own
 * TempDir, so names_in can compare a complete folder listing and reveal a stray temporary file.
 * Failures are checked by error kind or exact text.
 */
#include "lib/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator gives entries in no specified order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, CreatesAndReplaces) {
  test::TempDir dir;
  const fs::path target = dir.path() / "release.json";
  ASSERT_TRUE(write_file_atomically(target, "first").ok());
  EXPECT_EQ(test::read_file(target), "first");
  // The explicit length 7 keeps the zero byte and the "cond" after it; a plain literal would stop
  // at "se".
  ASSERT_TRUE(write_file_atomically(target, std::string("se\0cond", 7)).ok());
  EXPECT_EQ(test::read_file(target), std::string("se\0cond", 7));
  ASSERT_TRUE(write_file_atomically(target, "").ok());
  EXPECT_EQ(test::read_file(target), "");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"release.json"});
}

TEST(AtomicFileTest, FollowsTheUmaskLikeAnyOtherFile) {
  test::TempDir dir;
  const fs::path target = dir.path() / "a.json";
  ASSERT_TRUE(write_file_atomically(target, "x").ok());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // umask can only be read by setting it, so the next line restores it. With mask 022 the expected
  // mode is 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
  test::TempDir dir;
  // The target is a folder: the rename fails after the temporary file was written.
  const fs::path target = dir.path() / "taken";
  fs::create_directory(target);
  // A non-empty folder cannot be replaced by a rename.
  fs::create_directory(target / "inside");
  const auto written = write_file_atomically(target, "x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind(), AppError::Kind::Io);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});

  // The parent "no" does not exist, hence ENOENT.
  const auto missing = write_file_atomically(dir.path() / "no" / "such.json", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "io error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace mavlet
