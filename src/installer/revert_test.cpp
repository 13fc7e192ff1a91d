/*
 * Drives the install, revert and list commands through a fixture and compares the answer text, the
 * progress events and a picture of the folders afterwards. The table of revert cases writes
 * records and backups by hand, so that unsound states can be tried too; one loop runs them, with a
 * new fixture for each case. Separate tests take on a full install and revert, held descriptors, a
 * restore that fails midway, refused product ids and the listing of a folder with many unusable
 * records.
 */
#include "installer/revert.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>

#include "installer/install_record.hpp"
#include "testing/install_fixture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::FolderPicture;
using test::InstallFixture;
using test::simple_pack;

// A failed command answers "err " and the error text as a JSON string, so dump() supplies the
// quotes and escapes: err("a") gives err "a" with the quotes kept.
std::string err(const std::string& display) {
  return "err " + nlohmann::json(display).dump();
}

// Both texts are spelled out here because the constants in revert.cpp are in an unnamed namespace,
// and without the prefix "install error: ". Events carry this bare form; answers carry it wrapped
// by err().
const std::string kNotInstalled = "install error: این محصول نصب نشده است.";
const std::string kInvalid = "install error: رکورد نصب معتبر نیست.";

// The fields are filled by position, so a change in InstallRecord's field order must be followed
// here. The empty last value is createdFolders: a revert of such a record removes files but no
// folders.
InstallRecord record_for(const InstallFixture& f, std::vector<std::string> files,
                         std::vector<std::string> backed_up) {
  return {f.product,  "1.0", std::nullopt, f.game.string(), std::move(files), std::move(backed_up),
          1700000000, {}};
}

// The record goes to the path that belongs to the fixture's product, whatever productId it holds
// itself, and nothing here checks it, so the revert's own parsing meets the unsound ones.
void write_record(const InstallFixture& f, const InstallRecord& record) {
  test::write_text(f.record_path(), write_pretty_json(record));
}

// The three files both replace and add, so the revert has to restore as well as delete. This
// picture includes the modes, which the table's pictures leave out.
TEST(RevertTest, WholeRoadLeavesTheGameAsItWas) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                        {"bin/game.exe", "game.exe"},
                                        {"fonts/fa.ttf", "Fonts/fa.ttf"}}));
  const FolderPicture original = test::picture_of(f.game);
  ASSERT_EQ(f.list(), "ok []");
  ASSERT_EQ(f.install(), "ok null");
  const std::string listed = f.list();
  EXPECT_TRUE(listed.starts_with(R"(ok [{"productId":"demo","version":"1.0","component":null,)"))
      << listed;
  // Without this an install that wrote nothing would pass the comparison after the revert.
  EXPECT_NE(test::picture_of(f.game), original);
  ASSERT_EQ(f.revert(), "ok null");
  EXPECT_EQ(f.list(), "ok []");
  // Byte for byte the original, folders included: the "Fonts" the install made is gone again.
  EXPECT_EQ(test::picture_of(f.game), original);
  // Only the folder of this version's backups is removed; its parent stays.
  EXPECT_FALSE(fs::exists(f.backups()));
  EXPECT_TRUE(fs::exists(f.backups().parent_path()));
  EXPECT_FALSE(fs::exists(f.record_path()));
  const std::vector<std::string> events = f.events();
  // The install's events come first, so only the tail is compared. Three files give three
  // "reverting" events, counted from 0 before each file is handled, and one "reverted" with the
  // full count.
  const std::vector<std::string> revert_events(events.end() - 4, events.end());
  EXPECT_EQ(revert_events, (std::vector<std::string>{"reverting 0/3", "reverting 1/3",
                                                     "reverting 2/3", "reverted 3/3"}));
  // A new install starts from the checks again.
  EXPECT_EQ(f.install(), "ok null");
}

struct RevertCase {
  std::string name;
  // Runs after keep.txt with the text "game" has been put into the game folder, so a case that
  // does not touch it expects it back as "file game".
  std::function<void(InstallFixture&)> setup;
  // May hold "{game}" for the game folder's path, which is not known until the case has its
  // fixture; the events may too.
  std::string answer;
  std::vector<std::string> events;
  FolderPicture game;  // afterwards, without modes
  bool record_stays;
};

std::vector<RevertCase> revert_cases() {
  return {
      {"no record",
       [](InstallFixture&) {},
       err(kNotInstalled),
       {"error 0/0 " + kNotInstalled},
       {{"keep.txt", "file game"}},
       false},
      {"record that is no JSON",
       [](InstallFixture& f) { test::write_text(f.record_path(), "{"); },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record without files",
       [](InstallFixture& f) {
         // The key "files" is missing. The folder /g is not looked at: parsing comes before the
         // check that the game folder exists, so the answer is the invalid record and not a folder
         // that is away.
         test::write_text(f.record_path(),
                          R"({"productId":"demo","version":"1.0","gameDir":"/g","backedUp":[],)"
                          R"("installedAtUnix":0})");
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record with a negative time",
       [](InstallFixture& f) {
         // The rest of the record is sound, so the refusal can come only from the time.
         auto record = record_for(f, {"keep.txt"}, {});
         record.installedAtUnix = -1;
         write_record(f, record);
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record whose version climbs out of the backups",
       [](InstallFixture& f) {
         // The version is part of the backup folder's path, and a revert removes that folder with
         // everything in it; ".." would aim the removal one level too high.
         auto record = record_for(f, {}, {});
         record.version = "..";
         write_record(f, record);
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record whose files climb out of the game folder",
       [](InstallFixture& f) { write_record(f, record_for(f, {"../outside/keep.txt"}, {})); },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record with an absolute file",
       [](InstallFixture& f) {
         // An absolute path replaces the folder it is joined to, so following this one would
         // delete a file outside the game. The loop's picture of the outside folder would show
         // that.
         write_record(f, record_for(f, {(f.outside / "keep.txt").string()}, {}));
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record with a relative game folder",
       [](InstallFixture& f) {
         // A relative folder would depend on the working directory of the process that happens to
         // run the revert.
         auto record = record_for(f, {"keep.txt"}, {});
         record.gameDir = "game";
         write_record(f, record);
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record whose game folder is the home folder",
       [](InstallFixture& f) {
         // The folder is really made, since a missing one would be answered as a game folder that
         // is away before the check for forbidden folders is reached.
         fs::create_directories(f.root.path() / "home");
         test::write_text(f.root.path() / "home" / "keep.txt", "home");
         auto record = record_for(f, {"keep.txt"}, {});
         record.gameDir = (f.root.path() / "home").string();
         write_record(f, record);
       },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record backing up what it never wrote",
       [](InstallFixture& f) { write_record(f, record_for(f, {"a.txt"}, {"keep.txt"})); },
       err(kInvalid),
       {"error 0/0 " + kInvalid},
       {{"keep.txt", "file game"}},
       true},
      {"record with no files",
       [](InstallFixture& f) { write_record(f, record_for(f, {}, {})); },
       "ok null",
       {"reverted 0/0"},
       {{"keep.txt", "file game"}},
       false},
      {"added files go, backed-up files come back, a missing backup leaves the file",
       [](InstallFixture& f) {
         // Sorted, the revert takes added.txt (deleted), gone.txt (not there, which is no error),
         // orphan.txt (listed as backed up but without a backup, so it stays "new") and
         // sub/changed.txt (back to "old"). The missing ones count as well, hence four "reverting"
         // events.
         test::write_text(f.game / "added.txt", "new");
         test::write_text(f.game / "sub" / "changed.txt", "new");
         test::write_text(f.game / "orphan.txt", "new");
         test::write_text(f.backups() / "sub" / "changed.txt", "old");
         write_record(f, record_for(f, {"added.txt", "sub/changed.txt", "orphan.txt", "gone.txt"},
                                    {"sub/changed.txt", "orphan.txt"}));
       },
       "ok null",
       {"reverting 0/4", "reverting 1/4", "reverting 2/4", "reverting 3/4", "reverted 4/4"},
       {{"keep.txt", "file game"},
        {"sub", "folder"},
        {"sub/changed.txt", "file old"},
        {"orphan.txt", "file new"}},
       false},
      {"the same destination twice",
       [](InstallFixture& f) {
         // The first keep.txt moves the backup into place; the second finds no backup left and
         // must leave the restored file alone rather than delete it. The second a.txt finds
         // nothing to delete. Duplicates are not merged in the count, so the total is 4.
         test::write_text(f.game / "keep.txt", "new");
         test::write_text(f.backups() / "keep.txt", "game");
         write_record(f, record_for(f, {"keep.txt", "keep.txt", "a.txt", "a.txt"},
                                    {"keep.txt", "keep.txt"}));
         test::write_text(f.game / "a.txt", "new");
       },
       "ok null",
       {"reverting 0/4", "reverting 1/4", "reverting 2/4", "reverting 3/4", "reverted 4/4"},
       {{"keep.txt", "file game"}},
       false},
      // Made again, it could be a folder on the wrong disk (a drive not mounted yet).
      {"a game folder moved away is not made again",
       [](InstallFixture& f) {
         // The revert stops before it touches backups or record, so it can be tried again once the
         // folder is back. The expected picture is empty because the folder must still be missing.
         test::write_text(f.backups() / "Data" / "ui.txt", "old");
         write_record(f, record_for(f, {"Data/ui.txt", "new.txt"}, {"Data/ui.txt"}));
         fs::remove_all(f.game);
       },
       err(test::game_folder_away_text("{game}")),
       {"error 0/0 " + test::game_folder_away_text("{game}")},
       {},
       true},
      {"a backup folder that leads elsewhere is neither read nor removed",
       [](InstallFixture& f) {
         // Followed, the link would bring "outside" into the game and have the revert move the
         // file out of its folder. Instead the installed file stays, as with any missing backup,
         // and the revert still ends by removing the record.
         test::write_text(f.outside / "keep.txt", "outside");
         fs::create_directories(f.backups().parent_path());
         fs::create_directory_symlink(f.outside, f.backups());
         test::write_text(f.game / "keep.txt", "installed");
         write_record(f, record_for(f, {"keep.txt"}, {"keep.txt"}));
       },
       "ok null",
       {"reverting 0/1", "reverted 1/1"},
       {{"keep.txt", "file installed"}},
       false},
      {"a record that names another product is reverted by its file name",
       [](InstallFixture& f) {
         // The id given to the command chooses the record, not the one written inside it. keep.txt
         // is listed as added, so it is deleted and the game folder ends up empty.
         auto record = record_for(f, {"keep.txt"}, {});
         record.productId = "other";
         write_record(f, record);
       },
       "ok null",
       {"reverting 0/1", "reverted 1/1"},
       {},
       false},
  };
}

TEST(RevertTest, Cases) {
  for (const RevertCase& c : revert_cases()) {
    SCOPED_TRACE(c.name);
    InstallFixture f;
    test::write_text(f.game / "keep.txt", "game");
    c.setup(f);
    // Taken after the setup, because some cases put files there themselves; what is compared is
    // the revert's effect alone.
    const FolderPicture outside = test::picture_of(f.outside);
    // Replaces the first "{game}" in a text, 6 being the length of that mark; a text without it
    // comes back unchanged.
    auto here = [&](std::string text) {
      if (auto at = text.find("{game}"); at != std::string::npos) {
        text.replace(at, 6, f.game.string());
      }
      return text;
    };
    EXPECT_EQ(f.revert(), here(c.answer));
    std::vector<std::string> events;
    for (const std::string& event : c.events) events.push_back(here(event));
    EXPECT_EQ(f.events(), events);
    EXPECT_EQ(test::picture_of(f.game, false), c.game);
    EXPECT_EQ(fs::exists(f.record_path()), c.record_stays);
    EXPECT_EQ(test::picture_of(f.outside), outside);
  }
}

// Counts the entries of /proc/self/fd, which needs Linux. The descriptor that the iteration itself
// opens is counted too, but equally in every call, so two counts can be compared.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The installed files a revert takes away are let go on other threads, and all of them before the
// revert answers: nothing of the game folder stays held (nor its space taken) afterwards.
TEST(RevertTest, NothingStaysHeldOnceTheRevertAnswers) {
  InstallFixture f;
  f.make_game();
  std::vector<std::pair<std::string, std::string>> files = {{"text/ui.txt", "Data/Text/ui.txt"},
                                                            {"bin/game.exe", "game.exe"}};
  // With the two above this makes 152 files, so that many descriptors pass through the closing
  // threads and one let go too late has a fair chance to show.
  for (int i = 0; i < 150; ++i) {
    files.emplace_back("new/" + std::to_string(i), "Data/New/" + std::to_string(i) + ".txt");
  }
  f.write_pack("pack.mpk", simple_pack(files));
  const FolderPicture original = test::picture_of(f.game);
  ASSERT_EQ(f.install(), "ok null");
  // Counted after the install, so that descriptors already open by then do not matter; only what
  // the revert adds or leaves behind changes the number.
  const std::size_t before = open_descriptors();
  ASSERT_EQ(f.revert(), "ok null");
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(test::picture_of(f.game), original);
}

// The files are taken in sorted order: a.txt goes back, b.txt fails, and the revert returns there.
// c.txt is never reached, so there is no "reverting 2/3", and the removal of backups and record,
// which comes after the loop, does not happen.
TEST(RevertTest, ARestoreThatFailsKeepsRecordAndBackups) {
  InstallFixture f;
  test::write_text(f.game / "a.txt", "new a");
  // A folder where the original goes back: the rename over it fails, even with root rights.
  test::write_text(f.game / "b.txt" / "in-the-way", "x");
  test::write_text(f.game / "c.txt", "new c");
  test::write_text(f.backups() / "a.txt", "old a");
  test::write_text(f.backups() / "b.txt", "old b");
  test::write_text(f.backups() / "c.txt", "old c");
  write_record(f, record_for(f, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(f.revert(), err("io error: Is a directory (os error 21)"));
  EXPECT_EQ(f.events(),
            (std::vector<std::string>{"reverting 0/3", "reverting 1/3",
                                      "error 0/0 io error: Is a directory (os error 21)"}));
  EXPECT_EQ(test::read_file(f.game / "a.txt"), "old a");
  EXPECT_EQ(test::read_file(f.game / "c.txt"), "new c");
  EXPECT_TRUE(fs::exists(f.record_path()));
  // What went back is back; the rest of the backups wait for the next try.
  EXPECT_EQ(test::picture_of(f.backups(), false),
            (FolderPicture{{"b.txt", "file old b"}, {"c.txt", "file old c"}}));
  // On the second try a.txt has no backup any more and is left as the first try restored it, while
  // b.txt and c.txt are moved back. A revert that broke off can therefore simply be repeated.
  fs::remove_all(f.game / "b.txt");
  EXPECT_EQ(f.revert(), "ok null");
  EXPECT_EQ(
      test::picture_of(f.game, false),
      (FolderPicture{{"a.txt", "file old a"}, {"b.txt", "file old b"}, {"c.txt", "file old c"}}));
}

// Checks the event as it is sent, name and JSON included, where the other tests compare the
// fixture's short form. The error text is put in as it stands, which works because it holds
// nothing that JSON would escape.
TEST(RevertTest, ErrorEventCarriesNoVersion) {
  InstallFixture f;
  EXPECT_EQ(f.revert(), err(kNotInstalled));
  EXPECT_EQ(
      f.harness.events.seen(),
      (std::vector<std::string>{
          R"(install://progress {"productId":"demo","version":"","state":"error","processedFiles":0,"totalFiles":0,"error":")" +
          kNotInstalled + "\"}"}));
}

TEST(RevertTest, RefusedProductIds) {
  // The id becomes part of file and folder names, so it has to be a single plain name: empty, dot
  // names and anything with a separator or colon are refused.
  for (const std::string id : {"", ".", "..", "a/b", "a\\b", "a:b"}) {
    SCOPED_TRACE(id);
    InstallFixture f;
    f.product = id;
    const std::string answer = f.revert();
    EXPECT_TRUE(answer.starts_with("err \"install error: product id is not a usable folder name"))
        << answer;
    // The refusal still sends its one "error" event. The data folder stays empty, without even a
    // lock file, because the id is checked before the lock is taken.
    EXPECT_EQ(f.events().size(), 1u);
    EXPECT_EQ(test::picture_of(f.data), FolderPicture{});
  }
}

TEST(InstallsListTest, ListsSoundRecordsOnly) {
  InstallFixture f;
  auto record = record_for(f, {"a.txt"}, {});
  const std::string compact = write_record_json(record);
  test::write_text(f.data / "installs" / "demo.json", write_pretty_json(record));
  // A product id that differs from the file name is no reason to skip a record; this one is
  // expected in the list.
  auto other = record;
  other.productId = "inside-name";
  other.component = "steam";
  test::write_text(f.data / "installs" / "file-name.json", write_pretty_json(other));
  // These three hold a sound record and are skipped for their names alone: the ending must be
  // ".json" in lower case, with something before it.
  test::write_text(f.data / "installs" / "upper.JSON", write_pretty_json(record));
  test::write_text(f.data / "installs" / ".json", write_pretty_json(record));
  test::write_text(f.data / "installs" / "text.txt", write_pretty_json(record));
  fs::create_directories(f.data / "installs" / "folder.json");
  test::write_text(f.data / "installs" / "broken.json", "{");
  // Well-formed JSON, but its file climbs out of the game folder, so the same rules that stop a
  // revert keep it out of the list.
  auto unsound = record;
  unsound.files = {"../x"};
  test::write_text(f.data / "installs" / "unsound.json", write_pretty_json(unsound));
  // Entries that cannot be read as a file at all are skipped, and the listing goes on past them.
  fs::create_symlink("nowhere.json", f.data / "installs" / "dangling.json");
  // A link to itself cannot be opened, /dev/zero has no end to read to, and opening a pipe without
  // a writer would normally block. A listing that read such entries like plain files would fail or
  // hang here.
  fs::create_symlink("loop.json", f.data / "installs" / "loop.json");
  fs::create_symlink("/dev/zero", f.data / "installs" / "endless.json");
  ASSERT_EQ(::mkfifo((f.data / "installs" / "fifo.json").c_str(), 0600), 0);
  // "component" and "createdFolders" are left out and must be filled in as null and an empty list.
  // Unlike a revert, the listing does not need the game folder /g to exist.
  test::write_text(f.data / "installs" / "nocomponent.json",
                   R"({"productId":"n","version":"1","gameDir":"/g","files":[],"backedUp":[],)"
                   R"("installedAtUnix":5})");

  const std::string answer = f.list();
  ASSERT_TRUE(answer.starts_with("ok ")) << answer;
  auto listed = parse_json(answer.substr(3));
  ASSERT_TRUE(listed.ok());
  // Listing order is the folder's; compared as a set of values.
  std::multiset<std::string> found;
  // Both sides are parsed and written again, so spacing and key order play no part in this
  // comparison. A multiset also catches a record that is listed twice.
  for (const nlohmann::json& item : *listed) found.insert(to_json_text(item));
  std::multiset<std::string> expected;
  for (const std::string& text :
       {compact, write_record_json(other),
        // Written before records named the folders they made: read as having made none.
        std::string(R"({"productId":"n","version":"1","component":null,"gameDir":"/g",)"
                    R"("files":[],"backedUp":[],"installedAtUnix":5,"createdFolders":[]})")}) {
    expected.insert(to_json_text(*parse_json(text)));
  }
  EXPECT_EQ(found, expected);
  // The compact form keeps the record's key order.
  EXPECT_NE(answer.find(compact), std::string::npos);
  EXPECT_NE(answer.find(R"({"productId":"n","version":"1","component":null,"gameDir":"/g")"),
            std::string::npos);
}

TEST(InstallsListTest, NoFolderNoDataDir) {
  InstallFixture f;
  EXPECT_EQ(f.list(), "ok []");
  // Changes the paths the fixture's commands work with, so the three calls below run without a
  // data folder. Each must stop there with the same error, before it looks for a record or a pack.
  f.harness.services.paths.data_dir.clear();
  f.harness.services.paths.data_dir_error = "no home";
  EXPECT_EQ(f.list(), err("install error: no app data dir: no home"));
  EXPECT_EQ(f.revert(), err("install error: no app data dir: no home"));
  EXPECT_EQ(f.install(), err("install error: no app data dir: no home"));
}

}  // namespace
}  // namespace mavlet
