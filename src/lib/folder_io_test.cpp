/*
 * Exercises file work confined to one opened folder, using real files in a temporary directory.
 * Most tests build a Folders tree, where links lead from a game folder back into itself and to a
 * folder beside it, then open the game folder and pass relative paths to the library. Checks look
 * at the returned error and at the disk, often by comparing a FolderPicture taken before with one
 * taken after. A path that resolves out of the opened folder is expected to fail with EXDEV.
 */
#include "lib/folder_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/folder_picture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::FolderPicture;

struct Folders {
  Folders() {
    test::write_text(game / "Data" / "Text" / "UI.txt", "ui");
    // Differs from the name above only in case, so the two exist side by side only on a
    // case-sensitive file system; MatchCase relies on the pair.
    test::write_text(game / "Data" / "Text" / "ui.TXT", "second spelling");
    test::write_text(game / "readme.txt", "readme");
    test::write_text(outside / "o.txt", "o");
    fs::create_directory_symlink("../outside", game / "out");
    fs::create_directory_symlink(outside, game / "out-absolute");
    fs::create_directory_symlink("Data", game / "alias");
    // The folder exists but new.txt does not, so writing through this link would create a file
    // outside.
    fs::create_symlink("../outside/new.txt", game / "dangling.txt");
  }

  // Returns a value, which ASSERT_TRUE does not allow, so a failed open is recorded with
  // EXPECT_TRUE. Each call gives a handle with its own temp_tag.
  OpenFolder open() {
    auto folder = open_folder(game);
    EXPECT_TRUE(folder.ok());
    return std::move(folder).value();
  }

  // Must stay first: members are initialised in order of declaration, and both paths below are
  // built from it.
  test::TempDir root;
  fs::path game = root.path() / "game";
  fs::path outside = root.path() / "outside";
};

// Mode 0 leaves the permissions to replace_file: ModesAndCopies expects 0644 for a new file under
// umask 022. The callback fills the descriptor, and its outcome decides whether the file is
// replaced.
Outcome<Done> write_bytes(OpenFolder& folder, std::string_view rel, std::string bytes) {
  return replace_file(folder, rel, 0, [bytes](int fd) { return write_all(fd, bytes); });
}

TEST(FolderIoTest, NothingResolvesOutsideTheFolder) {
  Folders f;
  OpenFolder game = f.open();
  // Taken before the refused calls and compared after them: an error alone would not show that a
  // folder such as out/made had been created first.
  const FolderPicture outside = test::picture_of(f.outside);
  EXPECT_EQ(subfolder(game, "out", false).error(), EXDEV);
  EXPECT_EQ(subfolder(game, "out-absolute", true).error(), EXDEV);
  EXPECT_EQ(subfolder(game, "out/new", true).error(), EXDEV);
  EXPECT_FALSE(write_bytes(game, "out/o.txt", "x").ok());
  EXPECT_FALSE(write_bytes(game, "out/made/x.txt", "x").ok());
  EXPECT_EQ(open_regular_file(game, "out/o.txt", true).error(), EXDEV);
  // EXDEV, not ENOENT: the target is missing too, but once the last link is followed, lying
  // outside is what counts.
  EXPECT_EQ(open_regular_file(game, "dangling.txt", true).error(), EXDEV);
  EXPECT_EQ(entry_info(game, "out/o.txt").error(), EXDEV);
  EXPECT_EQ(test::picture_of(f.outside), outside);
  // A link that stays inside is followed.
  EXPECT_TRUE(open_regular_file(game, "alias/Text/UI.txt", true).ok());
  // Only a link in the last place counts as the file itself.
  EXPECT_TRUE(open_regular_file(game, "alias/Text/UI.txt", false).ok());
}

TEST(FolderIoTest, EntryKinds) {
  Folders f;
  ASSERT_EQ(::mkfifo((f.game / "fifo").c_str(), 0644), 0);
  OpenFolder game = f.open();
  auto kind = [&](std::string_view rel) {
    auto info = entry_info(game, rel);
    return info ? static_cast<int>(info->kind) : -info.error();
  };
  EXPECT_EQ(kind("readme.txt"), static_cast<int>(EntryKind::file));
  EXPECT_EQ(kind("Data"), static_cast<int>(EntryKind::folder));
  // The last link is reported, not resolved, so a target outside gives no EXDEV here, unlike
  // out/o.txt, where the link is in mid-path.
  EXPECT_EQ(kind("dangling.txt"), static_cast<int>(EntryKind::link));
  EXPECT_EQ(kind("alias"), static_cast<int>(EntryKind::link));
  EXPECT_EQ(kind("fifo"), static_cast<int>(EntryKind::other));
  EXPECT_EQ(kind("missing/x"), static_cast<int>(EntryKind::missing));
  // To the system a path below a regular file is ENOTDIR, not ENOENT; both count as missing.
  EXPECT_EQ(kind("readme.txt/x"), static_cast<int>(EntryKind::missing));
  // Opening a fifo neither blocks nor counts as a file.
  EXPECT_EQ(open_regular_file(game, "fifo", true).error(), EINVAL);
  EXPECT_EQ(open_regular_file(game, "Data", true).error(), EISDIR);
  EXPECT_EQ(open_regular_file(game, "dangling.txt", false).error(), ELOOP);
}

TEST(FolderIoTest, MatchCase) {
  Folders f;
  OpenFolder game = f.open();
  // Pairs of the path asked for and the spelling expected. An exact name wins, so ui.TXT stays
  // itself; ui.txt fits neither file exactly and gets UI.txt, as `U` (0x55) sorts before `u`
  // (0x75). Parts not on disk keep the given spelling, and a matched link keeps its own name, not
  // its target's.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"readme.txt", "readme.txt"},
      {"README.TXT", "readme.txt"},
      {"data/text/UI.txt", "Data/Text/UI.txt"},
      {"data/text/ui.TXT", "Data/Text/ui.TXT"},
      // Neither spelling is exact: the first in byte order.
      {"data/text/ui.txt", "Data/Text/UI.txt"},
      {"DATA/new/File.txt", "Data/new/File.txt"},
      {"Alias/TEXT/ui.txt", "alias/Text/UI.txt"},
  };
  for (const auto& [rel, expected] : cases) EXPECT_EQ(match_case(game, rel), expected) << rel;
  // From here on the planned spelling counts in matching. This has to follow the loop, whose
  // DATA/new/File.txt case expects `new` to be unknown still.
  plan_entry(game, "Data/New/File.txt");
  EXPECT_EQ(match_case(game, "data/NEW/file.TXT"), "Data/New/File.txt");
  EXPECT_EQ(match_case(game, "data/new/other.txt"), "Data/New/other.txt");
}

// A link may point anywhere as long as what it resolves to stays inside: an absolute link to a
// folder of the game, or a relative one that steps out of the game folder and back in.
TEST(FolderIoTest, LinksThatResolveInsideAreFollowed) {
  Folders f;
  fs::create_directory_symlink(f.game / "Data", f.game / "abs-inside");
  fs::create_directory_symlink("../game/Data", f.game / "up-and-in");
  // Takes two links to resolve: from Data, `../up-and-in` is the link above, which leads back to
  // Data, so the chain ends at Data/Text.
  fs::create_directory_symlink("../up-and-in/Text", f.game / "Data" / "chain");
  fs::create_symlink(f.game / "readme.txt", f.game / "abs-readme.txt");
  // Its target's path starts with the same characters as the game folder's, so a plain prefix
  // comparison of strings would take it for inside.
  fs::create_directory_symlink(f.root.path() / "game-beside", f.game / "beside");
  fs::create_directories(f.root.path() / "game-beside");
  fs::create_directory_symlink(f.game / "Data" / "Nowhere", f.game / "abs-dangling");
  OpenFolder game = f.open();

  for (const std::string rel : {"abs-inside/Text", "up-and-in/Text", "Data/chain"}) {
    SCOPED_TRACE(rel);
    EXPECT_TRUE(subfolder(game, rel, false).ok());
    EXPECT_TRUE(open_regular_file(game, rel + "/UI.txt", false).ok());
    const auto info = entry_info(game, rel + "/UI.txt");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->kind, EntryKind::file);
  }
  ASSERT_TRUE(write_bytes(game, "abs-inside/New/made.txt", "made"));
  EXPECT_EQ(test::read_file(f.game / "Data" / "New" / "made.txt"), "made");
  ASSERT_TRUE(write_bytes(game, "up-and-in/Text/UI.txt", "replaced"));
  EXPECT_EQ(test::read_file(f.game / "Data" / "Text" / "UI.txt"), "replaced");
  EXPECT_TRUE(fs::is_symlink(f.game / "up-and-in"));
  // A final link is followed only where asked, and a link in the last place is still a link.
  EXPECT_TRUE(open_regular_file(game, "abs-readme.txt", true).ok());
  EXPECT_EQ(open_regular_file(game, "abs-readme.txt", false).error(), ELOOP);
  EXPECT_EQ(entry_info(game, "abs-readme.txt")->kind, EntryKind::link);

  // Everything that leaves the folder stays refused, a folder whose name merely begins with the
  // game folder's included, and so does a dangling link.
  EXPECT_EQ(subfolder(game, "beside", false).error(), EXDEV);
  EXPECT_EQ(subfolder(game, "out-absolute/x", true).error(), EXDEV);
  // The target would lie inside the folder, yet a link to nothing gets the same refusal, and the
  // missing folder is not made for it.
  EXPECT_EQ(subfolder(game, "abs-dangling", true).error(), EXDEV);
  EXPECT_FALSE(fs::exists(f.game / "Data" / "Nowhere"));
  EXPECT_TRUE(fs::is_empty(f.root.path() / "game-beside"));
}

TEST(FolderIoTest, ReplaceFileIsAllOrNothing) {
  Folders f;
  OpenFolder game = f.open();
  ASSERT_TRUE(write_bytes(game, "readme.txt", "new readme"));
  EXPECT_EQ(test::read_file(f.game / "readme.txt"), "new readme");
  ASSERT_TRUE(write_bytes(game, "New/Deeper/x.txt", "x"));
  EXPECT_EQ(test::read_file(f.game / "New" / "Deeper" / "x.txt"), "x");

  // Pictures hold names, modes and contents, so equality rules out a half-written readme.txt as
  // well as a temporary file left beside it.
  const FolderPicture before = test::picture_of(f.game);
  auto failed = replace_file(game, "readme.txt", 0, [](int fd) -> Outcome<Done> {
    (void)write_all(fd, "half");
    return fail(AppError::io_text("cut"));
  });
  EXPECT_EQ(failed.error().display(), "io error: cut");
  EXPECT_EQ(test::picture_of(f.game), before);

  // A leftover of a crash of this job (its tag) is replaced, and removed with its file; a file
  // that only looks like one stays.
  const std::string leftover = temp_name(game, "readme.txt");
  EXPECT_TRUE(leftover.starts_with(".readme.txt.mavlet-")) << leftover;
  EXPECT_TRUE(is_temp_tag(game.temp_tag)) << game.temp_tag;
  EXPECT_NE(f.open().temp_tag, game.temp_tag);
  // Has the prefix of a temporary name but not this job's tag, so neither the write nor the
  // removal below may touch it.
  test::write_text(f.game / ".readme.txt.mavlet-tmp", "the user's");
  test::write_text(f.game / leftover, "stale");
  ASSERT_TRUE(write_bytes(game, "readme.txt", "again"));
  EXPECT_FALSE(fs::exists(f.game / leftover));
  test::write_text(f.game / leftover, "stale");
  EXPECT_TRUE(remove_file(game, "readme.txt").ok());
  EXPECT_FALSE(fs::exists(f.game / leftover));
  EXPECT_EQ(test::read_file(f.game / ".readme.txt.mavlet-tmp"), "the user's");
  fs::remove(f.game / ".readme.txt.mavlet-tmp");
  EXPECT_EQ(remove_file(game, "readme.txt").error(), ENOENT);
  EXPECT_EQ(remove_file(game, "no/such/x").error(), ENOENT);

  // Removing a link removes the link, never its target.
  EXPECT_TRUE(remove_file(game, "dangling.txt").ok());
  EXPECT_TRUE(fs::exists(f.outside / "o.txt"));

  // Very long names get a temporary name that still fits.
  const std::string long_name(250, 'n');
  // A name of 250 bytes fits the usual limit of 255, but a dot in front and `.mavlet-` behind
  // already make 259, so the temporary name cannot hold the whole name.
  ASSERT_TRUE(write_bytes(game, long_name, "long"));
  EXPECT_EQ(test::read_file(f.game / long_name), "long");
}

TEST(FolderIoTest, ModesAndCopies) {
  Folders f;
  OpenFolder game = f.open();
  ::umask(022);
  ASSERT_TRUE(replace_file(game, "run.sh", 0750, [](int fd) { return write_all(fd, "#!"); }));
  EXPECT_EQ(fs::status(f.game / "run.sh").permissions(), fs::perms(0750));
  ASSERT_TRUE(write_bytes(game, "plain.txt", "p"));
  EXPECT_EQ(fs::status(f.game / "plain.txt").permissions(), fs::perms(0644));

  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, a prime, so it does not line up with power-of-two blocks:
  // a block lost or doubled shows. The extra 17 bytes make the last block a short one.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  test::write_text(f.game / "big.bin", big);
  auto source = open_regular_file(game, "big.bin", false);
  ASSERT_TRUE(source.ok());
  ASSERT_TRUE(replace_file(game, "copy.bin", 0,
                           [&](int out) { return copy_file_data(source->get(), out); }));
  EXPECT_EQ(test::read_file(f.game / "copy.bin"), big);
}

// Two paths on one file system with equal inode numbers are one file under two names, which is how
// a hard link is told from a copy.
ino_t inode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(FolderIoTest, TransferLinksOrMovesOnOneFileSystem) {
  ::umask(022);
  Folders f;
  test::write_text(f.root.path() / "backups" / "keep", "");
  auto game = f.open();
  auto backups = open_folder(f.root.path() / "backups");
  ASSERT_TRUE(backups.ok());
  // Not the 0644 a new file gets under this umask, so the picture below shows whether the mode
  // came along.
  fs::permissions(f.game / "readme.txt", fs::perms(0640));

  ASSERT_TRUE(transfer_file(game, "readme.txt", *backups, "sub/readme.txt", Transfer::link));
  EXPECT_EQ(inode(f.root.path() / "backups" / "sub" / "readme.txt"), inode(f.game / "readme.txt"));
  // A second time over the same file, and over another file: one name, no leftovers.
  ASSERT_TRUE(transfer_file(game, "readme.txt", *backups, "sub/readme.txt", Transfer::link));
  test::write_text(f.root.path() / "backups" / "other", "other");
  ASSERT_TRUE(transfer_file(game, "readme.txt", *backups, "other", Transfer::link));
  // POSIX rename does nothing, and keeps both names, when both already belong to one file. A link
  // made under a temporary name and renamed over itself would thus leave that name behind, and the
  // full listing would show it.
  EXPECT_EQ(test::picture_of(f.root.path() / "backups"),
            (FolderPicture{{"keep", "file 0644 "},
                           {"other", "file 0640 readme"},
                           {"sub", "folder"},
                           {"sub/readme.txt", "file 0640 readme"}}));

  ASSERT_TRUE(transfer_file(*backups, "other", game, "Data/moved.txt", Transfer::move));
  EXPECT_FALSE(fs::exists(f.root.path() / "backups" / "other"));
  EXPECT_EQ(test::read_file(f.game / "Data" / "moved.txt"), "readme");

  EXPECT_EQ(transfer_file(game, "Data", *backups, "x", Transfer::link).error(),
            AppError::io_errno(EISDIR));
  EXPECT_EQ(transfer_file(game, "dangling.txt", *backups, "x", Transfer::link).error(),
            AppError::io_errno(ELOOP));
  EXPECT_EQ(transfer_file(game, "none", *backups, "x", Transfer::link).error(),
            AppError::io_errno(ENOENT));
  // A folder where the file goes is not replaced.
  fs::create_directories(f.game / "Data" / "in-the-way" / "x");
  EXPECT_EQ(
      transfer_file(*backups, "sub/readme.txt", game, "Data/in-the-way", Transfer::move).error(),
      AppError::io_errno(EISDIR));
}

// A source that is no regular file is no failure here, only nothing to do: the game folder and
// the backups stay as they are. A regular file goes as with transfer_file; a destination in the
// way still fails.
TEST(FolderIoTest, TransferIfPresentSkipsWhatIsNoFile) {
  Folders f;
  auto game = f.open();
  test::write_text(f.root.path() / "backups" / "ui.txt", "backup");
  auto backups = open_folder(f.root.path() / "backups");
  ASSERT_TRUE(backups.ok());
  const FolderPicture before = test::picture_of(f.root.path());
  for (const char* source : {"none", "Data/none", "none/deeper", "readme.txt/under-a-file", "Data",
                             "dangling.txt", "alias"}) {
    auto moved = transfer_file_if_present(game, source, *backups, "x", Transfer::move);
    ASSERT_TRUE(moved.ok()) << source;
    // Two layers: the outcome says that nothing failed, the bool inside it whether a file was
    // transferred.
    EXPECT_FALSE(*moved) << source;
  }
  EXPECT_EQ(test::picture_of(f.root.path()), before);

  // The name is used as given, not matched by case: ui.txt becomes a third file beside UI.txt and
  // ui.TXT.
  auto moved =
      transfer_file_if_present(*backups, "ui.txt", game, "Data/Text/ui.txt", Transfer::move);
  ASSERT_TRUE(moved.ok());
  EXPECT_TRUE(*moved);
  EXPECT_EQ(test::read_file(f.game / "Data" / "Text" / "ui.txt"), "backup");
  EXPECT_FALSE(fs::exists(f.root.path() / "backups" / "ui.txt"));

  test::write_text(f.root.path() / "backups" / "b.txt", "b");
  fs::create_directories(f.game / "in-the-way" / "x");
  EXPECT_EQ(transfer_file_if_present(*backups, "b.txt", game, "in-the-way", Transfer::move).error(),
            AppError::io_errno(EISDIR));
}

TEST(FolderIoTest, TransferCopiesAcrossFileSystems) {
  Folders f;
  struct stat here {
  }, there{};
  // Neither a hard link nor a rename can cross file systems, so differing st_dev values are what
  // forces a copy.
  if (::stat("/dev/shm", &there) != 0 || ::stat(f.root.path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  // Borrows the temporary folder's name to avoid clashes with other runs. It lies outside f.root,
  // so the test has to remove it itself at the end.
  const fs::path other = fs::path("/dev/shm") / f.root.path().filename();
  fs::create_directories(other);
  auto game = f.open();
  auto backups = open_folder(other);
  ASSERT_TRUE(backups.ok());
  fs::permissions(f.game / "readme.txt", fs::perms(0600));
  ASSERT_TRUE(transfer_file(game, "readme.txt", *backups, "a/readme.txt", Transfer::link));
  ASSERT_TRUE(transfer_file(game, "readme.txt", *backups, "b.txt", Transfer::link));
  ASSERT_TRUE(transfer_file(*backups, "b.txt", game, "moved.txt", Transfer::move));
  EXPECT_EQ(test::picture_of(other), (FolderPicture{{"a", "folder"},
                                                    {"a/readme.txt", "file 0600 readme"},
                                                    {"b.txt", "file 0600 readme"}}));
  EXPECT_EQ(test::read_file(f.game / "moved.txt"), "readme");
  fs::remove_all(other);
}

TEST(FolderIoTest, ReadSmallFile) {
  test::TempDir root;
  test::write_text(root.path() / "a.json", "12345");
  // The limit is inclusive: 5 bytes pass with 5, and with 4 the file is refused with EFBIG rather
  // than cut short.
  EXPECT_EQ(*read_small_file(root.path() / "a.json", 5), "12345");
  EXPECT_EQ(read_small_file(root.path() / "a.json", 4).error(), EFBIG);
  EXPECT_EQ(read_small_file(root.path() / "none", 4).error(), ENOENT);
  EXPECT_EQ(read_small_file(root.path(), 4).error(), EISDIR);
}

}  // namespace
}  // namespace mavlet
