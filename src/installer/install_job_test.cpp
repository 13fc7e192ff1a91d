/*
 * Runs the install job on real folders and judges it by what it leaves on disk. A typical test
 * builds an InstallFixture, writes a pack into the download folder, installs, perhaps reverts, and
 * compares pictures of the game, backup and outside folders with the expected ones, next to the
 * answer, the events and the record. scenarios() holds ordinary outcomes with their exact events,
 * hostile_packs() holds packs that must leave the game as it was. Setup has to come before the
 * install, because the job takes its packs and its variant from the download folder.
 */
#include "installer/install_job.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "lib/file_lock.hpp"
#include "testing/download_service.hpp"
#include "testing/install_fixture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::FolderPicture;
using test::InstallFixture;
using test::simple_pack;
using test::ZipEntry;

// Compared with pictures taken with a second argument of false, whose entries are "file " and the
// content. Pictures taken without that argument carry the mode as well, as in "file 0644 mine",
// and would not match this one.
const FolderPicture kOriginal = {{"Data", "folder"},
                                 {"Data/Text", "folder"},
                                 {"Data/Text/ui.txt", "file original ui"},
                                 {"game.exe", "file program"},
                                 {"readme.txt", "file readme"}};

// Adds entries or overwrites them; it cannot take one away. The picture comes by value, so a
// constant such as kOriginal can be the base of many expectations.
FolderPicture with(FolderPicture picture, const FolderPicture& changes) {
  for (const auto& [path, entry] : changes) picture[path] = entry;
  return picture;
}

// The picture entry expected for a file that came out of a pack. Its content follows from the
// archive name and not from the destination, which is how the case of two items with one
// destination can tell which of them was written last.
std::string localised(const std::string& source) {
  return "file " + test::content_of(source);
}

// The answer carries the error as a JSON string, so the expected text is dumped the same way,
// quotes included. That is also why the answers in hostile_packs() begin with err and an opening
// quote.
std::string err(const std::string& display) {
  return "err " + nlohmann::json(display).dump();
}

// "{component} | {files} | {backedUp}", or none without a record.
std::optional<std::string> record_summary(const fs::path& path) {
  // Absence, a folder and a file that does not decode are kept apart, so that a scenario can say
  // which of them it expects. The folder is tested before the read, which could not yield a text
  // from it.
  if (!fs::exists(path)) return std::nullopt;
  if (fs::is_directory(path)) return "unreadable: a folder";
  auto record = decode_json_text<InstallRecord>(test::read_file(path));
  if (!record) return "unreadable: " + record.error().text();
  auto join = [](const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) out += (out.empty() ? "" : ",") + text;
    return out;
  };
  // A component that is not set shows as "null" and an empty one as nothing, so the summary of the
  // empty component starts with " | ". Repeated paths stay repeated, as the record holds one path
  // per item.
  return record->component.value_or("null") + " | " + join(record->files) + " | " +
         join(record->backedUp);
}

// The adjacent literals join into one text, which must equal the job's message byte for byte,
// zero-width non-joiners included, behind the prefix of an install error.
const std::string kVariantChanged =
    "install error: پوشه‌ی انتخاب‌شده با نسخه‌ی دانلودشده "
    "مطابقت "
    "ندارد. "
    "دانلود "
    "را "
    "لغو "
    "کنید "
    "و "
    "دوباره با همین پوشه شروع کنید.";

// Describes a file by the MD5 of the content it should have. The fixture's readme.txt holds
// "readme", so check("readme.txt", "readme", "gog") makes the folder count as gog, while the same
// path with "other" does not match.
CheckFile check(const std::string& path, const std::string& content,
                std::optional<std::string> component = std::nullopt) {
  return {path, test::md5_hex(content), std::move(component)};
}

// One install into a fresh fixture. An event reads "state processed/total", followed by the
// message for an error. "@BACKUPS@" in events or answer stands for the fixture's backup folder,
// and no record at all is nullopt. A record that starts with "unreadable: " is compared by that
// start only, since the reason after it is not part of the expectation.
struct InstallScenario {
  std::string name;
  std::function<void(InstallFixture&)> setup;
  std::vector<std::string> events;
  std::string answer;
  FolderPicture game;
  FolderPicture backups;
  std::optional<std::string> record;
};

// One destination exists in the game and the other needs a new folder, so a single install passes
// through both the backup and the making of folders.
const std::vector<std::pair<std::string, std::string>> kTwoFiles = {
    {"text/ui.txt", "Data/Text/ui.txt"}, {"fonts/fa.ttf", "Fonts/fa.ttf"}};
// Built while the program starts. Objects of one translation unit are initialised in the order of
// their definitions, so kOriginal has to stay above this one.
const FolderPicture kTwoFilesInstalled =
    with(kOriginal, {{"Data/Text/ui.txt", localised("text/ui.txt")},
                     {"Fonts", "folder"},
                     {"Fonts/fa.ttf", localised("fonts/fa.ttf")}});
const FolderPicture kUiBackedUp = {
    {"Data", "folder"}, {"Data/Text", "folder"}, {"Data/Text/ui.txt", "file original ui"}};

// The events show how far the job came. A failure before the packs are opened gives the error
// alone; one while opening a pack or reading its install.ini has "verifying 0/0" in front; one
// during the backups adds "backing_up 0/n"; and an "installing" event means that extraction had
// begun, so the rollback had to put the folder right.
std::vector<InstallScenario> scenarios() {
  return {
      {"base pack without release.json",
       [](InstallFixture& f) { f.write_pack("pack.mpk", simple_pack(kTwoFiles)); },
       {"verifying 0/0", "backing_up 0/2", "installing 0/2", "installing 1/2", "done 2/2"},
       "ok null",
       kTwoFilesInstalled,
       kUiBackedUp,
       "null | Data/Text/ui.txt,Fonts/fa.ttf | Data/Text/ui.txt"},
      {"release.json that does not parse: no detection, base pack only",
       [](InstallFixture& f) {
         // Cut off in the middle of an object, this fails to decode. The job then goes on as if
         // the file were absent: no component, no check of the variant, and a null component in
         // the record.
         test::write_text(f.download() / "release.json", "{\"productId\":");
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
       },
       {"verifying 0/0", "backing_up 0/2", "installing 0/2", "installing 1/2", "done 2/2"},
       "ok null",
       kTwoFilesInstalled,
       kUiBackedUp,
       "null | Data/Text/ui.txt,Fonts/fa.ttf | Data/Text/ui.txt"},
      {"detected component: base items first, then the component's",
       [](InstallFixture& f) {
         // readme.txt holds "readme", which matches the steam entry and not the gog one, so the
         // detected variant equals the downloaded one. Items are collected pack after pack with
         // the base first, hence ui.txt before x.txt in the record; x.txt is new and has no
         // backup.
         f.write_release("steam",
                         {check("game.exe", "program"), check("readme.txt", "readme", "steam"),
                          check("readme.txt", "other", "gog")});
         f.write_pack("pack.mpk", simple_pack({{"text/ui.txt", "Data/Text/ui.txt"}}));
         f.write_pack("pack.steam.mpk", simple_pack({{"steam/x.txt", "x.txt"}}));
       },
       {"verifying 0/0", "backing_up 0/2", "installing 0/2", "installing 1/2", "done 2/2"},
       "ok null",
       with(kOriginal,
            {{"Data/Text/ui.txt", localised("text/ui.txt")}, {"x.txt", localised("steam/x.txt")}}),
       kUiBackedUp,
       "steam | Data/Text/ui.txt,x.txt | Data/Text/ui.txt"},
      {"the empty component names the base pack, installed once",
       [](InstallFixture& f) {
         // pack_names treats an empty component like none and returns the base pack alone; naming
         // it a second time would install its items twice. The record still keeps the empty text
         // and not null.
         f.write_release("", {check("readme.txt", "readme", "")});
         f.write_pack("pack.mpk", simple_pack({{"text/ui.txt", "Data/Text/ui.txt"}}));
       },
       {"verifying 0/0", "backing_up 0/1", "installing 0/1", "done 1/1"},
       "ok null",
       with(kOriginal, {{"Data/Text/ui.txt", localised("text/ui.txt")}}),
       kUiBackedUp,
       " | Data/Text/ui.txt | Data/Text/ui.txt"},
      {"a release of component packs only installs the component pack",
       [](InstallFixture& f) {
         // With no pack.mpk, no partial download and no description of one in the folder,
         // pack_names leaves the base out and the component pack is installed alone.
         f.write_release("gog", {check("readme.txt", "readme", "gog")});
         f.write_pack("pack.gog.mpk", simple_pack({{"gog/x.txt", "x.txt"}}));
       },
       {"verifying 0/0", "backing_up 0/1", "installing 0/1", "done 1/1"},
       "ok null",
       with(kOriginal, {{"x.txt", localised("gog/x.txt")}}),
       {},
       "gog | x.txt | "},
      {"the base pack is required once a trace of it exists",
       [](InstallFixture& f) {
         f.write_release("gog", {check("readme.txt", "readme", "gog")});
         // The partial file proves that the release has a base pack. pack_names therefore lists
         // pack.mpk first, and opening it fails before pack.gog.mpk is looked at, so half a
         // release is not installed.
         test::write_text(f.download() / "pack.mpk.part", "half");
         f.write_pack("pack.gog.mpk", simple_pack({{"gog/x.txt", "x.txt"}}));
       },
       {"verifying 0/0", "error 0/0 install error: فایل پک دانلود نشده است."},
       err("install error: فایل پک دانلود نشده است."),
       kOriginal,
       {},
       std::nullopt},
      {"folder holds another variant than the download",
       [](InstallFixture& f) {
         // The download was made for steam, but readme.txt now matches the gog entry. The mismatch
         // is found before "verifying" is sent, so the error is the only event.
         f.write_release("steam", {check("readme.txt", "other", "steam"),
                                   check("readme.txt", "readme", "gog")});
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
       },
       {"error 0/0 " + kVariantChanged},
       err(kVariantChanged),
       kOriginal,
       {},
       std::nullopt},
      {"download without a variant, folder detected as one",
       [](InstallFixture& f) {
         // No component against a detected gog is a mismatch too: the comparison is between
         // optionals, and an unset one differs from any value.
         f.write_release(std::nullopt, {check("readme.txt", "readme", "gog")});
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
       },
       {"error 0/0 " + kVariantChanged},
       err(kVariantChanged),
       kOriginal,
       {},
       std::nullopt},
      {"detection error is returned unchanged",
       [](InstallFixture& f) {
         // The path is refused inside the detection, so the comparison of variants is not reached
         // and its message does not hide the real cause.
         f.write_release(std::nullopt, {check("../x", "readme")});
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
       },
       {"error 0/0 install error: unsafe path in pack: ../x"},
       err("install error: unsafe path in pack: ../x"),
       kOriginal,
       {},
       std::nullopt},
      {"component of release.json that cannot be a file name",
       [](InstallFixture& f) {
         // The component becomes part of a pack's file name, so a "/" in it has to be refused
         // before such a name is built. The list of check files is empty because the detection
         // does not run here.
         f.write_release("a/b", {});
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
       },
       {"error 0/0 install error: component is not usable in a file name: a/b"},
       err("install error: component is not usable in a file name: a/b"),
       kOriginal,
       {},
       std::nullopt},
      {"pack missing",
       [](InstallFixture&) {},
       {"verifying 0/0", "error 0/0 install error: فایل پک دانلود نشده است."},
       err("install error: فایل پک دانلود نشده است."),
       kOriginal,
       {},
       std::nullopt},
      {"pack description missing",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         // write_pack leaves a description beside the pack. Without it there is no checksum to
         // compare with, and the job stops instead of installing an unchecked pack.
         fs::remove(f.download() / "pack.mpk.json");
       },
       {"verifying 0/0", "error 0/0 integrity error: pack sidecar is missing or corrupt"},
       err("integrity error: pack sidecar is missing or corrupt"),
       kOriginal,
       {},
       std::nullopt},
      {"pack description without sha256",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         // Valid JSON that lacks sha256 does not decode as a description, so it ends in the same
         // error as a missing file.
         test::write_text(f.download() / "pack.mpk.json", R"({"sizeBytes":1})");
       },
       {"verifying 0/0", "error 0/0 integrity error: pack sidecar is missing or corrupt"},
       err("integrity error: pack sidecar is missing or corrupt"),
       kOriginal,
       {},
       std::nullopt},
      {"pack checksum differs",
       [](InstallFixture& f) {
         // The third argument replaces the real digest in the description. The archive itself is
         // sound, so the comparison of checksums is the step that fails.
         f.write_pack("pack.mpk", test::zip_bytes(simple_pack(kTwoFiles)), std::string(64, '0'));
       },
       {"verifying 0/0",
        "error 0/0 integrity error: pack checksum mismatch — re-download the pack"},
       err("integrity error: pack checksum mismatch — re-download the pack"),
       kOriginal,
       {},
       std::nullopt},
      {"pack checksum in upper case is accepted",
       [](InstallFixture& f) {
         const std::string bytes = test::zip_bytes(simple_pack({kTwoFiles[1]}));
         std::string upper = test::sha256_hex(bytes);
         // std::toupper is undefined for negative values other than EOF, hence the cast to
         // unsigned char. The job's own digest is lower-case hex and the comparison ignores ASCII
         // case.
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         f.write_pack("pack.mpk", bytes, upper);
       },
       {"verifying 0/0", "backing_up 0/1", "installing 0/1", "done 1/1"},
       "ok null",
       with(kOriginal, {{"Fonts", "folder"}, {"Fonts/fa.ttf", localised("fonts/fa.ttf")}}),
       {},
       "null | Fonts/fa.ttf | "},
      {"pack that is no archive",
       [](InstallFixture& f) { f.write_pack("pack.mpk", std::string("not a zip")); },
       {"verifying 0/0", "error 0/0 install error: bad pack archive: Not a zip archive"},
       err("install error: bad pack archive: Not a zip archive"),
       kOriginal,
       {},
       std::nullopt},
      {"pack without install.ini",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", std::vector<ZipEntry>{{"a.txt", "a"}});
       },
       {"verifying 0/0", "error 0/0 install error: pack has no install.ini"},
       err("install error: pack has no install.ini"),
       kOriginal,
       {},
       std::nullopt},
      {"install.ini without entries",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", std::vector<ZipEntry>{{"install.ini", "[Other]\n"}});
       },
       {"verifying 0/0", "error 0/0 install error: install.ini has no [Files] entries"},
       err("install error: install.ini has no [Files] entries"),
       kOriginal,
       {},
       std::nullopt},
      {"install.ini that is no UTF-8",
       [](InstallFixture& f) {
         // The byte 0xFF occurs nowhere in UTF-8, so the text is refused before the parser sees
         // it, and as an io error, not an install error.
         f.write_pack("pack.mpk", std::vector<ZipEntry>{{"install.ini", "[Files]\n\xff\n"}});
       },
       {"verifying 0/0", "error 0/0 io error: install.ini is not valid UTF-8"},
       err("io error: install.ini is not valid UTF-8"),
       kOriginal,
       {},
       std::nullopt},
      {"a source with a dot segment is looked up as written",
       [](InstallFixture& f) {
         // Normalising only decides whether a source is acceptable; the lookup uses the text of
         // install.ini. "./a.txt" passes the first step and then finds no entry, although a.txt is
         // in the archive.
         f.write_pack("pack.mpk", std::vector<ZipEntry>{
                                      {"install.ini", "[Files]\nSource: ./a.txt; Dest: a.txt\n"},
                                      {"a.txt", "a"}});
       },
       {"verifying 0/0",
        "error 0/0 install error: install.ini references a file missing from the pack: ./a.txt"},
       err("install error: install.ini references a file missing from the pack: ./a.txt"),
       kOriginal,
       {},
       std::nullopt},
      {"a source differing in case is missing",
       [](InstallFixture& f) {
         // Letter case is matched for destinations, against the game folder, and not for sources:
         // "A.txt" does not find the entry a.txt.
         f.write_pack("pack.mpk", std::vector<ZipEntry>{
                                      {"install.ini", test::install_ini({{"A.txt", "a.txt"}})},
                                      {"a.txt", "a"}});
       },
       {"verifying 0/0",
        "error 0/0 install error: install.ini references a file missing from the pack: A.txt"},
       err("install error: install.ini references a file missing from the pack: A.txt"),
       kOriginal,
       {},
       std::nullopt},
      {"two items with one destination: backed up twice, the later one wins",
       [](InstallFixture& f) {
         // The backups are finished before the first file is replaced, so the second backup of
         // readme.txt still takes the original. The items are then written in order, and the
         // content of b/readme.txt replaces that of a/readme.txt. Both lists of the record name
         // the path once per item.
         f.write_pack("pack.mpk", simple_pack({{"a/readme.txt", "readme.txt"},
                                               {"b/readme.txt", "readme.txt"}}));
       },
       {"verifying 0/0", "backing_up 0/2", "installing 0/2", "installing 1/2", "done 2/2"},
       "ok null",
       with(kOriginal, {{"readme.txt", localised("b/readme.txt")}}),
       {{"readme.txt", "file readme"}},
       "null | readme.txt,readme.txt | readme.txt,readme.txt"},
      {"a destination that exists in another letter case is that file",
       [](InstallFixture& f) {
         // "DATA/text/UI.TXT" takes the spelling on disk, Data/Text/ui.txt, and is backed up.
         // New.txt is not on disk yet, but the job notes each destination as it plans it, so
         // "NEW.TXT" becomes the New.txt of the item before it and one file results, with the
         // content of new2.txt. Neither has a backup, as destinations are examined before anything
         // is written.
         f.write_pack("pack.mpk", simple_pack({{"ui.txt", "DATA/text/UI.TXT"},
                                               {"new.txt", "data/TEXT/New.txt"},
                                               {"new2.txt", "data/text/NEW.TXT"}}));
       },
       {"verifying 0/0", "backing_up 0/3", "installing 0/3", "installing 1/3", "installing 2/3",
        "done 3/3"},
       "ok null",
       with(kOriginal, {{"Data/Text/ui.txt", localised("ui.txt")},
                        {"Data/Text/New.txt", localised("new2.txt")}}),
       kUiBackedUp,
       "null | Data/Text/ui.txt,Data/Text/New.txt,Data/Text/New.txt | Data/Text/ui.txt"},
      {"a destination that is a folder fails its backup before any game file changes",
       [](InstallFixture& f) {
         // An existing folder passes the check of destinations, which refuses links but not
         // folders, and fails when it is to be backed up. By then ui.txt has its copy; the job
         // discards it again, so the expected backup folder is empty.
         f.write_pack("pack.mpk",
                      simple_pack({{"text/ui.txt", "Data/Text/ui.txt"}, {"data.txt", "Data"}}));
       },
       {"verifying 0/0", "backing_up 0/2", "error 0/0 io error: Is a directory (os error 21)"},
       err("io error: Is a directory (os error 21)"),
       kOriginal,
       {},
       std::nullopt},
      {"a failed extraction is rolled back",
       [](InstallFixture& f) {
         auto entries = simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                     {"fonts/fa.ttf", "Fonts/fa.ttf"},
                                     {"bad.txt", "readme.txt"}});
         // Index 0 is install.ini, so index 3 is bad.txt, the third item. Its wrong CRC shows only
         // once it is read, when ui.txt has been replaced and Fonts made. The rollback has to
         // restore the one and remove the other to get back to kOriginal.
         entries[3].crc = 7;
         f.write_pack("pack.mpk", entries);
       },
       {"verifying 0/0", "backing_up 0/3", "installing 0/3", "installing 1/3", "installing 2/3",
        "error 0/0 io error: read bad.txt: CRC error"},
       err("io error: read bad.txt: CRC error"),
       kOriginal,
       {},
       std::nullopt},
      {"a record that cannot be written is rolled back",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         // The folder of the records cannot be made where a file stands. That fails after both
         // items were written, so this case covers the rollback at the last step, not during
         // extraction.
         test::write_text(f.data / "installs", "a file where the folder belongs");
       },
       {"verifying 0/0", "backing_up 0/2", "installing 0/2", "installing 1/2",
        "error 0/0 io error: Not a directory (os error 20)"},
       err("io error: Not a directory (os error 20)"),
       kOriginal,
       {},
       std::nullopt},
      {"a backup folder that leads elsewhere",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         fs::create_directories(f.data / "backups");
         // A link above the backup folder would send the copies into another place. The job
         // refuses before it makes a folder there, and the comparison of the outside picture in
         // the test proves that nothing went through the link.
         fs::create_directory_symlink(f.outside, f.data / "backups" / "demo");
       },
       {"verifying 0/0", "backing_up 0/2",
        "error 0/0 install error: the backup folder is a symbolic link: @BACKUPS@"},
       err("install error: the backup folder is a symbolic link: @BACKUPS@"),
       kOriginal,
       {},
       std::nullopt},
      {"already installed",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         // Its presence is enough: the job asks whether something is at the record's path and does
         // not read it. A damaged record thus still blocks an install that would take the
         // installed files for originals.
         test::write_text(f.record_path(), "anything");
       },
       {"error 0/0 install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید."},
       err("install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید."),
       kOriginal,
       {},
       "unreadable: "},
      {"a folder in place of the record counts as a record",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         // The check uses lstat and does not look at the type, so a folder blocks the install as a
         // file does.
         fs::create_directories(f.record_path());
       },
       {"error 0/0 install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید."},
       err("install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید."),
       kOriginal,
       {},
       "unreadable: "},
      {"game folder missing",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         fs::remove_all(f.game);
       },
       {"error 0/0 install error: مسیر پوشهی بازی معتبر نیست."},
       err("install error: مسیر پوشهی بازی معتبر نیست."),
       {},
       {},
       std::nullopt},
      {"game folder inside the application's own folder",
       [](InstallFixture& f) {
         f.write_pack("pack.mpk", simple_pack(kTwoFiles));
         fs::rename(f.game, f.data / "game");
         // The path the job is given lies outside the application's folder and only leads into it,
         // so the check has to follow the link to see where the files would go.
         fs::create_directory_symlink(f.data / "game", f.game);
       },
       {"error 0/0 install error: این پوشه یک مسیر سیستمی است و برای نصب مجاز نیست. پوشهی نصب "
        "بازی را انتخاب کنید."},
       err("install error: این پوشه یک مسیر سیستمی است و برای نصب مجاز نیست. پوشهی نصب بازی را "
           "انتخاب کنید."),
       {},
       {},
       std::nullopt},
  };
}

// Every scenario gets its own fixture, so no lock, record or backup of one case reaches the next.
TEST(InstallJobTest, Scenarios) {
  for (const InstallScenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    InstallFixture f;
    f.make_game();
    s.setup(f);
    // Taken after the setup, so that what a scenario prepares there does not count as a change by
    // the job.
    const FolderPicture outside = test::picture_of(f.outside);
    // The backup path is known only once the fixture exists, so the table holds a mark instead.
    // The 9 is the length of "@BACKUPS@", and only its first occurrence in a text is replaced.
    auto fill = [&](std::string text) {
      if (const std::size_t at = text.find("@BACKUPS@"); at != std::string::npos) {
        text.replace(at, 9, f.backups().string());
      }
      return text;
    };
    EXPECT_EQ(f.install(), fill(s.answer));
    std::vector<std::string> events;
    for (const std::string& event : s.events) events.push_back(fill(event));
    EXPECT_EQ(f.events(), events);
    // The scenario inside the application's folder moves the game away and leaves a link. The real
    // folder is compared with kOriginal there, and the scenario's own game picture is not used.
    if (fs::is_symlink(f.game)) {
      EXPECT_EQ(test::picture_of(f.data / "game", false), kOriginal);
    } else {
      EXPECT_EQ(test::picture_of(f.game, false), s.game);
    }
    EXPECT_EQ(test::picture_of(f.backups(), false), s.backups);
    const auto record = record_summary(f.record_path());
    if (s.record && s.record->starts_with("unreadable: ")) {
      ASSERT_TRUE(record.has_value());
      EXPECT_TRUE(record->starts_with(*s.record)) << *record;
    } else {
      EXPECT_EQ(record, s.record);
    }
    EXPECT_EQ(test::picture_of(f.outside), outside);
    // Holds for success and failure alike. A journal left behind would make the next job of the
    // product start with a recovery.
    EXPECT_FALSE(fs::exists(f.journal_path()));
  }
}

// The names are checked before the lock file is made, so the application's folder must still be
// empty, without even a jobs folder. No pack is written for the same reason: it would lie in that
// folder and spoil the comparison.
TEST(InstallJobTest, RefusedIdsTouchNothing) {
  // The two names with a NUL need their length spelled out, since a string built from the bare
  // literal would end at the NUL and be just "..".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"..", "1.0"},
      {"a/b", "1.0"},
      {"", "1.0"},
      {"p", "."},
      {"p", "x\\y"},
      {"p", "c:"},
      // Cut at the NUL, "installs/..\0x.json" would be the application folder itself.
      {std::string("..\0x", 4), "1.0"},
      {"p", std::string("..\0", 3)}};
  for (const auto& [product, version] : cases) {
    SCOPED_TRACE(product + " " + version);
    InstallFixture f;
    f.make_game();
    f.product = product;
    const std::string answer = f.install(version);
    EXPECT_TRUE(answer.starts_with("err \"install error: ")) << answer;
    EXPECT_TRUE(answer.find("is not a usable folder name") != std::string::npos) << answer;
    EXPECT_EQ(test::picture_of(f.data), FolderPicture{});
  }
}

// A game folder is recorded as given, so it must be a form the record reader takes back:
// otherwise the install would leave a changed game that neither the listing nor a revert accepts.
TEST(InstallJobTest, GameFoldersTheRecordCannotHoldAreRefusedBeforeAnyWrite) {
  const std::string bad = err("install error: مسیر پوشهی بازی معتبر نیست.");
  struct Case {
    std::string game_dir;  // "{game}" and "{root}" stand for the fixture's folders
    bool accepted;
  };
  // Relative paths and paths with "." or ".." components are refused even where they name the
  // right folder; a slash at the end or a doubled one is accepted.
  const Case cases[] = {
      {"game", false},
      {"./game", false},
      {"{game}/.", false},
      {"{game}/./Data/..", false},
      {"{root}/outside/../game", false},
      {"{game}/", true},
      {"{root}//game", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_dir);
    InstallFixture f;
    f.make_game();
    f.write_pack("pack.mpk", simple_pack(kTwoFiles));
    const fs::path cwd = fs::current_path();
    // From here "game" and "./game" do name the existing game folder, so their refusal comes from
    // the form of the path and not from a folder that is missing.
    fs::current_path(f.root.path());
    std::string game_dir = c.game_dir;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{game}", f.game.string()},
          std::pair<std::string, std::string>{"{root}", f.root.path().string()}}) {
      if (auto at = game_dir.find(mark); at != std::string::npos)
        game_dir.replace(at, mark.size(), value);
    }
    f.game = game_dir;
    const std::string installed = f.install();
    const std::string listed = f.list();
    const std::string reverted = f.revert();
    // The working directory belongs to the whole process, so it is put back before the checks and
    // before the fixture goes.
    fs::current_path(cwd);
    if (c.accepted) {
      EXPECT_EQ(installed, "ok null");
      EXPECT_TRUE(listed.starts_with("ok [{")) << listed;
      EXPECT_EQ(reverted, "ok null");
    } else {
      EXPECT_EQ(installed, bad);
      EXPECT_EQ(listed, "ok []");
      EXPECT_FALSE(fs::exists(f.backups()));
      EXPECT_FALSE(fs::exists(f.journal_path()));
    }
    // f.game now holds the spelling under test, so the real folder is reached through the root.
    FolderPicture after = test::picture_of(f.root.path() / "game", false);
    if (c.accepted) after.erase("Fonts");  // a folder the install made stays after the revert
    EXPECT_EQ(after, kOriginal);
  }
}

// Game folders whose folders are links that stay inside (an absolute one, one that steps up and
// back in, a chain of both) are installed into and reverted like any other.
TEST(InstallJobTest, LinksThatStayInsideTheGameFolderAreFollowed) {
  // Each layout turns Data into a link to the renamed folder Real. In the chain, Data leads to
  // Alias through the parent folder and Alias leads on to Real, so one path steps out of the game
  // folder and back in.
  const std::vector<std::pair<std::string, std::function<void(InstallFixture&)>>> layouts = {
      {"absolute",
       [](InstallFixture& f) { fs::create_directory_symlink(f.game / "Real", f.game / "Data"); }},
      {"up and back in",
       [](InstallFixture& f) { fs::create_directory_symlink("../game/Real", f.game / "Data"); }},
      {"chain",
       [](InstallFixture& f) {
         fs::create_directory_symlink(f.game / "Real", f.game / "Alias");
         fs::create_directory_symlink("../game/Alias", f.game / "Data");
       }},
  };
  for (const auto& [name, link] : layouts) {
    SCOPED_TRACE(name);
    InstallFixture f;
    f.make_game();
    fs::rename(f.game / "Data", f.game / "Real");
    link(f);
    f.write_pack("pack.mpk", simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                          {"new/x.txt", "Data/New/x.txt"}}));
    const FolderPicture original = test::picture_of(f.game);
    const FolderPicture outside = test::picture_of(f.outside);
    ASSERT_EQ(f.install(), "ok null");
    // The new file must land in the real folder behind the link. The comparison with the original
    // picture after the revert shows that the link itself was not replaced.
    EXPECT_EQ(test::read_file(f.game / "Real" / "Text" / "ui.txt"),
              test::content_of("text/ui.txt"));
    EXPECT_EQ(test::read_file(f.game / "Real" / "New" / "x.txt"), test::content_of("new/x.txt"));
    // The backup is filed under the destination as install.ini spells it, Data/Text/ui.txt, and
    // not under Real, because the revert looks it up by the path in the record.
    EXPECT_EQ(test::read_file(f.backups() / "Data" / "Text" / "ui.txt"), "original ui");
    ASSERT_EQ(f.revert(), "ok null");
    FolderPicture after = test::picture_of(f.game);
    after.erase("Real/New");
    EXPECT_EQ(after, original);
    EXPECT_EQ(test::picture_of(f.outside), outside);
  }
}

// Pins the record to the byte: the order of the members, two blanks of indentation, a null
// component written out and no newline at the end. Installs already on a disk depend on this form,
// so a change here needs a reader that still takes the old one.
TEST(InstallJobTest, RecordFileForm) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack(kTwoFiles));
  ASSERT_EQ(f.install(), "ok null");
  const std::string text = test::read_file(f.record_path());
  auto record = decode_json_text<InstallRecord>(text);
  ASSERT_TRUE(record.ok());
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // The time cannot be known in advance, so it is only required not to be older than a minute; the
  // value read back then goes into the expected text.
  EXPECT_LE(now - record->installedAtUnix, 60);
  const std::string expected =
      "{\n  \"productId\": \"demo\",\n  \"version\": \"1.0\",\n"
      "  \"component\": null,\n  \"gameDir\": " +
      nlohmann::json(f.game.string()).dump() +
      ",\n  \"files\": [\n    \"Data/Text/ui.txt\",\n    \"Fonts/fa.ttf\"\n"
      "  ],\n  \"backedUp\": [\n    \"Data/Text/ui.txt\"\n  ],\n"
      "  \"installedAtUnix\": " +
      std::to_string(record->installedAtUnix) + ",\n  \"createdFolders\": [\n    \"Fonts\"\n  ]\n}";
  EXPECT_EQ(text, expected);
}

// A replaced file takes the mode that check_destinations read from the old one, here 0755 for
// game.exe. For a new file the job passes 0 and the umask decides, which is why it is set to 022
// first and new.txt is expected with 0644. The backup must keep the mode too, as a revert restores
// from it.
TEST(InstallJobTest, ReplacedFilesKeepTheirModes) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack({{"bin/game.exe", "game.exe"}, {"new.txt", "new.txt"}}));
  ::umask(022);
  ASSERT_EQ(f.install(), "ok null");
  EXPECT_EQ(fs::status(f.game / "game.exe").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(f.game / "new.txt").permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(f.backups() / "game.exe").permissions(), fs::perms(0755));
}

// Files of several MiB are written beside the reading of the pack, through a small window of the
// page cache: what lands in the game folder is the entry byte for byte, stored or deflated, and the
// revert brings the original back.
TEST(InstallJobTest, LargeFilesArriveWhole) {
  InstallFixture f;
  f.make_game();
  // That is 25,178,169 bytes: three times 8 MiB and a remainder, so the last piece of a copy in
  // blocks is a partial one, where a wrong length would show.
  const std::string stored = test::pack_bytes(3 * 8 * 1024 * 1024 + 12345, 3);
  std::string deflated;
  while (deflated.size() < 20 * 1024 * 1024) deflated += "a line of localised text\n";
  f.write_pack("pack.mpk", std::vector<ZipEntry>{
                               {"install.ini", test::install_ini({{"big.pak", "Data/big.pak"},
                                                                  {"ui.txt", "Data/Text/ui.txt"}})},
                               {"big.pak", stored, false},
                               {"ui.txt", deflated, true},
                           });
  ASSERT_EQ(f.install(), "ok null");
  // A plain comparison inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both texts
  // of many megabytes.
  EXPECT_TRUE(test::read_file(f.game / "Data" / "big.pak") == stored);
  EXPECT_TRUE(test::read_file(f.game / "Data" / "Text" / "ui.txt") == deflated);
  ASSERT_EQ(f.revert(), "ok null");
  EXPECT_EQ(test::picture_of(f.game, false), kOriginal);
}

// The record of the first install stops the second before it touches the backups. If it went on,
// it would back up the localised files over the originals, and a revert could no longer bring the
// game's own back.
TEST(InstallJobTest, SecondInstallRightAfterDone) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack(kTwoFiles));
  ASSERT_EQ(f.install(), "ok null");
  const FolderPicture installed = test::picture_of(f.game);
  const FolderPicture backups = test::picture_of(f.backups());
  EXPECT_EQ(f.install(), err("install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید."));
  EXPECT_EQ(f.events().back(),
            "error 0/0 install error: این محصول قبلاً نصب شده است — ابتدا بازگردانی کنید.");
  EXPECT_EQ(test::picture_of(f.game), installed);
  EXPECT_EQ(test::picture_of(f.backups()), backups);
}

// The test holds the product's lock itself, as a running job would. Install and revert must then
// answer at once and not wait, and leave the game alone.
TEST(InstallJobTest, AJobOfTheSameProductFailsFast) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack(kTwoFiles));
  // Another job (of this process or another) holds the product.
  auto held = try_lock_file(f.data / "jobs" / "demo.lock");
  ASSERT_TRUE(held.ok());
  const std::string busy =
      err("install error: نصب یا بازگردانی این محصول هنوز در جریان است؛ تا پایان آن صبر کنید.");
  EXPECT_EQ(f.install(), busy);
  EXPECT_EQ(f.revert(), busy);
  EXPECT_EQ(test::picture_of(f.game, false), kOriginal);
  // Assigning an error destroys the lock that held owned, which lets the next install take it.
  held = fail(0);  // released
  EXPECT_EQ(f.install(), "ok null");
}

// Two products whose packs replace one file of one game folder: the second would back up the
// first one's file as the original, and no order of the two reverts would bring the game's own
// file back. The second is refused before anything is written, naming the product to revert
// first, which then still reverts to the originals. Files of their own, or another game folder,
// are no conflict.
TEST(InstallJobTest, AFileThatAnotherProductInstalledIsRefused) {
  struct Case {
    std::string name;
    std::string dest;  // of the second product's file
    std::string game;  // "game", "link" (to the game folder) or "other" (a second one)
    std::optional<std::string> refused;  // the file named in the refusal
  };
  // What counts is the destination after its letter case was matched, the other record's list of
  // files and the resolved game folder. So "data/TEXT/UI.txt" conflicts with Data/Text/ui.txt,
  // Fonts/fa.ttf conflicts although it has no backup, and a link to the same folder does not hide
  // the conflict.
  const Case cases[] = {
      {"the same file", "Data/Text/ui.txt", "game", "Data/Text/ui.txt"},
      {"the same file in another letter case", "data/TEXT/UI.txt", "game", "Data/Text/ui.txt"},
      {"a new file of the first install", "Fonts/fa.ttf", "game", "Fonts/fa.ttf"},
      {"the same folder reached through a link", "Data/Text/ui.txt", "link", "Data/Text/ui.txt"},
      {"a file of its own", "Data/Text/other.txt", "game", std::nullopt},
      {"the same file of another game folder", "Data/Text/ui.txt", "other", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture f;
    f.make_game();
    const fs::path game = f.game;
    const FolderPicture original = test::picture_of(game);
    f.product = "first";
    f.write_pack("pack.mpk", simple_pack(kTwoFiles));
    ASSERT_EQ(f.install(), "ok null");
    const FolderPicture installed = test::picture_of(game);

    f.product = "second";
    f.write_pack("pack.mpk", simple_pack({{"second/ui.txt", c.dest}}));
    if (c.game == "link") {
      f.game = f.root.path() / "linked-game";
      fs::create_directory_symlink(game, f.game);
    } else if (c.game == "other") {
      f.game = f.root.path() / "other-game";
      // The second game folder gets a file at the same relative path, so only the folder tells the
      // two installs apart.
      test::write_text(f.game / "Data" / "Text" / "ui.txt", "original ui");
    }
    const std::string answer = f.install();
    if (c.refused) {
      const std::string text = "install error: فایل «" + *c.refused +
                               "» را نصب محصول «first» در همین پوشه تغییر داده است. ابتدا "
                               "«first» را بازگردانی کنید و سپس دوباره نصب کنید.";
      EXPECT_EQ(answer, err(text));
      EXPECT_EQ(f.events().back(), "error 0/0 " + text);
      EXPECT_EQ(test::picture_of(game), installed);
      EXPECT_FALSE(fs::exists(f.record_path()));
      // The refusal comes before the backup step, so not even the folder for the second product's
      // backups may exist.
      EXPECT_FALSE(fs::exists(f.backups()));
    } else {
      EXPECT_EQ(answer, "ok null");
    }
    // Reverted in the order they were installed, the installs leave the game's own files.
    f.product = "first";
    f.game = game;
    ASSERT_EQ(f.revert(), "ok null");
    f.product = "second";
    // Only an accepted second install has a record, and only then is there something to revert.
    if (fs::exists(f.record_path())) {
      ASSERT_EQ(f.revert(), "ok null");
    }
    EXPECT_EQ(test::picture_of(game), original);
  }
}

// A revert leaves the game folder as it was before the install, folders included: the folders the
// install made go once they are empty again; a folder that was there before (empty or not), or
// that now holds a file of the user's, stays. A record written before records named the folders
// they made is still reverted, its folders left as they are.
TEST(InstallJobTest, ARevertLeavesTheFolderTreeAsItWas) {
  // The destinations mix folders that exist (Data/Text, Empty) with new ones: a single level in
  // Fonts, one inside an existing folder in Data/Textures, and three levels at once in
  // New/Deeper/Still.
  const auto pack = simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                 {"tex/a.dds", "Data/Textures/a.dds"},
                                 {"fonts/fa.ttf", "Fonts/fa.ttf"},
                                 {"deep/x.txt", "New/Deeper/Still/x.txt"},
                                 {"empty/e.txt", "Empty/e.txt"}});
  struct Case {
    std::string name;
    std::function<void(InstallFixture&)> meanwhile;  // between the install and the revert
    FolderPicture left;                              // what the revert leaves besides the original
  };
  const Case cases[] = {
      {"install and revert", [](InstallFixture&) {}, {}},
      {"a file of the user's in a folder the install made",
       [](InstallFixture& f) { test::write_text(f.game / "New" / "Deeper" / "mine.txt", "mine"); },
       {{"New", "folder"}, {"New/Deeper", "folder"}, {"New/Deeper/mine.txt", "file 0644 mine"}}},
      {"a record from before records named their folders",
       [](InstallFixture& f) {
         auto record = decode_json_text<InstallRecord>(test::read_file(f.record_path()));
         // On failure this leaves the lambda only; the test itself goes on with the revert.
         ASSERT_TRUE(record.ok());
         // Parents stand before their children, so a revert that walks the list backwards can
         // empty the tree from the inside. Empty is not listed, because it was there before the
         // install.
         EXPECT_EQ(record->createdFolders,
                   (std::vector<std::string>{"Data/Textures", "Fonts", "New", "New/Deeper",
                                             "New/Deeper/Still"}));
         nlohmann::json old = nlohmann::json::parse(test::read_file(f.record_path()));
         old.erase("createdFolders");
         test::write_text(f.record_path(), old.dump(2));
       },
       {{"Data/Textures", "folder"},
        {"Fonts", "folder"},
        {"New", "folder"},
        {"New/Deeper", "folder"},
        {"New/Deeper/Still", "folder"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture f;
    f.make_game();
    // Made before the picture is taken. The install puts e.txt into it and the revert empties it
    // again, but the folder must stay, as the job did not make it.
    fs::create_directories(f.game / "Empty");
    ::umask(022);
    const FolderPicture original = test::picture_of(f.game);
    f.write_pack("pack.mpk", pack);
    ASSERT_EQ(f.install(), "ok null");
    c.meanwhile(f);
    ASSERT_EQ(f.revert(), "ok null");
    EXPECT_EQ(test::picture_of(f.game), with(original, c.left));
  }
}

// Throws on every event, to show that emit_install_progress keeps an exception from the event sink
// away from the job.
class FailingEvents final : public EventSink {
 public:
  void emit(std::string_view, std::string) override { throw std::runtime_error("window gone"); }
};

TEST(InstallJobTest, AnEventThatCannotBeDeliveredDoesNotStopTheJob) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", simple_pack(kTwoFiles));
  FailingEvents events;
  // The services share the harness's folders and tasks but send their events to the failing sink.
  // install_pack is called directly, so its result does not depend on a command's answer.
  Services services{f.harness.store, events, f.harness.tasks, f.harness.services.paths, nullptr,
                    nullptr,         {}};
  ASSERT_TRUE(install_pack(services, {"demo", "1.0", f.game.string()}).ok());
  EXPECT_EQ(test::picture_of(f.game, false), kTwoFilesInstalled);
}

// Compares the raw text, which fixes the names and order of the members, the null error outside
// the state "error", and an empty version that is still written.
TEST(InstallJobTest, ProgressPayloadShape) {
  test::RecordingEvents events;
  emit_install_progress(events, {"p", "1.0", "installing", 1, 2, std::nullopt});
  emit_install_progress(events, {"p", "", "error", 0, 0, std::string("install error: x")});
  EXPECT_EQ(
      events.seen(),
      (std::vector<std::string>{
          R"(install://progress {"productId":"p","version":"1.0","state":"installing","processedFiles":1,"totalFiles":2,"error":null})",
          R"(install://progress {"productId":"p","version":"","state":"error","processedFiles":0,"totalFiles":0,"error":"install error: x"})"}));
}

}  // namespace
}  // namespace mavlet

namespace mavlet {
namespace {

// An empty pack marks the truncated archive, for which the test cuts a sound one short. The answer
// is only a beginning, so the rest of a message may differ.
struct HostilePack {
  std::string name;
  std::function<void(InstallFixture&)> setup;
  std::vector<ZipEntry> pack;
  std::string answer;  // the start of the answer
};

// Takes the install.ini as literal text, so a case can name a source that is not in the archive or
// use a form such as DestDir.
std::vector<ZipEntry> pack_of(std::string ini, std::vector<ZipEntry> entries) {
  entries.insert(entries.begin(), ZipEntry("install.ini", std::move(ini)));
  return entries;
}

// Changes a copy of the entry and returns it, so that a faulty entry can be written in place
// inside a braced list. The content stays as it is; the fault is in what the archive states about
// it.
ZipEntry with_fault(ZipEntry entry, const std::function<void(ZipEntry&)>& fault) {
  fault(entry);
  return entry;
}

std::vector<HostilePack> hostile_packs() {
  auto none = [](InstallFixture&) {};
  // A valid item in front of the faulty one. In the case of the bad CRC, ui.txt has already been
  // replaced when b.txt fails, so the rollback is tested as well and not just the refusal.
  const std::string first = "[Files]\nSource: a.txt; Dest: Data/Text/ui.txt\n";
  return {
      {"destination climbing out", none, simple_pack({{"a.txt", "../outside/keep.txt"}}),
       "err \"install error: unsafe path in pack: ../outside/keep.txt"},
      {"destination climbing out with backslashes", none,
       simple_pack({{"a.txt", "Data\\..\\..\\outside\\x"}}),
       "err \"install error: unsafe path in pack: Data/../../outside/x"},
      {"absolute destination", none, simple_pack({{"a.txt", "/etc/x"}}),
       "err \"install error: unsafe path in pack: /etc/x"},
      {"drive letter", none, simple_pack({{"a.txt", "C:\\Windows\\x"}}),
       "err \"install error: unsafe path in pack: C:/Windows/x"},
      {"destdir of the root alone", none,
       pack_of("[Files]\nSource: a.txt; DestDir: /\n", {{"a.txt", "a"}}),
       "err \"install error: unsafe path in pack: /a.txt"},
      {"empty destination", none, pack_of("[Files]\nSource: a.txt; Dest:\n", {{"a.txt", "a"}}),
       "err \"install error: unsafe path in pack: \""},
      {"source climbing out", none, pack_of("[Files]\nSource: ../a.txt; Dest: a.txt\n", {}),
       "err \"install error: unsafe path in pack: ../a.txt"},
      {"a folder link leading out",
       [](InstallFixture& f) { fs::create_directory_symlink(f.outside, f.game / "linked"); },
       simple_pack({{"a.txt", "Data/Text/ui.txt"}, {"b.txt", "linked/keep.txt"}}),
       "err \"install error: مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد."},
      {"a folder link leading out to a folder not made yet",
       [](InstallFixture& f) {
         // The target does not exist, so a check that resolves only existing paths would miss that
         // the files would be made outside the game folder.
         fs::create_directory_symlink("../outside/new", f.game / "dangling");
       },
       simple_pack({{"a.txt", "Data/Text/ui.txt"}, {"b.txt", "dangling/x.txt"}}),
       "err \"install error: مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد."},
      {"a file link leading out",
       [](InstallFixture& f) { fs::create_symlink(f.outside / "keep.txt", f.game / "evil.txt"); },
       simple_pack({{"a.txt", "Data/Text/ui.txt"}, {"b.txt", "evil.txt"}}),
       "err \"install error: مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد."},
      {"a dangling link inside the folder",
       [](InstallFixture& f) { fs::create_symlink("../outside/made.txt", f.game / "made.txt"); },
       simple_pack({{"a.txt", "Data/Text/ui.txt"}, {"b.txt", "made.txt"}}),
       "err \"install error: install destination is a symbolic link: made.txt"},
      {"a link that stays inside is still no destination",
       [](InstallFixture& f) { fs::create_symlink("readme.txt", f.game / "alias.txt"); },
       simple_pack({{"a.txt", "alias.txt"}}),
       "err \"install error: install destination is a symbolic link: alias.txt"},
      {"missing source", none, pack_of(first, {}),
       "err \"install error: install.ini references a file missing from the pack: a.txt"},
      {"bad CRC of a stored entry", none,
       pack_of(
           first + "Source: b.txt; Dest: new.txt\n",
           {{"a.txt", "a"}, with_fault({"b.txt", "bbbb", false}, [](ZipEntry& e) { e.crc = 1; })}),
       "err \"io error: read b.txt: CRC error"},
      {"truncated archive",
       none,
       {},  // replaced below by cut bytes
       "err \"install error: bad pack archive: "},
      {"encrypted entry", none,
       pack_of(first + "Source: secret.txt; Dest: new.txt\n",
               {{"a.txt", "a"},
                with_fault({"secret.txt", "s"}, [](ZipEntry& e) { e.encrypted = true; })}),
       "err \"install error: read secret.txt: No password provided"},
      {"an entry that inflates past its size", none,
       pack_of(
           first + "Source: big.txt; Dest: new.txt\n",
           {{"a.txt", "a"},
            with_fault({"big.txt", std::string(100000, 'z')}, [](ZipEntry& e) { e.size = 10; })}),
       "err \"io error: read big.txt: entry holds more than its declared size"},
      {"an entry shorter than it says", none,
       pack_of(
           first + "Source: short.txt; Dest: new.txt\n",
           {{"a.txt", "a"},
            with_fault({"short.txt", std::string(10, 'z')}, [](ZipEntry& e) { e.size = 100000; })}),
       "err \"io error: read short.txt: entry is shorter than its declared size"},
      {"an entry name given twice", none, pack_of(first, {{"a.txt", "a"}, {"a.txt", "evil"}}),
       "err \"install error: bad pack archive: an entry name occurs twice"},
      {"an install.ini beyond its cap",
       none,
       {{"install.ini", first + std::string(1024 * 1024, '#')}, {"a.txt", "a"}},
       "err \"install error: install.ini is larger than 1 MiB"},
  };
}

// The game folder is as it was, but for folders a rolled-back install made and left empty.
void expect_unchanged(const FolderPicture& before, const FolderPicture& after) {
  // Two passes are needed: the first finds what was added or altered, the second what disappeared.
  // A new path passes only as a folder, so a leftover temporary file fails the test.
  for (const auto& [path, entry] : after) {
    const auto old = before.find(path);
    if (old == before.end()) {
      EXPECT_EQ(entry, "folder") << path;
    } else {
      EXPECT_EQ(entry, old->second) << path;
    }
  }
  for (const auto& [path, entry] : before) EXPECT_TRUE(after.contains(path)) << path;
}

TEST(InstallJobTest, HostilePacksChangeNothing) {
  for (const HostilePack& h : hostile_packs()) {
    SCOPED_TRACE(h.name);
    InstallFixture f;
    f.make_game();
    h.setup(f);
    if (h.pack.empty()) {
      const std::string whole = test::zip_bytes(simple_pack(kTwoFiles));
      // The record that closes a zip archive takes at least 22 bytes, so cutting 30 removes it and
      // bytes before it. The checksum is written for the cut bytes, which lets the pack pass that
      // check and fail in the archive reader.
      f.write_pack("pack.mpk", whole.substr(0, whole.size() - 30));
    } else {
      f.write_pack("pack.mpk", h.pack);
    }
    // These pictures carry the modes, so a rollback that restored the content of a file but not
    // its permissions would fail here.
    const FolderPicture game = test::picture_of(f.game);
    const FolderPicture outside = test::picture_of(f.outside);
    const std::string answer = f.install();
    EXPECT_TRUE(answer.starts_with(h.answer)) << answer;
    expect_unchanged(game, test::picture_of(f.game));
    EXPECT_EQ(test::picture_of(f.outside), outside);
    // Neither may remain: a record would mark the product as installed, and a journal would make
    // the next job roll back an install that has already been undone.
    EXPECT_FALSE(fs::exists(f.record_path()));
    EXPECT_FALSE(fs::exists(f.journal_path()));
  }
}

}  // namespace
}  // namespace mavlet
