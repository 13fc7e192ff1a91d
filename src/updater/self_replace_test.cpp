#include "updater/self_replace.hpp"

#include <gtest/gtest.h>

#include <set>

#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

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
    std::set<std::string> left;
  };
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
        dir.write(file, "x");
      }
    }
    remove_update_leftovers(dir.path() / c.launcher);
    EXPECT_EQ(names_in(dir.path()), c.left);
  }
}

}  // namespace
}  // namespace mavlet
