/*
 * Runs remove_update_leftovers and install_blocked against small trees of real files in a
 * temporary folder, since both go by names, file types and permissions on disk. The tests are
 * tables: a case lists the files to lay out, the launcher's path and the expected result. For the
 * leftovers, the whole tree that remains is compared. For blocked installs, expect_blocks lays out
 * the files, locks folders, asks, unlocks them and then compares the reason and its text.
 */
#include "updater/self_replace.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// Folders are listed as well as files, as paths relative to `folder`. An empty staging folder that
// should have gone, or a parent folder that should have stayed, therefore shows up in the
// comparison.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

// What a crashed update leaves goes at the next start; everything else stays, names that only
// look alike included.
TEST(UpdateLeftoversTest, OnlyTheUpdatersOwnTemporariesGo) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // a name ending in "/" is a folder
    std::string launcher;
    // The full listing expected afterwards, so the parent folders of the files have to be named
    // here too.
    std::set<std::string> left;
  };
  // A temporary's name must end in exactly six letters or digits. "Ab12Cd" goes; "abc" is too
  // short, "Ab12Cd.keep" too long, and "Ab-2Cd" has the right length but a hyphen. In the first
  // case both ".bin.update-Qw12Er" folders stay: one does not carry the launcher's name, and the
  // folder above is searched for a release folder alone.
  const std::vector<Case> cases = {
      {"a lone launcher",
       {"bin/mavlet-launcher", "bin/.mavlet-launcher.bundle-Ab12Cd",
        "bin/.mavlet-launcher.update-Xy34Zw/mavlet-launcher-1.3.0/mavlet-launcher",
        "bin/.mavlet-launcher.bundle-", "bin/.mavlet-launcher.bundle-abc",
        "bin/.mavlet-launcher.bundle-Ab12Cd.keep", "bin/.mavlet-launcher.bundle-Ab-2Cd",
        "bin/mavlet-launcher.bundle-Ab12Cd", "bin/.other.bundle-Ab12Cd", "bin/.bin.update-Qw12Er/",
        ".bin.update-Qw12Er/"},
       "bin/mavlet-launcher",
       {"bin", "bin/mavlet-launcher", "bin/.mavlet-launcher.bundle-",
        "bin/.mavlet-launcher.bundle-abc", "bin/.mavlet-launcher.bundle-Ab12Cd.keep",
        "bin/.mavlet-launcher.bundle-Ab-2Cd", "bin/mavlet-launcher.bundle-Ab12Cd",
        "bin/.other.bundle-Ab12Cd", "bin/.bin.update-Qw12Er", ".bin.update-Qw12Er"}},
      {"a release folder",
       {"opt/app/mavlet-launcher", "opt/app/ir.mavlet.launcher.desktop",
        "opt/app/.mavlet-launcher.bundle-Ab12Cd", "opt/.app.update-Qw12Er/app/mavlet-launcher",
        "opt/.other.update-Qw12Er/", "opt/app.update-Qw12Er/"},
       "opt/app/mavlet-launcher",
       {"opt", "opt/app", "opt/app/mavlet-launcher", "opt/app/ir.mavlet.launcher.desktop",
        "opt/.other.update-Qw12Er", "opt/app.update-Qw12Er"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    for (const std::string& file : c.files) {
      if (file.ends_with("/")) {
        fs::create_directories(dir.path() / file);
      } else {
        fs::create_directories((dir.path() / file).parent_path());
        // The content is of no interest, because cleaning up goes by names and by the presence of
        // the desktop entry.
        dir.write(file, "x");
      }
    }
    remove_update_leftovers(dir.path() / c.launcher);
    // Comparing whole sets catches both a leftover that survived and a file that was wrongly
    // removed.
    EXPECT_EQ(names_in(dir.path()), c.left);
  }
}

// Whether an update can be put in place, for an install laid out as `files` (as above) with the
// folders `locked` made read-only (mode 0555) for the case.
struct BlockCase {
  const char* name;
  std::string kind;
  std::vector<std::string> files;
  std::string launcher;  // empty: no launcher to replace
  std::vector<std::string> locked;
  // Empty when the install may go ahead; `description` is then not compared.
  std::optional<InstallBlock> why;
  std::string description;  // "{dir}" stands for the test's folder
};

void expect_blocks(const std::vector<BlockCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    for (const std::string& file : c.files) {
      fs::create_directories((dir.path() / file).parent_path());
      dir.write(file, "x");
    }
    // Locked after the files are written, because mode 0555 would refuse new entries. It still
    // allows searching, so the desktop entry in a locked release folder can be found.
    for (const std::string& folder : c.locked)
      fs::permissions(dir.path() / folder, fs::perms(0555));
    // An empty launcher must be passed as an empty path: joined to the test's folder it would name
    // that folder and no longer count as missing.
    const auto blocked =
        install_blocked(c.kind, c.launcher.empty() ? fs::path() : dir.path() / c.launcher);
    // The folders open again, or the test's folder could not be removed.
    for (const std::string& folder : c.locked)
      fs::permissions(dir.path() / folder, fs::perms(0755));
    // A failed ASSERT leaves this function and skips the remaining cases, which is why the
    // permissions are restored before it.
    ASSERT_EQ(blocked.has_value(), c.why.has_value());
    if (!blocked) continue;
    EXPECT_EQ(blocked->why, *c.why);
    std::string description = c.description;
    // The temporary folder's path differs from run to run, so the tables write the five characters
    // "{dir}" in its place. One occurrence is replaced.
    if (const auto at = description.find("{dir}"); at != std::string::npos) {
      description.replace(at, 5, dir.path().string());
    }
    EXPECT_EQ(blocked->description, description);
  }
}

const std::vector<std::string> kLoneLauncher = {"bin/mavlet-launcher"};
// Differs from the lone launcher by the desktop entry, which is what makes in_release_folder treat
// the folder as a release.
const std::vector<std::string> kReleaseFolder = {"opt/app/mavlet-launcher",
                                                 "opt/app/ir.mavlet.launcher.desktop"};

// Neither refusal here depends on folder permissions: the "deb" kind is judged first, then the
// empty path. The last two cases show that writable folders give no reason at all.
TEST(InstallBlockedTest, ThePackageManagerAndAMissingLauncher) {
  expect_blocks({
      {"installed from a package",
       "deb",
       kLoneLauncher,
       "bin/mavlet-launcher",
       {},
       InstallBlock::PackageManager,
       "this launcher was installed from a package; update it with the system's package "
       "manager"},
      {"no launcher to replace",
       "tarball",
       {},
       "",
       {},
       InstallBlock::NotWritable,
       "there is no launcher to replace in this program"},
      {"a lone launcher in a folder of the user's",
       "tarball",
       kLoneLauncher,
       "bin/mavlet-launcher",
       {},
       std::nullopt,
       ""},
      {"a release folder in a folder of the user's",
       "tarball",
       kReleaseFolder,
       "opt/app/mavlet-launcher",
       {},
       std::nullopt,
       ""},
  });
}

TEST(InstallBlockedTest, FoldersTheUserCannotWrite) {
  // Root may write anywhere (access(2) agrees), so only another user sees these folders locked.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write to every folder";
  // The launcher's own folder is tried before the one above, and the message tells which failed.
  // With "opt" locked the first test passes and the second names "opt/app"; with "opt/app" locked
  // the first already fails and names the launcher. The locked folder "" is the test's folder
  // itself.
  expect_blocks({
      {"a lone launcher in a read-only folder",
       "tarball",
       kLoneLauncher,
       "bin/mavlet-launcher",
       {"bin"},
       InstallBlock::NotWritable,
       "cannot write beside {dir}/bin/mavlet-launcher: Permission denied"},
      // The new release folder is unpacked and swapped in one folder up.
      {"a release folder in a read-only folder",
       "tarball",
       kReleaseFolder,
       "opt/app/mavlet-launcher",
       {"opt"},
       InstallBlock::NotWritable,
       "cannot write beside {dir}/opt/app: Permission denied"},
      {"a read-only release folder",
       "tarball",
       kReleaseFolder,
       "opt/app/mavlet-launcher",
       {"opt/app"},
       InstallBlock::NotWritable,
       "cannot write beside {dir}/opt/app/mavlet-launcher: Permission denied"},
      // Outside a release folder only the launcher's own folder is written.
      {"a lone launcher below a read-only folder",
       "tarball",
       kLoneLauncher,
       "bin/mavlet-launcher",
       {""},
       std::nullopt,
       ""},
      {"a package's launcher in a read-only folder",
       "deb",
       kLoneLauncher,
       "bin/mavlet-launcher",
       {"bin"},
       InstallBlock::PackageManager,
       "this launcher was installed from a package; update it with the system's package "
       "manager"},
  });
}

}  // namespace
}  // namespace mavlet
