// The install side end to end through the headless runner `mavlet-invoke`, as the interface drives
// it, on downloads the tests lay out themselves: install, list, revert, list; and a runner killed
// in the middle of an install, then started again. The road from the local service's download on
// is tests/e2e/install_road.sh.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <algorithm>

#include "lib/json.hpp"
#include "testing/child_process.hpp"
#include "testing/install_fixture.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::FolderPicture;
using test::InstallFixture;

const std::string kInvoke = std::string(MAVLET_BUILD_DIR) + "/mavlet-invoke";

// The runner, optionally with a limit on the size of every file it writes: past it a write
// fails (EFBIG) as on a full disk. SIGXFSZ is ignored so that the write fails instead of the
// signal ending the process.
std::vector<nlohmann::json> invoke(const fs::path& data, const std::string& commands,
                                   int file_limit_kib = 0) {
  std::vector<std::string> argv = {kInvoke, "--data-dir", data.string()};
  if (file_limit_kib > 0) {
    argv.insert(argv.begin(), {"/bin/sh", "-c",
                               "trap '' XFSZ; ulimit -f " + std::to_string(file_limit_kib) +
                                   " && exec \"$0\" \"$@\""});
  }
  ChildProcess child(argv, commands);
  std::vector<nlohmann::json> lines;
  for (const std::string& line : child.read_all()) {
    auto parsed = parse_json(line);
    EXPECT_TRUE(parsed.ok()) << line;
    if (parsed) lines.push_back(std::move(parsed).value());
  }
  EXPECT_EQ(child.wait(), 0);
  return lines;
}

// "{command} {ok|err} {json}" per answer and "{state} {processed}/{total}" per event, in order.
std::vector<std::string> summary(const std::vector<nlohmann::json>& lines) {
  std::vector<std::string> out;
  for (const nlohmann::json& line : lines) {
    if (line.contains("event")) {
      const nlohmann::json& p = line["payload"];
      out.push_back(p["state"].get<std::string>() + " " +
                    std::to_string(p["processedFiles"].get<std::uint64_t>()) + "/" +
                    std::to_string(p["totalFiles"].get<std::uint64_t>()));
    } else {
      const bool ok = line.contains("ok");
      out.push_back(line["command"].get<std::string>() + (ok ? " ok " : " err ") +
                    to_json_text(ok ? line["ok"] : line["err"]));
    }
  }
  return out;
}

FolderPicture without_new_folders(FolderPicture picture, const FolderPicture& original) {
  std::erase_if(picture, [&](const auto& entry) {
    return entry.second == "folder" && !original.contains(entry.first);
  });
  return picture;
}

std::string product_args(const InstallFixture& f) {
  return to_json_text(nlohmann::json{{"productId", f.product}});
}

std::string install_args(const InstallFixture& f) {
  return to_json_text(
      nlohmann::json{{"productId", f.product}, {"version", "1.0"}, {"gameDir", f.game.string()}});
}

TEST(InstallRoadTest, InstallListRevertListThroughTheRunner) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk", test::simple_pack({{"text/ui.txt", "Data/Text/ui.txt"},
                                              {"fonts/fa.ttf", "Fonts/fa.ttf"}}));
  const FolderPicture original = test::picture_of(f.game);
  const auto lines = invoke(f.data, "installs_list\ninstall_start " + install_args(f) +
                                        "\ninstalls_list\ninstall_revert " + product_args(f) +
                                        "\ninstalls_list\n");
  const std::vector<std::string> got = summary(lines);
  ASSERT_EQ(got.size(), 13u) << testing::PrintToString(got);
  EXPECT_EQ(got[0], "installs_list ok []");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 7),
            (std::vector<std::string>{"verifying 0/0", "backing_up 0/2", "installing 0/2",
                                      "installing 1/2", "done 2/2", "install_start ok null"}));
  EXPECT_TRUE(got[7].starts_with(R"(installs_list ok [{"backedUp":["Data/Text/ui.txt"])"))
      << got[7];
  EXPECT_EQ(std::vector<std::string>(got.begin() + 8, got.end()),
            (std::vector<std::string>{"reverting 0/2", "reverting 1/2", "reverted 2/2",
                                      "install_revert ok null", "installs_list ok []"}));
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

TEST(InstallRoadTest, ARunnerKilledMidInstallIsUndoneByTheNextStart) {
  InstallFixture f;
  f.make_game();
  std::vector<std::pair<std::string, std::string>> files = {{"text/ui.txt", "Data/Text/ui.txt"},
                                                            {"bin/game.exe", "game.exe"}};
  for (int i = 0; i < 1500; ++i) {
    files.emplace_back("many/" + std::to_string(i), "Many/" + std::to_string(i) + ".txt");
  }
  f.write_pack("pack.mpk", test::simple_pack(files));
  const FolderPicture original = test::picture_of(f.game);
  {
    ChildProcess child({kInvoke, "--data-dir", f.data.string()},
                       "install_start " + install_args(f) + "\n");
    // Killed as soon as the job has begun to write into the game folder.
    while (auto line = child.read_line()) {
      if (line->find("\"state\":\"installing\",\"processedFiles\":3,") != std::string::npos) {
        child.kill_hard();
        break;
      }
    }
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  // Almost always the kill lands in the middle; a job quick enough to have written its record
  // first is simply finished, and then reverted below.
  const bool finished = fs::exists(f.record_path());
  EXPECT_NE(fs::exists(f.journal_path()), finished);
  EXPECT_NE(test::picture_of(f.game), original);

  EXPECT_TRUE(invoke(f.data, "").empty());  // a start with nothing else to do
  EXPECT_FALSE(fs::exists(f.journal_path()));
  EXPECT_EQ(fs::exists(f.record_path()), finished);
  if (finished) invoke(f.data, "install_revert " + product_args(f) + "\n");
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

// A disk that fills up while the pack's files are written: a clear error, the game folder rolled
// back, no record, nothing said to be done; with room again the same install goes through.
TEST(InstallRoadTest, AFullDiskRollsTheInstallBack) {
  InstallFixture f;
  f.make_game();
  f.write_pack("pack.mpk",
               std::vector<test::ZipEntry>{
                   {"install.ini", test::install_ini({{"text/ui.txt", "Data/Text/ui.txt"},
                                                      {"big.bin", "game.exe"},
                                                      {"new.txt", "new.txt"}})},
                   {"text/ui.txt", "localised ui"},
                   {"big.bin", std::string(256 * 1024, 'b')},
                   {"new.txt", "new"}});
  const FolderPicture original = test::picture_of(f.game);
  const std::vector<std::string> got =
      summary(invoke(f.data, "install_start " + install_args(f) + "\n", 64));
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.back().starts_with(R"(install_start err "io error: )")) << got.back();
  EXPECT_TRUE(got.back().find("File too large") != std::string::npos) << got.back();
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const std::string& line) { return line.starts_with("done "); }),
            0);
  EXPECT_EQ(got[got.size() - 2], "error 0/0");
  EXPECT_FALSE(fs::exists(f.record_path()));
  EXPECT_FALSE(fs::exists(f.journal_path()));
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);

  const std::vector<std::string> again = summary(invoke(
      f.data, "install_start " + install_args(f) + "\ninstall_revert " + product_args(f) + "\n"));
  EXPECT_EQ(std::count(again.begin(), again.end(), "install_start ok null"), 1)
      << testing::PrintToString(again);
  EXPECT_EQ(std::count(again.begin(), again.end(), "install_revert ok null"), 1);
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

}  // namespace
}  // namespace mavlet
