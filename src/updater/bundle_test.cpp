/*
 * Exercises the steps that turn the bytes of a release into an unpacked folder: telling a tarball
 * from an executable by its first bytes, checking an ELF header, splitting entry paths and
 * unpacking under limits. Most tests walk a table that pairs an input with its exact error text,
 * so rewording a message in the code under test breaks a row here. A successful unpack returns the
 * name of the single top-level folder, which the tests compare or look inside. Each unpack gets a
 * temporary folder of its own.
 */
#include "updater/bundle.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "testing/update_bundle.hpp"

namespace mavlet {
namespace {

using Entry = test::TarEntry;
using Kind = test::TarEntry::Kind;

// The mask can only be read by setting another, so this sets 0 and puts the old one straight back.
// It belongs to the whole process: a file created by another thread between the two calls would go
// unmasked.
mode_t test_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string standin() {
  return test::file_bytes(test::standin_launcher());
}

TEST(BundleTest, KindByFirstBytes) {
  EXPECT_EQ(bundle_kind(test::release_tarball("top", "x")), BundleKind::Tarball);
  EXPECT_EQ(bundle_kind(standin()), BundleKind::Executable);
  // Near misses: no bytes, the first of gzip's two magic bytes, a zip, a DOS program, the ELF
  // magic without its last letter, and a script. The ELF text is split into two literals because a
  // hex escape swallows the hex digits after it, and the E would become part of the number.
  for (const char* other : {"", "\x1F", "PK\x03\x04", "MZ\x90",
                            "\x7F"
                            "EL",
                            "#!/bin/sh\n"}) {
    EXPECT_EQ(bundle_kind(other), BundleKind::Unknown) << other;
  }
}

TEST(BundleTest, OnlyExecutablesOfThisMachine) {
  const std::string good = standin();
  // 64 bytes are a whole ELF64 header. It has to pass unchanged first, or the refusals below would
  // prove nothing about the byte that was altered.
  ASSERT_TRUE(check_executable_header(good.substr(0, 64)).ok());
  // Alters one byte of the good header, so a row is refused for that field alone. Byte 4 is the
  // word size, 5 the byte order, 16 the low byte of the file type and 18 the low byte of the
  // machine.
  const auto changed = [&](std::size_t at, char value) {
    std::string bytes = good.substr(0, 64);
    bytes[at] = value;
    return bytes;
  };
  // The first row keeps the ELF magic but its 19 bytes end halfway through the two-byte machine
  // field at 18. The script is 23 bytes, long enough to reach past that field, but lacks the
  // magic.
  const std::pair<std::string, std::string> refused[] = {
      {good.substr(0, 19), "the new launcher is not an ELF executable"},
      {"#!/bin/sh\nexec true\n\n\n\n", "the new launcher is not an ELF executable"},
      {changed(4, 1), "the new launcher is not a 64-bit program"},
      {changed(5, 2), "the new launcher is not a little-endian program"},
      {changed(16, 1), "the new launcher is not an executable"},      // ET_REL: an object file
      {changed(18, 40), "the new launcher is not built for x86_64"},  // EM_ARM
  };
  for (const auto& [bytes, error] : refused) {
    const auto checked = check_executable_header(bytes);
    ASSERT_FALSE(checked.ok()) << error;
    EXPECT_EQ(checked.error(), error);
  }
}

TEST(BundleTest, EntryPaths) {
  // Empty segments and single dots vanish, so "top//a/./b" gives three segments and "." gives
  // none. Dots within a longer name are ordinary characters: "..a" and "b.." stay.
  const std::pair<const char*, std::vector<std::string>> accepted[] = {
      {"top/", {"top"}},
      {"./top/a", {"top", "a"}},
      {"top//a/./b", {"top", "a", "b"}},
      {".", {}},
      {"top/..a/b..", {"top", "..a", "b.."}},
  };
  for (const auto& [path, segments] : accepted) {
    const auto read = entry_segments(path);
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a good result.
    ASSERT_TRUE(read.ok()) << path << ": " << read.error();
    EXPECT_EQ(*read, segments) << path;
  }
  // A ".." is refused by its form, not by where it leads: "top/a/.." would still end inside top
  // and is turned down all the same.
  for (const char* path : {"", "/top/a", "top/../../etc", "..", "top/a/.."}) {
    EXPECT_FALSE(entry_segments(path).ok()) << path;
  }
}

// The rows share one test, so the name is what identifies a failing row. The error is compared as
// a whole text.
struct UnpackCase {
  const char* name;
  std::vector<Entry> entries;
  std::string error;  // empty: unpacks to "top"
};

TEST(BundleTest, UnpacksOneFolderOfFilesAndRefusesEverythingElse) {
  // 3000 bytes exceed the limit of 2048 in a single entry, while pieces of 1500 fit one by one and
  // break it only as a sum of 3000.
  const std::string big(3000, 'b');
  // A file's parent folders need no entries of their own, and a leading "./" adds no level, so
  // those rows also unpack to "top". In "file then folder", top/a is first a file and then the
  // parent of top/a/b.
  const std::vector<UnpackCase> cases = {
      {"plain", {{"top/", Kind::Folder}, {"top/a/b.txt", Kind::File, "bee"}}, ""},
      {"folders implied", {{"top/a/b/c.txt", Kind::File, "c"}}, ""},
      {"dot prefix", {{"./", Kind::Folder}, {"./top/a", Kind::File, "a"}}, ""},
      {"parent",
       {{"top/", Kind::Folder}, {"top/../escape", Kind::File, "x"}},
       "the tarball holds a path that leaves its folder: top/../escape"},
      {"absolute",
       {{"/etc/passwd", Kind::File, "x"}},
       "the tarball holds an absolute path: /etc/passwd"},
      {"symlink",
       {{"top/", Kind::Folder}, {"top/l", Kind::Symlink, "", "/etc/passwd"}},
       "the tarball holds a link or special file: top/l"},
      {"hardlink",
       {{"top/a", Kind::File, "a"}, {"top/h", Kind::Hardlink, "", "top/a"}},
       "the tarball holds a link or special file: top/h"},
      {"device",
       {{"top/null", Kind::CharDevice}},
       "the tarball holds a link or special file: top/null"},
      {"fifo", {{"top/pipe", Kind::Fifo}}, "the tarball holds a link or special file: top/pipe"},
      {"two tops",
       {{"top/a", Kind::File, "a"}, {"other/b", Kind::File, "b"}},
       "the tarball holds more than one top-level folder: top, other"},
      {"file at the top", {{"top", Kind::File, "a"}}, "the tarball holds a file at its top: top"},
      {"twice",
       {{"top/a", Kind::File, "a"}, {"top/a", Kind::File, "b"}},
       "the tarball names top/a twice"},
      {"file then folder",
       {{"top/a", Kind::File, "a"}, {"top/a/b", Kind::File, "b"}},
       "the tarball names top/a both as a file and a folder"},
      {"huge entry", {{"top/big", Kind::File, big}}, "the tarball unpacks to more than 2048 bytes"},
      {"huge in sum",
       {{"top/a", Kind::File, big.substr(0, 1500)}, {"top/b", Kind::File, big.substr(0, 1500)}},
       "the tarball unpacks to more than 2048 bytes"},
      {"too many", std::vector<Entry>(9, Entry{"top/", Kind::Folder}),
       "the tarball holds more than 8 entries"},
      {"empty", {}, "the tarball is empty"},
  };
  // At most 2048 unpacked bytes and 8 entries. Nine entries for the same folder break the second
  // limit although they hold no bytes, so repeated folders count each time.
  const UnpackLimits limits{2048, 8};
  for (const auto& c : cases) {
    // A new folder for each row, so that whatever one row leaves behind cannot affect the next.
    test::TempDir into;
    const auto top = unpack_tarball(test::gzip_tarball(c.entries), into.path(), limits);
    if (c.error.empty()) {
      ASSERT_TRUE(top.ok()) << c.name << ": " << top.error();
      EXPECT_EQ(*top, "top") << c.name;
    } else {
      ASSERT_FALSE(top.ok()) << c.name;
      EXPECT_EQ(top.error(), c.error) << c.name;
    }
    // Nothing is ever written outside the folder.
    EXPECT_FALSE(std::filesystem::exists(into.path().parent_path() / "escape")) << c.name;
  }
}

TEST(BundleTest, ContentsAndModesOfWhatIsUnpacked) {
  test::TempDir into;
  // 06755 is 0755 with the set-user-id and set-group-id bits, and 01777 is a folder open to all
  // with the sticky bit.
  const auto top =
      unpack_tarball(test::gzip_tarball({{"top/run", Kind::File, "#!", "", 06755},
                                         {"top/data", Kind::File, "d", "", 0640},
                                         {"top/sticky/", Kind::Folder, "", "", 01777}}),
                     into.path(), {1024, 10});
  ASSERT_TRUE(top.ok()) << top.error();
  struct stat info {};
  ASSERT_EQ(::stat((into / "top/run").c_str(), &info), 0);
  // The mask is applied to the expected mode too, so the test holds wherever it runs: under 022
  // the file stays 0755, under 077 it becomes 0700.
  EXPECT_EQ(info.st_mode & 07777, 0755 & ~test_umask()) << "set-id bits dropped";
  ASSERT_EQ(::stat((into / "top/data").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640 & ~test_umask());
  EXPECT_EQ(test::read_file(into / "top/data"), "d");
  ASSERT_EQ(::stat((into / "top/sticky").c_str(), &info), 0);
  // 07000 picks out the set-id and sticky bits. The folder's ordinary permissions are not checked
  // here.
  EXPECT_EQ(info.st_mode & 07000, 0);
}

TEST(BundleTest, DamagedTarballs) {
  const std::string whole = test::release_tarball("top", std::string(100000, 'x'));
  // Half of the archive starts as good gzip and then ends early; the other input has gzip's two
  // magic bytes and nothing valid after them.
  for (const std::string& bytes :
       {whole.substr(0, whole.size() / 2), std::string("\x1F\x8B junk")}) {
    test::TempDir into;
    // 1 MiB and 100 entries leave ample room for the 100000 bytes of content, so a limit cannot be
    // what refuses the input.
    const auto top = unpack_tarball(bytes, into.path(), {1 << 20, 100});
    ASSERT_FALSE(top.ok());
    // Only the start is compared, as the rest of the message may vary with the damage.
    EXPECT_TRUE(top.error().starts_with("the tarball is damaged: ")) << top.error();
  }
}

// The README's recipe: the release folder packed by GNU tar.
TEST(BundleTest, UnpacksATarballOfGnuTar) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "mavlet-launcher-1.3.0/icons");
  dir.write("mavlet-launcher-1.3.0/mavlet-launcher", standin());
  dir.write("mavlet-launcher-1.3.0/ir.mavlet.launcher.desktop", "[Desktop Entry]\n");
  dir.write("mavlet-launcher-1.3.0/icons/32x32.png", "png");
  // With -C, tar changes into the temporary folder first, so the names in the archive begin with
  // the release folder and not with an absolute path.
  const std::string command = "tar -C " + dir.path().string() + " -czf " +
                              (dir / "bundle.tar.gz").string() + " mavlet-launcher-1.3.0";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string bundle = test::file_bytes(dir / "bundle.tar.gz");
  EXPECT_EQ(bundle_kind(bundle), BundleKind::Tarball);
  // A separate target keeps the unpacked tree apart from the source folder of the same name.
  std::filesystem::create_directories(dir / "into");
  const auto top = unpack_tarball(bundle, dir / "into", {1 << 30, 100});
  ASSERT_TRUE(top.ok()) << top.error();
  EXPECT_EQ(*top, "mavlet-launcher-1.3.0");
  EXPECT_EQ(test::read_file(dir / "into/mavlet-launcher-1.3.0/mavlet-launcher"), standin());
  EXPECT_EQ(test::read_file(dir / "into/mavlet-launcher-1.3.0/icons/32x32.png"), "png");
}

}  // namespace
}  // namespace mavlet
