/*
 * Drives default_app_paths through environment variables and a temporary home folder. One test
 * walks the choice of data folder in order: the fallback under HOME, an absolute XDG_DATA_HOME,
 * then neither usable. The steps share one environment object, so each builds on the values set
 * before it.
 */
#include "lib/app_paths.hpp"

#include <gtest/gtest.h>

#include "testing/folder_picture.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

TEST(AppPathsTest, DataFolderAndGameFolderRules) {
  test::TempDir root;
  const fs::path home = root.path() / "home";
  test::write_text(home / "cfg" / "user-dirs.dirs",
                   "# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_DOWNLOAD_DIR=\"/media/downloads\"\n"
                   "XDG_MUSIC_DIR=\"relative/music\"\n"
                   "XDG_VIDEOS_DIR=\"$HOME/Videos\n");
  test::ScopedEnv env;
  // XDG_DATA_HOME is passed as nullopt, so the data folder must come from HOME, with .local/share
  // added.
  env.set("HOME", home.string())
      .set("XDG_DATA_HOME", std::nullopt)
      .set("XDG_CONFIG_HOME", (home / "cfg").string())
      .set("XDG_CACHE_HOME", "relative-is-ignored")
      .set("XDG_STATE_HOME", "/state");

  const AppPaths paths = default_app_paths();
  EXPECT_EQ(paths.data_dir, home / ".local/share" / "ir.mavlet.launcher");
  EXPECT_EQ(paths.data_dir_error, "");
  const std::vector<fs::path> exact = {"/usr",
                                       "/etc",
                                       home,
                                       home / ".local/share",
                                       home / "cfg",
                                       home / ".cache",
                                       "/state",
                                       home / "Desktop",
                                       "/media/downloads"};
  EXPECT_EQ(paths.game_dir_rules.exact, exact);
  EXPECT_EQ(paths.game_dir_rules.trees, (std::vector<fs::path>{"/proc", "/sys", "/dev", "/run"}));

  // The function reads the environment on every call, so the new value counts at once and wins
  // over HOME, which is still absolute here.
  env.set("XDG_DATA_HOME", "/data");
  EXPECT_EQ(default_app_paths().data_dir, fs::path("/data/ir.mavlet.launcher"));
  // Both values are relative, so neither branch accepts one: the folder stays empty and the error
  // text says why.
  env.set("XDG_DATA_HOME", "data").set("HOME", "home");
  const AppPaths nowhere = default_app_paths();
  EXPECT_TRUE(nowhere.data_dir.empty());
  EXPECT_EQ(nowhere.data_dir_error, "neither XDG_DATA_HOME nor HOME is an absolute path");
}

}  // namespace
}  // namespace mavlet
