/*
 * Checks path normalization as pure text, then containment and the refusal of game folders against
 * real folders and links in a temporary directory. Results become short strings through the two
 * outcome helpers, so the tables can hold success and refusal side by side. The folders and links
 * have to be made before the checks run, because resolving a path depends on what exists on disk.
 */
#include "detect/path_safety.hpp"

#include <gtest/gtest.h>

#include "lib/app_paths.hpp"
#include "testing/folder_picture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// The "ok " prefix keeps a returned path from being mistaken for an error text.
std::string outcome(const Outcome<std::string>& result) {
  return result ? "ok " + *result : result.error().display();
}

// Done carries nothing to show, so success is the bare word.
std::string outcome(const Outcome<Done>& result) {
  return result ? "ok" : result.error().display();
}

TEST(NormalizePackPathTest, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Data/Text/ui.txt", "ok Data/Text/ui.txt"},
      {"Data\\Text/ui.txt", "ok Data/Text/ui.txt"},
      {"Data//Text\\\\ui.txt/", "ok Data/Text/ui.txt"},
      {"./Data/./ui.txt", "ok Data/ui.txt"},
      {"a/.../b", "ok a/.../b"},
      {" name with spaces . /x.", "ok  name with spaces . /x."},
      {"..name/x..", "ok ..name/x.."},
      {"", "install error: unsafe path in pack: "},
      {".", "install error: unsafe path in pack: ."},
      {"././/.", "install error: unsafe path in pack: ././/."},
      {"/etc/passwd", "install error: unsafe path in pack: /etc/passwd"},
      {"\\Windows\\x", "install error: unsafe path in pack: /Windows/x"},
      {"C:\\Windows", "install error: unsafe path in pack: C:/Windows"},
      {"file.txt:stream", "install error: unsafe path in pack: file.txt:stream"},
      {"a/../b", "install error: unsafe path in pack: a/../b"},
      {"a\\..\\..\\b", "install error: unsafe path in pack: a/../../b"},
      {"..", "install error: unsafe path in pack: .."},
      {std::string("a\0/b", 4), std::string("install error: unsafe path in pack: a\0/b", 40)},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome(normalize_pack_path(text)), expected) << text;
  }
  EXPECT_TRUE(is_normal_pack_path("a/b"));
  // Each of these three would normalize without error, but to a different text, and the comparison
  // with the input is what rejects them.
  EXPECT_FALSE(is_normal_pack_path("a//b"));
  EXPECT_FALSE(is_normal_pack_path("a\\b"));
  EXPECT_FALSE(is_normal_pack_path("./a"));
}

TEST(EnsureInsideGameDirTest, Cases) {
  test::TempDir root;
  const fs::path game = root.path() / "game";
  const fs::path outside = root.path() / "outside";
  test::write_text(game / "Data" / "a.txt", "a");
  test::write_text(outside / "o.txt", "o");
  // Its name begins with the text "game", so a plain string prefix test would wrongly count it as
  // inside the game folder. The "beside" link below leads here.
  fs::create_directories(root.path() / "game-beside");
  fs::create_directory_symlink(outside, game / "out");
  // Stays inside the game folder, which shows that links are judged by where they lead and not
  // refused as such.
  fs::create_directory_symlink("Data", game / "alias");
  fs::create_symlink("../outside/o.txt", game / "o-link.txt");
  fs::create_symlink("../outside/none", game / "dangling");
  // Reaches the game folder itself through a link. Both sides of the comparison are resolved, so
  // files below it still count as inside.
  fs::create_directory_symlink(game, root.path() / "game-link");
  fs::create_directory_symlink("../game-beside", game / "beside");

  const std::string leaves = "install error: مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد.";
  struct Case {
    fs::path game_dir;
    std::string rel;
    std::string expected;
  };
  // For "New/Folder/x.txt" the walk climbs past three missing names to the game folder, which
  // counts as inside itself. For "out/not-yet/x.txt" it stops at the link "out", which exists and
  // resolves to the outside folder.
  const std::vector<Case> cases = {
      {game, "Data/a.txt", "ok"},
      {game, "New/Folder/x.txt", "ok"},
      {game, "alias/a.txt", "ok"},
      {game, "out/o.txt", leaves},
      {game, "out/not-yet/x.txt", leaves},
      {game, "o-link.txt", leaves},
      {game, "dangling", "ok"},  // nothing exists there: the walk ends in the game folder
      {game, "beside/x", leaves},
      {root.path() / "game-link", "Data/a.txt", "ok"},
      {game.string() + "/", "Data/a.txt", "ok"},
      {root.path() / "missing", "x", "install error: مسیر پوشهی بازی معتبر نیست."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(ensure_inside_game_dir(c.game_dir, c.rel)), c.expected)
        << c.game_dir << " " << c.rel;
  }
}

TEST(CheckGameDirAllowedTest, Cases) {
  test::TempDir root;
  const fs::path home = root.path() / "home";
  const fs::path trees = root.path() / "system";
  // The folders must exist, since a path that cannot be resolved is refused as invalid before any
  // rule is looked at.
  for (const char* folder :
       {"home/.config", "home/.local/share/Steam/steamapps/common/Game", "home/Documents/game",
        "system/inner", "data/ir.mavlet.launcher/x", "games/Game"}) {
    fs::create_directories(root.path() / folder);
  }
  test::write_text(root.path() / "games" / "file.txt", "not a folder");
  fs::create_directory_symlink(home, root.path() / "home-link");
  AppPaths paths;
  paths.data_dir = root.path() / "data" / "ir.mavlet.launcher";
  // These folders are refused themselves but not what lies below them: "Documents" is turned down
  // while "Documents/game" passes.
  paths.game_dir_rules = game_dir_rules(
      XdgFolders{home, {home / ".config", home / ".local" / "share", home / "Documents"}});
  // A tree rule covers everything below the folder too, so "system/inner" is refused along with
  // "system".
  paths.game_dir_rules.trees.push_back(trees);

  const std::string system =
      "install error: این پوشه یک مسیر سیستمی است و برای نصب مجاز نیست. پوشهی نصب بازی را "
      "انتخاب کنید.";
  // Spellings such as "/usr/", "home/./" and the link to home are refused like the plain folder
  // because resolved paths are compared. In the last case "/games/Game" takes 11 characters, the
  // NUL one and "/etc" four, hence 16; cut off at the NUL, the text would name an existing folder
  // that is allowed.
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {"/", "install error: نصب در ریشهی درایو مجاز نیست. پوشهی بازی را انتخاب کنید."},
      {"/usr", system},
      {"/usr/", system},
      {"/etc", system},
      {"/proc/self", system},
      {"/dev", system},
      {"/sys/kernel", system},
      {home, system},
      {root.path() / "home-link", system},
      {home.string() + "/./", system},
      {home / ".config", system},
      {home / ".local" / "share", system},
      {home / ".local" / "share" / "Steam" / "steamapps" / "common" / "Game", "ok"},
      {home / "Documents", system},
      {home / "Documents" / "game", "ok"},
      {trees, system},
      {trees / "inner", system},
      {paths.data_dir, system},
      {paths.data_dir / "x", system},
      // A game folder that holds the data folder: a pack could write records or journals there.
      {root.path() / "data", system},
      {root.path(), system},
      {root.path() / "data" / ".", system},
      {root.path() / "games" / "Game", "ok"},
      {root.path() / "games" / "file.txt", "ok"},
      {"/usr/share", "ok"},
      {root.path() / "missing", "install error: مسیر پوشهی بازی معتبر نیست."},
      {"", "install error: مسیر پوشهی بازی معتبر نیست."},
      {root.path().string() + std::string("/games/Game\0/etc", 16),
       "install error: مسیر پوشهی بازی معتبر نیست."},
  };
  for (const auto& [game_dir, expected] : cases) {
    EXPECT_EQ(outcome(check_game_dir_allowed(game_dir, paths)), expected) << game_dir;
  }

  // A data folder not made yet (a first start, a custom XDG_DATA_HOME) is still ours: a folder it
  // would be made in is refused, one beside it is not.
  paths.data_dir = root.path() / "games" / "share" / "ir.mavlet.launcher";
  // Neither "share" nor the folder in it exists, so the place is worked out from "games", the
  // deepest part that does, with the two missing names added. That puts it below "games" but not
  // below "games/Game".
  EXPECT_EQ(outcome(check_game_dir_allowed(root.path() / "games", paths)), system);
  EXPECT_EQ(outcome(check_game_dir_allowed(root.path() / "games" / "Game", paths)), "ok");
  // Through a link to a folder on the way to it as well.
  fs::create_directory_symlink(root.path() / "games", root.path() / "games-link");
  paths.data_dir = root.path() / "games-link" / "share" / "ir.mavlet.launcher";
  // The link resolves to "games" before the missing names are added, so the data folder is still
  // found below it although its written path starts with "games-link".
  EXPECT_EQ(outcome(check_game_dir_allowed(root.path() / "games", paths)), system);
}

}  // namespace
}  // namespace mavlet
