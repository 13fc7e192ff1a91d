// The launcher updater: its manifests and deliveries as pure answers, its releases as minisign
// itself checks them, and the launcher's own answers and events of a whole update, through the
// headless runner over the updater's TLS, held to the interface's contract.

#include "launcher_updates.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "contract_shapes.hpp"
#include "sandbox_test_support.hpp"
#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"
#include "testing/update_bundle.hpp"
#include "updater_host.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;
using testing::body_of;
using testing::call;

const std::string kOrigin = "https://127.0.0.1:4443";
const char* const kEndpoint = "/api/v1/launcher/update/linux/x86_64/1.2.0";

// Builds the releases on the first call and returns the same object afterwards. The tests compare
// URLs, bytes and signatures against it, so the answers and the expectations must come from one
// build.
const LauncherReleases& releases() {
  static const LauncherReleases made =
      make_launcher_releases(test::standin_launcher().string(),
                             (test::update_key_folder() / "minisign.key").string())
          .value();
  return made;
}

// Calls the answering function directly, without a socket or TLS. The control goes in by reference
// because the requests it has answered add up in control.requests, which the manifest test counts.
UpdaterAnswer ask(UpdaterControl& control, const std::string& target) {
  return answer_updater_request(releases(), control, make_request("GET", target), kOrigin);
}

// Runs a program; true when it exits with 0.
bool succeeds(const std::string& command) {
  // The subshell keeps the command's own redirections inside it: `base64 -d a > b` still writes b,
  // and the outer redirection drops what is left on either stream.
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// One control serves the whole loop, so its request list grows by one for each row. Rows that
// carry no JSON object leave the pass early; the rest share the version check and then branch on
// what sets them apart.
TEST(LauncherUpdates, EveryManifestOfTheTable) {
  UpdaterControl control;
  const std::string tarball_url = kOrigin + "/releases/mavlet-launcher-1.3.0-linux-x86_64.tar.gz";
  const std::string executable_url = kOrigin + "/releases/mavlet-launcher-1.3.0-linux-x86_64";
  for (const char* name : kUpdateManifests) {
    SCOPED_TRACE(name);
    control.manifest = name;
    const UpdaterAnswer answer = ask(control, kEndpoint);
    const std::string manifest = name;
    if (manifest == "none") {
      EXPECT_EQ(answer.status, 204);
      continue;
    }
    if (manifest == "not-found" || manifest == "published") {
      // Nothing was published for these releases.
      EXPECT_EQ(answer.status, 404);
      continue;
    }
    EXPECT_EQ(answer.status, 200);
    // With exceptions turned off, a body that does not parse comes back as a discarded value,
    // which is what the not-json row looks for and what the assertion below rejects for the
    // others.
    const json body = json::parse(answer.body, nullptr, false);
    if (manifest == "not-json") {
      EXPECT_TRUE(body.is_discarded());
      continue;
    }
    ASSERT_TRUE(body.is_object()) << answer.body;
    EXPECT_EQ(body["version"], manifest == "same-version" ? "1.2.0" : "v1.3.0");
    const json& platforms = body["platforms"];
    // Indexing a const json by an absent key is undefined, so the lookup is guarded and gives null
    // for the other-platform row. The conditional makes a temporary, which the reference keeps
    // alive to the end of the pass.
    const json& ours = platforms.contains("linux-x86_64") ? platforms["linux-x86_64"] : json();
    if (manifest == "other-platform") {
      EXPECT_FALSE(platforms.contains("linux-x86_64"));
      EXPECT_TRUE(platforms.contains("windows-x86_64"));
    } else if (manifest == "executable") {
      EXPECT_EQ(ours["url"], executable_url);
      EXPECT_EQ(ours["signature"], releases().executable.signature);
    } else if (manifest == "kind-first") {
      // Both keys are present with different files, so the URL a client fetches shows which key it
      // chose.
      EXPECT_EQ(platforms["linux-x86_64-tarball"]["url"], executable_url);
      EXPECT_EQ(ours["url"], tarball_url);
    } else if (manifest == "wrong-signature") {
      // The signature is a genuine one made for other bytes, so a client has to check it against
      // the download to notice.
      EXPECT_EQ(ours["url"], tarball_url);
      EXPECT_EQ(ours["signature"], releases().executable.signature);
    } else if (manifest == "http-bundle") {
      EXPECT_EQ(ours["url"],
                "http://127.0.0.1:4443/releases/mavlet-launcher-1.3.0-linux-x86_64.tar.gz");
    } else {
      EXPECT_EQ(ours["url"], tarball_url);
      EXPECT_EQ(ours["signature"], releases().tarball.signature);
    }
  }
  EXPECT_EQ(ask(control, "/api/v1/launcher/update/windows/x86_64/1.2.0").status, 404);
  // The extra one is the windows request above: answers of 204 and 404 are recorded like the rest.
  EXPECT_EQ(control.requests.size(), std::size(kUpdateManifests) + 1);
}

// A release made into a folder is served as it was written there, its manifest and its files.
TEST(LauncherUpdates, APublishedReleaseAsWritten) {
  test::TempDir folder;
  folder.write("manifest.json", R"({"version":"1.3.0"})");
  folder.write("mavlet-launcher-1.3.0-linux-x86_64.tar.gz", "tarball bytes");
  folder.write(".hidden", "no");
  // A copy, because the shared releases must keep no published folder for the manifest test.
  LauncherReleases published = releases();
  published.published = folder.path();
  UpdaterControl control;
  control.manifest = "published";
  const auto answer = [&](const std::string& target) {
    const UpdaterAnswer got =
        answer_updater_request(published, control, make_request("GET", target), kOrigin);
    return std::to_string(got.status) + " " + got.body;
  };
  EXPECT_EQ(answer(kEndpoint), R"(200 {"version":"1.3.0"})");
  EXPECT_EQ(answer("/releases/" + releases().tarball.file), "200 tarball bytes")
      << "the published release, not the one made at start under the same name";
  EXPECT_TRUE(answer("/releases/" + releases().executable.file) ==
              "200 " + releases().executable.bytes)
      << "the other releases made at start stay";
  // The file exists in the folder, yet the answer is the same as for a missing one.
  EXPECT_EQ(answer("/releases/.hidden"), "404 not found\n");
  EXPECT_EQ(answer("/releases/missing.tar.gz"), "404 not found\n");
  // The delivery mode outranks the folder: the tarball served above is now refused.
  control.delivery = "not-found";
  EXPECT_EQ(answer("/releases/" + releases().tarball.file), "404 no such release\n");
}

TEST(LauncherUpdates, EveryDelivery) {
  UpdaterControl control;
  const LauncherBundle& bundle = releases().tarball;
  const std::string target = "/releases/" + bundle.file;
  for (const char* mode : kUpdateDeliveries) {
    SCOPED_TRACE(mode);
    control.delivery = mode;
    const UpdaterAnswer answer = ask(control, target);
    const std::string delivery = mode;
    EXPECT_EQ(answer.status, delivery == "not-found" ? 404 : 200);
    if (delivery == "not-found") continue;
    EXPECT_EQ(answer.framing, delivery == "no-length" ? UpdaterAnswer::Framing::Close
                              : delivery == "chunked" ? UpdaterAnswer::Framing::Chunked
                                                      : UpdaterAnswer::Framing::Length);
    // A cut delivery still holds the full body and records where to break off, so the size check
    // holds for it too. Garbage keeps the length and changes the bytes, so a size check alone
    // would not catch it.
    EXPECT_EQ(answer.cut_after.has_value(), delivery == "cut");
    EXPECT_EQ(answer.body.size(), bundle.bytes.size());
    EXPECT_EQ(answer.body == bundle.bytes, delivery != "garbage");
  }
  EXPECT_EQ(ask(control, "/releases/other.tar.gz").status, 404);
}

TEST(LauncherUpdates, ReleasesVerifyWithMinisignAndHoldTheNewLauncher) {
  test::TempDir dir;
  const std::string public_key = (test::update_key_folder() / "minisign.pub").string();
  for (const LauncherBundle* bundle : {&releases().tarball, &releases().executable}) {
    const auto file = dir.write(bundle->file, bundle->bytes);
    // The manifest carries the signature file as Base64.
    const auto encoded = dir.write("signature.b64", bundle->signature);
    // minisign looks for the signature beside the file, under its name with .minisig added, when
    // none is named.
    ASSERT_TRUE(succeeds("base64 -d " + encoded.string() + " > " + file.string() + ".minisig"));
    EXPECT_TRUE(succeeds("minisign -V -q -p " + public_key + " -m " + file.string()))
        << bundle->file;
  }
  const auto launcher = dir / "launcher";
  dir.write("launcher", releases().executable.bytes);
  ::chmod(launcher.c_str(), 0755);
  test::ChildProcess run({launcher.string()}, "");
  EXPECT_EQ(run.read_line(), "mavlet-launcher 1.3.0");
  // Listing a named member makes tar fail when the archive lacks it. The tarball is the one the
  // loop wrote into this folder.
  EXPECT_TRUE(succeeds("tar -tzf " + (dir / releases().tarball.file).string() +
                       " mavlet-launcher-1.3.0/mavlet-launcher"));
}

TEST(LauncherUpdates, ControlRoutes) {
  auto sandbox = testing::new_sandbox();
  EXPECT_EQ(body_of(call(*sandbox, "GET", "/_sandbox/updater"))["data"]["manifest"], "tarball");
  auto changed =
      call(*sandbox, "PUT", "/_sandbox/updater", {{"manifest", "none"}, {"delivery", "cut"}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(sandbox->updater.manifest, "none");
  EXPECT_EQ(sandbox->updater.delivery, "cut");
  // Both refused requests come while the manifest is none, so a reset to the default would show in
  // the check after them.
  EXPECT_EQ(call(*sandbox, "PUT", "/_sandbox/updater", {{"manifest", "nope"}}).status, 422);
  EXPECT_EQ(call(*sandbox, "PUT", "/_sandbox/updater", {{"delivery", 5}}).status, 422);
  EXPECT_EQ(sandbox->updater.manifest, "none") << "a refused change changes nothing";
  EXPECT_EQ(call(*sandbox, "DELETE", "/_sandbox/updater").status, 200);
  EXPECT_EQ(sandbox->updater.manifest, "tarball");
  EXPECT_EQ(sandbox->updater.delivery, "length");
}

// The launcher's answers and events of one whole update, as the interface would receive them.
TEST(LauncherUpdates, TheLaunchersAnswersAndEventsKeepTheContract) {
  UpdaterControl control;
  auto host = UpdaterHost::start(std::make_shared<const LauncherReleases>(releases()), control);
  ASSERT_TRUE(host.ok()) << host.error();
  test::TempDir dir;
  const auto authority = dir.write("authority.pem", (*host)->authority_pem());
  // The launcher runs from a copy in the temporary folder, so an install that writes over it
  // leaves the source file as it was.
  std::filesystem::create_directories(dir / "app");
  const auto launcher =
      dir.write("app/mavlet-launcher", test::file_bytes(test::standin_launcher().string()));
  ::chmod(launcher.c_str(), 0755);
  ::setenv("MAVLET_CORE_URL", (*host)->origin().c_str(), 1);
  ::setenv("SSL_CERT_FILE", authority.c_str(), 1);

  control.delivery = "no-length";
  // A child gets its environment when it starts, so both variables are set before this line. The
  // runner is given one command per line, the second with its arguments as JSON.
  test::ChildProcess runner({MAVLET_INVOKE_BINARY, "--launcher", launcher.string()},
                            "update_check\nupdate_install {\"restart\":false}\n");
  std::vector<std::string> phases;
  int answers = 0;
  for (const std::string& line : runner.read_all()) {
    const json message = json::parse(line, nullptr, false);
    ASSERT_TRUE(message.is_object()) << line;
    if (message.contains("event")) {
      EXPECT_EQ(message["event"], "update://progress");
      contract::expect_shape(contract::kUpdateProgress, message["payload"], line);
      phases.push_back(message["payload"]["phase"]);
      continue;
    }
    ++answers;
    ASSERT_TRUE(message.contains("ok")) << line;
    if (message["command"] == "update_check") {
      contract::expect_shape(contract::kUpdateCheckResult, message["ok"], line);
      EXPECT_EQ(message["ok"]["available"], true);
    } else {
      EXPECT_TRUE(message["ok"].is_null()) << line;
    }
  }
  EXPECT_EQ(answers, 2);
  // Stops the test before size() - 2 can wrap around, and asks for at least one phase ahead of the
  // last two.
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases[phases.size() - 2], "installing");
  EXPECT_EQ(phases.back(), "done");
  (*host)->stop();
}

}  // namespace
}  // namespace mavlet::sandbox
