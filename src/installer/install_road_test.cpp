// The install side end to end through the headless runner `mavlet-invoke`, as the interface drives
// it: install, list, revert, list; a runner killed in the middle of an install and started again;
// and, with the local service, the whole road from sign-in to a reverted game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "commands/http_client.hpp"
#include "lib/command.hpp"
#include "lib/json.hpp"
#include "support/child_process.hpp"
#include "support/install_fixture.hpp"
#include "support/scoped_env.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::FolderPicture;
using test::InstallFixture;

const std::string kInvoke = std::string(MAVLET_BUILD_DIR) + "/mavlet-invoke";

std::vector<nlohmann::json> invoke(const fs::path& data, const std::string& commands) {
  ChildProcess child({kInvoke, "--data-dir", data.string()}, commands);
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
  for (int i = 0; i < 400; ++i) {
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
  ASSERT_TRUE(fs::exists(f.journal_path()));
  EXPECT_NE(test::picture_of(f.game), original);

  EXPECT_TRUE(invoke(f.data, "").empty());  // a start with nothing to do
  EXPECT_FALSE(fs::exists(f.journal_path()));
  EXPECT_FALSE(fs::exists(f.record_path()));
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

// The whole road through the local service: sign in, detect the demo game in a folder, download
// its packs, install, list, revert, list. It needs the local service with the demo game's
// release (manifest, tickets, pack files) and the download commands; until both are in the build
// it is skipped.
TEST(InstallRoadTest, ADownloadFromTheLocalServiceInstallsAndReverts) {
  const std::string sandbox = std::string(MAVLET_BUILD_DIR) + "/mavlet-sandbox";
  if (!fs::exists(sandbox) || find_command("download_start") == nullptr) {
    GTEST_SKIP() << "needs mavlet-sandbox and the download commands";
  }
  ChildProcess service({sandbox, "--port", "0"}, "");
  const auto first = service.read_line();
  ASSERT_TRUE(first && first->starts_with("listening on ")) << first.value_or("");
  const std::string origin = first->substr(std::string("listening on ").size());
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", origin);

  InstallFixture f;
  f.product = "demo-game";
  // The local service describes the demo game's folder (the files its check files name), so that
  // detection finds its variant: GET /_sandbox/demo-games/{productId} ->
  // {"data":{"files":[{"path","content"}]}}.
  auto client = HttpClient::build(kRequestSeconds);
  ASSERT_TRUE(client.ok());
  HttpRequest request;
  request.url = origin + "/_sandbox/demo-games/demo-game";
  auto reply = client->send(request);
  ASSERT_TRUE(reply.ok());
  if (reply->status != 200) GTEST_SKIP() << "the local service has no demo game folder yet";
  auto demo = parse_json(reply->body);
  ASSERT_TRUE(demo.ok());
  for (const nlohmann::json& file : (*demo)["data"]["files"]) {
    test::write_text(f.game / file["path"].get<std::string>(), file["content"].get<std::string>());
  }
  const FolderPicture original = test::picture_of(f.game);
  const std::string login =
      R"(auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}})";
  const std::string game = to_json_text(nlohmann::json(f.game.string()));
  const auto detected = invoke(
      f.data, login + "\ndetect_install {\"productId\":\"demo-game\",\"gameDir\":" + game + "}\n");
  ASSERT_EQ(detected.size(), 2u);
  ASSERT_TRUE(detected[1].contains("ok")) << to_json_text(detected[1]);
  const nlohmann::json result = detected[1]["ok"];
  const std::string version = result["version"].get<std::string>();
  nlohmann::json download = {{"productId", "demo-game"}, {"version", version}};
  if (!result["component"].is_null()) download["component"] = result["component"];
  // At its end of input the runner waits for the download job.
  const auto downloaded =
      invoke(f.data, login + "\ndownload_start " + to_json_text(download) + "\n");
  ASSERT_FALSE(downloaded.empty());
  EXPECT_EQ(downloaded.back()["payload"]["state"], "done") << to_json_text(downloaded.back());

  const std::string install = to_json_text(nlohmann::json{
      {"productId", "demo-game"}, {"version", version}, {"gameDir", f.game.string()}});
  const auto road =
      summary(invoke(f.data, "install_start " + install + "\ninstalls_list\n" + "install_revert " +
                                 product_args(f) + "\ninstalls_list\n"));
  EXPECT_NE(std::find(road.begin(), road.end(), "install_start ok null"), road.end())
      << testing::PrintToString(road);
  EXPECT_NE(std::find(road.begin(), road.end(), "install_revert ok null"), road.end());
  EXPECT_EQ(road.back(), "installs_list ok []");
  EXPECT_EQ(without_new_folders(test::picture_of(f.game), original), original);
}

}  // namespace
}  // namespace mavlet
