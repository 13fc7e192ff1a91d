#include "installer/journal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "installer/install_job.hpp"
#include "testing/install_fixture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::FolderPicture;
using test::InstallFixture;
using test::simple_pack;

std::string err(const std::string& display) {
  return "err " + nlohmann::json(display).dump();
}

// Two replaced files, one new file in a new folder, one new file beside the originals.
void write_sound_pack(InstallFixture& f) {
  f.write_pack("pack.mpk", simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                        {"fonts/fa.ttf", "Fonts/fa.ttf"},
                                        {"bin/game.exe", "game.exe"},
                                        {"notes.txt", "notes.txt"}}));
}

void prepare(InstallFixture& f) {
  f.make_game();
  write_sound_pack(f);
}

// The picture without the folders an undone install made and left empty.
FolderPicture without_new_folders(FolderPicture picture, const FolderPicture& original) {
  std::erase_if(picture, [&](const auto& entry) {
    return entry.second == "folder" && !original.contains(entry.first);
  });
  return picture;
}

// Runs the install in a child process that SIGKILLs itself the `hit`-th time it passes `point`.
void install_killed_at(InstallFixture& f, const std::string& point, int hit) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int seen = 0;
    (void)install_pack(f.harness.services, {f.product, "1.0", f.game.string()},
                       [&](std::string_view passed) {
                         if (passed == point && ++seen == hit) ::raise(SIGKILL);
                       });
    ::_exit(3);  // the point was never reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

struct KillPoint {
  std::string point;
  int hit;
  bool journal_left;  // the job had begun to write into the game folder
};

TEST(JournalTest, AKilledInstallIsUndoneAtTheNextStart) {
  const std::vector<KillPoint> points = {
      {"backup", 1, false}, {"backup", 2, false}, {"journal", 1, true},
      {"temp", 1, true},    {"item", 1, true},    {"temp", 3, true},
      {"item", 3, true},    {"item", 4, true},    {"record", 1, true},
  };
  for (const KillPoint& kill : points) {
    SCOPED_TRACE(kill.point + " " + std::to_string(kill.hit));
    InstallFixture f;
    prepare(f);
    const FolderPicture original = test::picture_of(f.game);
    install_killed_at(f, kill.point, kill.hit);
    EXPECT_EQ(fs::exists(f.journal_path()), kill.journal_left);

    recover_unfinished_installs(f.harness.services.paths);
    EXPECT_FALSE(fs::exists(f.journal_path()));
    if (kill.point == "record") {
      // The record was written: the install had ended and stays; its revert gives the original.
      EXPECT_EQ(f.list().substr(0, 5), "ok [{");
      ASSERT_EQ(f.revert(), "ok null");
    } else {
      EXPECT_FALSE(fs::exists(f.record_path()));
    }
    EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);

    // The backups were not spoilt: a full install and revert still end at the original.
    if (kill.point != "record") {
      ASSERT_EQ(f.install(), "ok null");
      ASSERT_EQ(f.revert(), "ok null");
      EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
    }
  }
}

TEST(JournalTest, InstallRevertAndListingUndoAnUnfinishedJobFirst) {
  for (const std::string command : {"install", "revert", "list"}) {
    SCOPED_TRACE(command);
    InstallFixture f;
    prepare(f);
    const FolderPicture original = test::picture_of(f.game);
    install_killed_at(f, "item", 2);
    ASSERT_TRUE(fs::exists(f.journal_path()));
    if (command == "install") {
      EXPECT_EQ(f.install(), "ok null");
      EXPECT_EQ(f.revert(), "ok null");
    } else if (command == "revert") {
      EXPECT_EQ(f.revert(), err("install error: این محصول نصب نشده است."));
    } else {
      EXPECT_EQ(f.list(), "ok []");
    }
    EXPECT_FALSE(fs::exists(f.journal_path()));
    EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
  }
}

TEST(JournalTest, BackupsOfAJobThatCannotBeUndoneAreNeverOverwritten) {
  InstallFixture f;
  prepare(f);
  const FolderPicture original = test::picture_of(f.game);
  install_killed_at(f, "item", 3);
  const FolderPicture backups = test::picture_of(f.backups());
  // Something now stands where an original must go back.
  fs::remove(f.game / "game.exe");
  test::write_text(f.game / "game.exe" / "in-the-way", "x");

  const std::string answer = f.install();
  EXPECT_TRUE(
      answer.starts_with("err \"install error: an interrupted install of this product "
                         "could not be undone: io error: Is a directory"))
      << answer;
  EXPECT_TRUE(f.revert().starts_with("err \"install error: an interrupted install"));
  EXPECT_EQ(f.list(), "ok []");
  EXPECT_TRUE(fs::exists(f.journal_path()));
  EXPECT_EQ(test::picture_of(f.backups()), backups);

  fs::remove_all(f.game / "game.exe");
  EXPECT_EQ(f.list(), "ok []");
  EXPECT_FALSE(fs::exists(f.journal_path()));
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

std::string away_error(const InstallFixture& f) {
  return err(test::game_folder_away_text(f.game.string()));
}

// A drive that is not mounted yet when the launcher starts: the journal of a killed install must
// wait for its game folder, and nothing may touch the product meanwhile. Otherwise the folder
// comes back with half an install and no record, and the next install backs up the half-installed
// files over the originals.
TEST(JournalTest, AKilledInstallWaitsForItsGameFolderToComeBack) {
  const std::vector<KillPoint> points = {{"journal", 1, true},
                                         {"temp", 1, true},
                                         {"item", 1, true},
                                         {"item", 3, true},
                                         {"item", 4, true}};
  for (const KillPoint& kill : points) {
    SCOPED_TRACE(kill.point + " " + std::to_string(kill.hit));
    InstallFixture f;
    prepare(f);
    const FolderPicture original = test::picture_of(f.game);
    install_killed_at(f, kill.point, kill.hit);
    ASSERT_TRUE(fs::exists(f.journal_path()));
    const fs::path unmounted = f.root.path() / "unmounted";
    fs::rename(f.game, unmounted);

    recover_unfinished_installs(f.harness.services.paths);
    EXPECT_TRUE(fs::exists(f.journal_path()));
    EXPECT_EQ(f.install(), away_error(f));
    EXPECT_EQ(f.revert(), away_error(f));
    EXPECT_EQ(f.list(), "ok []");
    EXPECT_TRUE(fs::exists(f.journal_path()));
    EXPECT_FALSE(fs::exists(f.game)) << "the game folder was made again";

    fs::rename(unmounted, f.game);
    recover_unfinished_installs(f.harness.services.paths);
    EXPECT_FALSE(fs::exists(f.journal_path()));
    EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
    ASSERT_EQ(f.install(), "ok null");
    ASSERT_EQ(f.revert(), "ok null");
    EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
  }
}

TEST(JournalTest, ARevertWaitsForItsGameFolderToComeBack) {
  InstallFixture f;
  prepare(f);
  const FolderPicture original = test::picture_of(f.game);
  ASSERT_EQ(f.install(), "ok null");
  const FolderPicture backups = test::picture_of(f.backups());
  const fs::path unmounted = f.root.path() / "unmounted";
  fs::rename(f.game, unmounted);
  // The originals must not land on whatever disk holds the empty mount point.
  EXPECT_EQ(f.revert(), away_error(f));
  EXPECT_EQ(f.events().back(), "error 0/0 " + test::game_folder_away_text(f.game.string()));
  EXPECT_FALSE(fs::exists(f.game));
  EXPECT_TRUE(fs::exists(f.record_path()));
  EXPECT_EQ(test::picture_of(f.backups()), backups);

  fs::rename(unmounted, f.game);
  EXPECT_EQ(f.revert(), "ok null");
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

// Backups that no record owns were left by a job that never wrote into the game folder (one that
// did leaves a journal, and its rollback takes them away): the game folder holds the originals,
// and a backup that is no longer the folder's file is a copy from before a save. A new install
// backs up what the folder holds now, in place of whatever it finds there.
TEST(JournalTest, AnInstallBacksUpTheGameFolderOverABackupNoRecordOwns) {
  InstallFixture f;
  prepare(f);
  test::write_text(f.backups() / "Data" / "Text" / "ui.txt", "copy from before a save");
  test::write_text(f.game / "Data" / "Text" / "ui.txt", "saved by the user");
  const FolderPicture saved = test::picture_of(f.game);
  ASSERT_EQ(f.install(), "ok null");
  EXPECT_EQ(test::read_file(f.backups() / "Data" / "Text" / "ui.txt"), "saved by the user");
  ASSERT_EQ(f.revert(), "ok null");
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), saved), saved);
}

TEST(JournalTest, AnUnreadableJournalStopsTheProduct) {
  InstallFixture f;
  prepare(f);
  test::write_text(f.journal_path(), "{");
  const std::string answer = f.install();
  EXPECT_TRUE(
      answer.starts_with("err \"install error: an interrupted install of this product "
                         "left a journal that cannot be read: "))
      << answer;
  auto unsound = InstallRecord{"demo", "..", std::nullopt, f.game.string(), {}, {}, 0, {}};
  test::write_text(f.journal_path(), write_pretty_json(unsound));
  EXPECT_TRUE(f.install().starts_with("err \"install error: an interrupted install"));
  // A journal that would send the rollback into the home folder is not followed.
  const fs::path home = f.root.path() / "home";
  test::write_text(home / "notes.txt", "mine");
  auto elsewhere =
      InstallRecord{"demo", "1.0", std::nullopt, home.string(), {"notes.txt"}, {}, 0, {}};
  test::write_text(f.journal_path(), write_pretty_json(elsewhere));
  EXPECT_TRUE(
      f.install().starts_with("err \"install error: an interrupted install of this "
                              "product left a journal that cannot be read: it names"));
  EXPECT_EQ(test::read_file(home / "notes.txt"), "mine");
  EXPECT_EQ(test::picture_of(f.game, false).at("readme.txt"), "file readme");
  EXPECT_FALSE(fs::exists(f.data / "backups"));
}

// A game folder that holds the data folder (a user who picks ~/.local, or XDG_DATA_HOME inside a
// game library) would let a pack write into our own folders: here a journal of another product,
// which the next start's recovery would follow to delete a file anywhere.
TEST(JournalTest, APackCannotPlantAJournalThroughAGameFolderAboveTheDataFolder) {
  InstallFixture f;
  f.make_game();
  const InstallRecord planted{"other", "1.0", std::nullopt, f.outside.string(), {"keep.txt"}, {},
                              0,       {}};
  f.write_pack("pack.mpk", std::vector<test::ZipEntry>{
                               {"install.ini",
                                test::install_ini({{"journal", "data/jobs/other.journal.json"}})},
                               {"journal", write_pretty_json(planted)}});
  f.game = f.root.path();  // holds data/, game/ and outside/
  EXPECT_EQ(f.install(),
            err("install error: این پوشه یک مسیر سیستمی است و برای نصب مجاز نیست. پوشهی نصب "
                "بازی را انتخاب کنید."));
  EXPECT_FALSE(fs::exists(f.data / "jobs" / "other.journal.json"));

  recover_unfinished_installs(f.harness.services.paths);
  EXPECT_EQ(test::read_file(f.outside / "keep.txt"), "not the game's");
}

// Files of the user named like our temporary files, beside a replaced file and beside a new one:
// no install, rollback, recovery or revert takes them for leftovers of its own.
TEST(JournalTest, FilesNamedLikeTemporaryFilesAreNeverRemoved) {
  const FolderPicture look_alikes = {
      {"Data/Text/.ui.txt.mavlet-tmp", "file the user's"},
      {"Data/Text/.ui.txt.mavlet-0000000000000000", "file the user's"},
      {".notes.txt.mavlet-tmp", "file the user's"},
      {".game.exe.mavlet-tmp", "file the user's"},
  };
  auto plant = [&](InstallFixture& f) {
    for (const auto& [path, entry] : look_alikes) {
      test::write_text(f.game / path, entry.substr(5));
    }
  };
  auto kept = [&](InstallFixture& f) {
    const FolderPicture picture = test::picture_of(f.game, false);
    for (const auto& [path, entry] : look_alikes) {
      EXPECT_TRUE(picture.contains(path) && picture.at(path) == entry) << path;
    }
  };
  {
    SCOPED_TRACE("install and revert");
    InstallFixture f;
    prepare(f);
    plant(f);
    ASSERT_EQ(f.install(), "ok null");
    kept(f);
    ASSERT_EQ(f.revert(), "ok null");
    kept(f);
  }
  for (const KillPoint& kill :
       {KillPoint{"temp", 1, true}, KillPoint{"item", 2, true}, KillPoint{"temp", 4, true}}) {
    SCOPED_TRACE("killed at " + kill.point + " " + std::to_string(kill.hit));
    InstallFixture f;
    prepare(f);
    plant(f);
    const FolderPicture original = test::picture_of(f.game);
    install_killed_at(f, kill.point, kill.hit);
    recover_unfinished_installs(f.harness.services.paths);
    EXPECT_FALSE(fs::exists(f.journal_path()));
    kept(f);
    // The job's own leftovers are gone: the folder is as it was.
    EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
  }
}

// A failed extraction deletes every file the job wrote and then brings back the backed-up ones;
// a file whose backup has vanished meanwhile is deleted too rather than left with the pack's
// content, while the file the failing item never replaced keeps its original.
TEST(JournalTest, ARollbackWhoseBackupVanishedRemovesThePacksFile) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", std::vector<test::ZipEntry>{
                               {"install.ini", test::install_ini({{"ui.txt", "Data/Text/ui.txt"},
                                                                  {"notes.txt", "notes.txt"},
                                                                  {"bad.txt", "game.exe"}})},
                               {"ui.txt", "localised ui"},
                               {"notes.txt", "notes"},
                               [] {
                                 test::ZipEntry bad{"bad.txt", "bbbb", false};
                                 bad.crc = 1;
                                 return bad;
                               }()});
  const auto outcome = install_pack(f.harness.services, {f.product, "1.0", f.game.string()},
                                    [&](std::string_view point) {
                                      if (point == "item") {
                                        fs::remove(f.backups() / "Data" / "Text" / "ui.txt");
                                      }
                                    });
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().display().starts_with("io error: read bad.txt: CRC error"))
      << outcome.error().display();
  const FolderPicture game = test::picture_of(f.game, false);
  EXPECT_FALSE(game.contains("Data/Text/ui.txt"));
  EXPECT_FALSE(game.contains("notes.txt"));
  EXPECT_EQ(game.at("game.exe"), "file program");
  EXPECT_FALSE(fs::exists(f.journal_path()));
  EXPECT_FALSE(fs::exists(f.record_path()));
}

// Saves a file the way most editors and games do: a new file written beside it and renamed over
// it, so that it is a new file, not the one a backup shares its bytes with.
void rename_save(const fs::path& file, const std::string& bytes) {
  const fs::path beside = file.parent_path() / (file.filename().string() + ".saving");
  test::write_text(beside, bytes);
  fs::rename(beside, file);
}

// An install that fails part-way or is killed and undone at the next start brings the originals
// back; its backups must then go, not wait there to be taken for the originals by the next install
// of that version. The user saves a file between the two installs, and the revert of the second
// gives back what was saved, not the copy from before the first.
TEST(JournalTest, BackupsOfAnUndoneInstallAreNeverTakenForTheOriginalsLater) {
  const std::vector<std::pair<std::string, std::function<void(InstallFixture&)>>> undone = {
      {"a failed extraction",
       [](InstallFixture& f) {
         auto entries = simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                     {"fonts/fa.ttf", "Fonts/fa.ttf"},
                                     {"bad.txt", "game.exe"}});
         entries.back().crc = 7;
         f.write_pack("pack.mpk", entries);
         ASSERT_TRUE(f.install().starts_with("err \"io error: read bad.txt: CRC error"));
       }},
      {"a failed backup",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk",
                      simple_pack({{"text/ui.txt", "Data/Text/ui.txt"}, {"data.txt", "Data"}}));
         ASSERT_EQ(f.install(), err("io error: Is a directory (os error 21)"));
       }},
      {"a killed install, recovered at the next start",
       [](InstallFixture& f) {
         write_sound_pack(f);
         install_killed_at(f, "item", 3);
         ASSERT_TRUE(fs::exists(f.journal_path()));
         recover_unfinished_installs(f.harness.services.paths);
         ASSERT_FALSE(fs::exists(f.journal_path()));
       }},
  };
  for (const auto& [name, undo] : undone) {
    SCOPED_TRACE(name);
    InstallFixture f;
    f.make_game();
    const FolderPicture original = test::picture_of(f.game);
    undo(f);
    EXPECT_FALSE(fs::exists(f.backups())) << "backups outlived the undone install";
    // Folders included: the undone install's "Fonts" is gone again.
    EXPECT_EQ(test::picture_of(f.game), original);

    rename_save(f.game / "Data" / "Text" / "ui.txt", "saved by the user");
    rename_save(f.game / "game.exe", "patched by the user");
    write_sound_pack(f);  // of the same version, over the same files
    ASSERT_EQ(f.install(), "ok null");
    ASSERT_EQ(f.revert(), "ok null");
    EXPECT_EQ(test::read_file(f.game / "Data" / "Text" / "ui.txt"), "saved by the user");
    EXPECT_EQ(test::read_file(f.game / "game.exe"), "patched by the user");
  }
}

// An install killed while it was still making its backups has written no journal and changed
// nothing in the game folder, but its backups stay. The next install of that version must not
// take them for the originals once the user has saved a file since: its revert would give back
// the copy from before the save. Backups kept as second names of the game's files (one file
// system) and as copies (the data folder on another one) alike.
TEST(JournalTest, BackupsOfAnInstallKilledWhileBackingUpNeverOutliveASave) {
  struct stat shm {};
  const bool shm_apart = ::stat("/dev/shm", &shm) == 0 && [&] {
    struct stat tmp {};
    return ::stat(fs::temp_directory_path().c_str(), &tmp) == 0 && tmp.st_dev != shm.st_dev;
  }();
  for (const bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "backups kept as copies" : "backups kept as second names");
    if (copies && !shm_apart) continue;
    InstallFixture f;
    std::optional<test::TempDir> elsewhere;
    if (copies) {
      elsewhere.emplace("/dev/shm");
      f.data = elsewhere->path() / "data";
      f.harness.services.paths.data_dir = f.data;
    }
    prepare(f);
    const FolderPicture original = test::picture_of(f.game);
    // Both files that exist are backed up, and the job dies before its journal.
    install_killed_at(f, "backup", 2);
    ASSERT_FALSE(fs::exists(f.journal_path()));
    struct stat game_file {
    }, backup_file{};
    ASSERT_EQ(::stat((f.game / "game.exe").c_str(), &game_file), 0);
    ASSERT_EQ(::stat((f.backups() / "game.exe").c_str(), &backup_file), 0);
    EXPECT_EQ(backup_file.st_ino == game_file.st_ino && backup_file.st_dev == game_file.st_dev,
              !copies);
    recover_unfinished_installs(f.harness.services.paths);
    EXPECT_EQ(test::picture_of(f.game), original);

    rename_save(f.game / "Data" / "Text" / "ui.txt", "saved by the user");
    rename_save(f.game / "game.exe", "patched by the user");
    ASSERT_EQ(f.install(), "ok null");
    ASSERT_EQ(f.revert(), "ok null");
    EXPECT_EQ(test::read_file(f.game / "Data" / "Text" / "ui.txt"), "saved by the user");
    EXPECT_EQ(test::read_file(f.game / "game.exe"), "patched by the user");
    EXPECT_EQ(test::read_file(f.game / "readme.txt"), "readme");
    EXPECT_FALSE(fs::exists(f.game / "notes.txt"));
  }
  if (!shm_apart) GTEST_SKIP() << "the case of copies needs /dev/shm on a file system of its own";
}

TEST(JournalTest, RollbackPutsBackWhatWasThere) {
  test::TempDir root;
  const fs::path game = root.path() / "game";
  const fs::path backups = root.path() / "backups";
  test::write_text(game / "a.txt", "new a");
  test::write_text(game / "b.txt", "new b");
  const std::string tag = "0123456789abcdef";
  test::write_text(game / (".b.txt.mavlet-" + tag), "half of a restore");
  test::write_text(game / "dir" / (".c.txt.mavlet-" + tag), "half of an extraction");
  // Named like a temporary file, but of no job of ours: the user's.
  test::write_text(game / "dir" / ".c.txt.mavlet-tmp", "mine");
  test::write_text(game / "dir" / ".c.txt.mavlet-fedcba9876543210", "mine too");
  test::write_text(game / "kept.txt", "new kept");
  test::write_text(backups / "a.txt", "old a");
  test::write_text(backups / "b.txt", "old b");
  ASSERT_TRUE(rollback_install(game, backups, {"a.txt", "b.txt", "dir/c.txt", "kept.txt"},
                               {"a.txt", "b.txt", "kept.txt"}, tag, Written::planned));
  FolderPicture rolled_back{{"a.txt", "file old a"},
                            {"b.txt", "file old b"},
                            {"dir", "folder"},
                            {"dir/.c.txt.mavlet-fedcba9876543210", "file mine too"},
                            {"dir/.c.txt.mavlet-tmp", "file mine"},
                            {"kept.txt", "file new kept"}};
  // From a journal's plan, "kept.txt" may never have been replaced: without its backup it stays.
  EXPECT_EQ(test::picture_of(game, false), rolled_back);
  EXPECT_EQ(test::picture_of(backups, false).size(), 2u);
  // Known to be written by the job, it holds the pack's file and goes.
  ASSERT_TRUE(rollback_install(game, backups, {"a.txt", "b.txt", "dir/c.txt", "kept.txt"},
                               {"a.txt", "b.txt", "kept.txt"}, tag, Written::all));
  rolled_back.erase("kept.txt");
  EXPECT_EQ(test::picture_of(game, false), rolled_back);
  // With the whole backup folder gone as well.
  test::write_text(game / "kept.txt", "new kept");
  ASSERT_TRUE(rollback_install(game, root.path() / "no-backups", {"kept.txt"}, {"kept.txt"}, tag,
                               Written::all));
  EXPECT_FALSE(fs::exists(game / "kept.txt"));
}

}  // namespace
}  // namespace mavlet
