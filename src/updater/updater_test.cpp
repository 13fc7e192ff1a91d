// The two commands against a TLS server of the test's own authority: the manifest rules of the
// check, and every way an install can go, each with its exact events, its answer and what is left
// in a small install folder holding a stand-in launcher.

#include "updater/updater.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <set>

#include "commands/client/endpoint.hpp"
#include "lib/command.hpp"
#include "testing/child_process.hpp"
#include "testing/command_harness.hpp"
#include "testing/scoped_env.hpp"
#include "testing/script_server.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_certificates.hpp"
#include "testing/update_bundle.hpp"
#include "testing/update_service.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::ScriptedReply;
using Kind = test::TarEntry::Kind;

constexpr const char* kManifestPath = test::kUpdateManifestPath;
// The folder of the service's key pair, for the one case that calls minisign itself because it
// needs the signature file's text before cutting it short.
const fs::path kKeyFolder = test::update_key_folder();

// Signs as the update service does, so a case can hand `offer` an explicit signature: of other
// bytes, or in the legacy form.
std::string sign(std::string_view bytes, bool legacy = false) {
  return test::UpdateService::sign(bytes, legacy);
}

// The folder's names (recursively, "sub/name"), to see that nothing is left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  // The iterator yields folders as well as files, so an empty folder left behind shows up too.
  // Only names are collected; contents have to be compared separately.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

// Whether `line` begins as `pattern` does, each "*" of the pattern standing for a decimal number.
bool begins_as(const std::string& line, const std::string& pattern) {
  // `at` walks the line and `from` the pattern. With "downloading * of 50000" against "downloading
  // 16384 of 50000", the piece "downloading " moves `at` to 12, the digits move it to 17, and the
  // last piece " of 50000" is compared there.
  std::size_t at = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t star = pattern.find('*', from);
    // Without a further star the length is npos, so the piece is the whole rest of the pattern.
    const std::string piece = pattern.substr(from, star == std::string::npos ? star : star - from);
    // A line that ends inside the piece compares unequal, so `at` moves on only after a full match
    // and never passes the line's end, where `compare` would throw.
    if (line.compare(at, piece.size(), piece) != 0) return false;
    at += piece.size();
    // The pattern is used up, and whatever the line still holds is accepted. This lets an expected
    // error text stop before a detail that varies.
    if (star == std::string::npos) return true;
    const std::size_t digits = line.find_first_not_of("0123456789", at);
    if (digits == at) return false;
    // npos means that the digits run to the end of the line.
    at = digits == std::string::npos ? line.size() : digits;
    from = star + 1;
  }
}

// The permission bits without the file type. A file that cannot be examined gives 0, which fails a
// comparison with 0755 just as a wrong mode does.
unsigned mode_of(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The update service with the updater's settings for it and services that record the events.
class UpdateWorld : public test::UpdateService {
 public:
  // These settings reach only `run_update_check` and `run_update_install`, which take them as an
  // argument. Commands called through a CommandHarness meet this service by way of the environment
  // and run with the updater's defaults.
  UpdateWorld() {
    settings.public_key = key_setting();
    // The version that the manifests are measured against: 1.3.0 is an offer, while 1.2.0 and
    // 1.1.9 are none.
    settings.current_version = "1.2.0";
    // Short, so that the stall case ends soon, and also part of its expected text, "no data for 2
    // s". The delay in that case has to stay above this value.
    settings.stall_seconds = 2;
    settings.manifest_seconds = 5;
    services.program.executable = executable();
  }

  // The events, a run of "downloading" events as one line with its last count (each run checked:
  // counts rising, one total, no message); "{n}" in an expectation stands for the bundle's size.
  std::vector<std::string> events_seen() const {
    // Events of 16384, 32768 and 50000 bytes out of 50000 become the single line "downloading
    // 50000 of 50000". How many such events arrive depends on the reads, so the expectations
    // cannot list them one by one.
    std::vector<std::string> lines;
    // The count of the event before, empty until the first one. An install that fails before any
    // data may therefore open with "error 0".
    std::optional<std::uint64_t> last;
    for (const std::string& event : recorded.seen()) {
      EXPECT_TRUE(event.starts_with("update://progress ")) << event;
      // An event is recorded as its name, a space and the JSON payload. The first space ends the
      // name, and later ones belong to the payload.
      const auto payload = nlohmann::json::parse(event.substr(event.find(' ') + 1));
      const std::string phase = payload["phase"];
      const std::uint64_t count = payload["downloadedBytes"];
      const std::string total = payload["totalBytes"].is_null()
                                    ? "null"
                                    : std::to_string(payload["totalBytes"].get<std::uint64_t>());
      // The form the expectations are written in: phase, count, "of", total or "null", then the
      // message if there is one.
      std::string line = phase + " " + std::to_string(count) + " of " + total;
      if (!payload["message"].is_null()) line += " " + payload["message"].get<std::string>();
      if (last) {
        EXPECT_GE(count, *last) << "counts never go down: " << event;
      }
      // "installing", "done" and "error" repeat the count of the event before them.
      if (last && phase != "downloading") {
        EXPECT_EQ(count, *last) << event;
      }
      // Set before the `continue` below, so that each event of a run is compared with its direct
      // predecessor and not with the start of the run.
      last = count;
      // Only neighbouring "downloading" events are merged. One that came after another phase would
      // start a line of its own and so fail the expectation.
      if (phase == "downloading" && !lines.empty() && lines.back().starts_with("downloading ")) {
        // The kept line from " of " onwards is its total, which has to be the same throughout the
        // run, "null" included.
        EXPECT_EQ(lines.back().substr(lines.back().find(" of ")), " of " + total);
        lines.back() = line;
        continue;
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Reads the size of the bundle on offer, so it must be called after the case has made its offer.
  std::vector<std::string> expected(std::vector<std::string> lines) const {
    for (auto& line : lines) {
      // Searching from the start again is sound because the digits put in never contain "{n}". A
      // line may hold it twice, as "installing {n} of {n}" does.
      for (std::size_t at = line.find("{n}"); at != std::string::npos; at = line.find("{n}")) {
        line.replace(at, 3, std::to_string(bundle.size()));
      }
    }
    return lines;
  }

  // Runs the install on the calling thread and folds the outcome into one string, "ok" or the
  // error's display text. The events have to be fetched separately with `events_seen`.
  std::string install(bool restart = false) {
    const auto outcome = run_update_install(services, restart, settings);
    return outcome ? "ok" : outcome.error().display();
  }

  UpdaterSettings settings;
  test::RecordingEvents recorded;
  MemorySecretStore store;
  ThreadTaskRunner tasks;
  // Built from the three members above it. Members are initialised in the order of their
  // declaration, so these have to stay declared before it.
  Services services{store, recorded, tasks, {}, nullptr, nullptr, {}, {}};
};

// ---- update_check ----------------------------------------------------------------------------

struct CheckCase {
  std::string name;
  // A function and not a finished reply, because the bundle's address is known only once the
  // server of the test is running.
  std::function<ScriptedReply(const std::string& bundle_url)> reply;
  std::string answer;  // the result's JSON, or the error's display text
};

ScriptedReply json_reply(nlohmann::json manifest) {
  return ScriptedReply::text(200, manifest.dump());
}

// The smallest manifest that yields an offer. The signature here belongs to no bundle, and the
// check still reports the update: a signature counts only once a bundle has been downloaded.
nlohmann::json manifest_for(std::string version, const std::string& url) {
  return {{"version", std::move(version)},
          {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", "c2ln"}}}}}};
}

// Compared as text, so the order of the keys and the explicit nulls count as well. Lower and equal
// versions give this same answer, without the manifest's version or notes.
std::string unavailable() {
  return R"({"available":false,"currentVersion":"1.2.0","version":null,"notes":null,"pubDate":null,"installBlocked":null})";
}

// The prefix for a fault in the exchange with the endpoint. An install answers with it too when
// the check it makes first goes wrong.
std::string check_failed(const std::string& why) {
  return "upstream error: update check failed: " + why;
}

// The prefix for faults after the check has found an offer. The same text is both the answer and
// the message of the "error" event.
std::string failed(const std::string& why) {
  return "upstream error: update install failed: " + why;
}

TEST(UpdateCheckTest, ManifestRules) {
  // Both arguments are captured by value, since the returned function runs long after this call
  // has ended.
  const auto with = [](std::string version, nlohmann::json more) {
    return [version, more](const std::string& url) {
      nlohmann::json manifest = manifest_for(version, url);
      // A key in `more` is added to the basic manifest or replaces its value there; `{}` changes
      // nothing.
      for (const auto& [key, value] : more.items()) manifest[key] = value;
      return json_reply(manifest);
    };
  };
  // `version` is what the manifest says and `shown` what the answer reports. They differ where a
  // leading "v" is dropped: "v1.3.0" is shown as "1.3.0".
  const auto newer = [](std::string version, std::string shown) {
    return CheckCase{
        "newer " + version,
        [version](const std::string& url) { return json_reply(manifest_for(version, url)); },
        R"({"available":true,"currentVersion":"1.2.0","version":")" + shown +
            R"(","notes":null,"pubDate":null,"installBlocked":null})"};
  };
  // The answers are compared whole, so a change to the wording of a fault has to be made here too.
  std::vector<CheckCase> cases = {
      {"204", [](const std::string&) { return ScriptedReply::text(204, "{\"ignored\":1}"); },
       unavailable()},
      {"notes and date",
       with("1.3.0", {{"notes", "## تازه‌ها"}, {"pub_date", "2025-03-09T08:05:00Z"}}),
       R"({"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":"## تازه‌ها",)"
       R"("pubDate":"2025-03-09 8:05:00.0 +00:00:00","installBlocked":null})"},
      {"date in its offset", with("1.3.0", {{"pub_date", "2025-03-09T18:05:00.250+03:30"}}),
       R"({"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":null,)"
       R"("pubDate":"2025-03-09 18:05:00.25 +03:30:00","installBlocked":null})"},
      {"null notes and date", with("1.3.0", {{"notes", nullptr}, {"pub_date", nullptr}}),
       R"({"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":null,"pubDate":null,"installBlocked":null})"},
      {"same version keeps nothing",
       with("1.2.0", {{"notes", "x"}, {"pub_date", "2025-03-09T08:05:00Z"}}), unavailable()},
      {"lower", with("1.1.9", {}), unavailable()},
      {"rc of the same is lower", with("1.2.0-rc.1", {}), unavailable()},
      {"V is no version", with("V1.3.0", {}),
       check_failed("`version` \"V1.3.0\" is not a semantic version: the major version is not "
                    "a number")},
      {"words for a date", with("1.3.0", {{"pub_date", "9 March 2025"}}),
       check_failed("`pub_date` \"9 March 2025\" is not an RFC 3339 date-time")},
      {"only another platform",
       [](const std::string& url) {
         // Version 1.0.0 is lower than the running 1.2.0, and the answer is still the missing
         // platform and not "no update": a manifest without a bundle for this machine is a fault
         // whatever its version.
         return json_reply(
             {{"version", "1.0.0"},
              {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", "s"}}}}}});
       },
       check_failed("the manifest offers no bundle for the platform `linux-x86_64-tarball`, "
                    "`linux-x86_64`")},
      {"empty platforms",
       [](const std::string&) {
         // An empty object counts as a list of platforms without this one. It gives the platform
         // fault and not the "no `url`" fault of a manifest that lacks `platforms`.
         return json_reply({{"version", "1.3.0"}, {"platforms", nlohmann::json::object()}});
       },
       check_failed("the manifest offers no bundle for the platform `linux-x86_64-tarball`, "
                    "`linux-x86_64`")},
      {"platforms null, bundle at the top",
       [](const std::string& url) {
         // A null `platforms` is treated like an absent one, so the bundle is taken from the
         // top-level `url` and `signature`.
         return json_reply(
             {{"version", "1.3.0"}, {"platforms", nullptr}, {"url", url}, {"signature", "s"}});
       },
       R"({"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":null,"pubDate":null,"installBlocked":null})"},
      {"no platforms and no url",
       [](const std::string&) {
         return json_reply({{"version", "1.3.0"}, {"signature", "s"}});
       },
       check_failed("the manifest has no `url`")},
      {"entry without signature",
       [](const std::string& url) {
         // The platform is listed but incomplete, and the fault names the entry and the field it
         // lacks.
         return json_reply(
             {{"version", "1.3.0"}, {"platforms", {{"linux-x86_64", {{"url", url}}}}}});
       },
       check_failed("platform `linux-x86_64` has no `signature`")},
      {"entry url not absolute",
       [](const std::string&) {
         return json_reply(
             {{"version", "1.3.0"},
              {"platforms", {{"linux-x86_64", {{"url", "/b"}, {"signature", "s"}}}}}});
       },
       check_failed("`url` of platform `linux-x86_64` is not an absolute URL")},
      {"both version and name",
       [](const std::string& url) {
         nlohmann::json manifest = manifest_for("1.3.0", url);
         // The same value in both fields is still refused, so neither field is ever preferred over
         // the other.
         manifest["name"] = "1.3.0";
         return json_reply(manifest);
       },
       check_failed("the manifest has both `version` and `name`")},
      {"name in place of version",
       [](const std::string& url) {
         nlohmann::json manifest = manifest_for("1.3.0", url);
         // The basic manifest has a `version`, which must go first, or this would be the case of
         // both fields above.
         manifest.erase("version");
         manifest["name"] = "v1.4.0";
         return json_reply(manifest);
       },
       R"({"available":true,"currentVersion":"1.2.0","version":"1.4.0","notes":null,"pubDate":null,"installBlocked":null})"},
      {"no version",
       [](const std::string&) {
         return json_reply({{"notes", "x"}});
       },
       check_failed("the manifest has no `version`")},
      {"notes of the wrong type", with("1.3.0", {{"notes", 5}}),
       check_failed("`notes` of the manifest is a number, not a text")},
      {"404",
       [](const std::string&) { return ScriptedReply::text(404, "{\"version\":\"9.0.0\"}"); },
       check_failed("Could not fetch a valid release JSON from the remote")},
      {"500", [](const std::string&) { return ScriptedReply::text(500, ""); },
       check_failed("Could not fetch a valid release JSON from the remote")},
      {"not JSON", [](const std::string&) { return ScriptedReply::text(200, "<html>"); },
       check_failed("the manifest is not JSON: syntax error while parsing value - invalid literal "
                    "at line 1 column 1")},
      {"not an object", [](const std::string&) { return ScriptedReply::text(200, "[]"); },
       check_failed("the manifest is a list, not an object")},
      {"empty body", [](const std::string&) { return ScriptedReply::text(200, ""); },
       check_failed("the manifest is not JSON: syntax error while parsing value - unexpected end "
                    "of input; expected '[', '{', or a literal at line 1 column 1")},
      {"over the cap",
       [](const std::string& url) {
         nlohmann::json manifest = manifest_for("1.3.0", url);
         // The notes alone exceed the 1024 bytes that the test sets below as the limit.
         manifest["notes"] = std::string(2000, 'x');
         return json_reply(manifest);
       },
       check_failed("the manifest is larger than 1024 bytes")},
  };
  cases.push_back(newer("v1.3.0", "1.3.0"));
  // More than one leading "v" is dropped. A capital "V" is not, as a case above shows.
  cases.push_back(newer("vv1.3.0", "1.3.0"));
  // Build metadata counts in this comparison, although semantic versioning leaves it out of
  // precedence: 1.2.0+7 is an update for 1.2.0.
  cases.push_back(newer("1.2.0+7", "1.2.0+7"));
  // A pre-release of a higher version is newer than the running release, whereas 1.2.0-rc.1 comes
  // before 1.2.0 and is no update.
  cases.push_back(newer("1.3.0-beta.1", "1.3.0-beta.1"));

  UpdateWorld world;
  // Small enough for the case with 2000 characters of notes to pass it, and large enough for the
  // other manifests, which all share this one world.
  world.settings.max_manifest_bytes = 1024;
  for (const auto& c : cases) {
    // The only thing that changes between cases, so their order does not matter.
    world.manifest_reply = c.reply(world.server.url("/bundle"));
    const auto result = run_update_check(world.executable(), world.settings);
    const std::string answer = result ? write_record_json(*result) : result.error().display();
    EXPECT_EQ(answer, c.answer) << c.name;
  }
  EXPECT_TRUE(world.recorded.seen().empty()) << "a check sends no event";
}

// Two checks reach one server: the first through the dispatcher with the updater's defaults, the
// second with a version whose "+" has to be escaped in the path.
TEST(UpdateCheckTest, TheRequestIsTheUpdatersOwn) {
  UpdateWorld world;
  test::CommandHarness harness;
  // The harness has services of its own, so it has to be told about the launcher separately.
  harness.services.program.executable = world.executable();
  // With a token in the store, the missing Authorization header below shows that the updater
  // leaves it out, and not merely that there was none to send.
  harness.store.put_raw("access_token", "secret-token");
  EXPECT_EQ(harness.call("update_check"), "ok " + unavailable());
  // The version is a segment of the request's path, where "+" becomes "%2B". The server has no
  // reply for that path, so the check fails, but the request is recorded.
  world.settings.current_version = "1.2.0+7";
  EXPECT_FALSE(run_update_check(world.executable(), world.settings).ok())
      << "the endpoint knows no 1.2.0+7";
  const auto requests = world.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, kManifestPath);
  EXPECT_EQ(requests[1].target, "/api/v1/launcher/update/linux/x86_64/1.2.0%2B7");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "MavletLauncher-Updater/" MAVLET_VERSION);
  EXPECT_EQ(requests[0].count_headers("Authorization"), 0u) << "no bearer token";
  EXPECT_TRUE(requests[0].body.empty());
}

// An unusable address is refused before anything is sent, which the request count confirms. The
// texts tell an address that does not parse ("invalid update endpoint") from one that parses but
// is not https ("rejected").
TEST(UpdateCheckTest, EndpointFaults) {
  UpdateWorld world;
  const std::pair<std::string, std::string> cases[] = {
      {world.server.origin() + "/", "ok " + unavailable()},  // trailing slashes go
      {"http://127.0.0.1:1",
       "err \"upstream error: updater endpoint rejected: the endpoint must use https, not http\""},
      {"https://exa mple.ir",
       "err \"upstream error: invalid update endpoint: domain-invalid-code-point\""},
      {"https://127.0.0.1:99999",
       "err \"upstream error: invalid update endpoint: port-out-of-range\""},
  };
  test::CommandHarness harness;
  harness.services.program.executable = world.executable();
  for (const auto& [base, answer] : cases) {
    // The variable is changed after the harness was made and still takes effect, because each
    // command builds its updater anew.
    world.env.set(kCoreUrlVariable, base);
    EXPECT_EQ(harness.call("update_check"), answer) << base;
  }
  // Only the first address leads to this server; the other three end before a connection.
  EXPECT_EQ(world.server.request_count(), 1u);

  // A server this machine does not trust.
  world.env.set(kCoreUrlVariable, world.server.origin());
  // Without this variable the client no longer finds the test's own authority, and the TLS
  // handshake fails. No HTTP request is sent, so the count below stays at 1.
  world.env.clear("SSL_CERT_FILE");
  const std::string refused = harness.call("update_check");
  EXPECT_TRUE(refused.starts_with("err \"upstream error: update check failed: ")) << refused;
  // Still the single request from the first address.
  EXPECT_EQ(world.server.request_count(), 1u);
}

// The check says whether an install could put the update in place, as the install itself decides,
// with or without an update on offer.
TEST(UpdateCheckTest, SaysWhetherThisLauncherCanInstallAnUpdate) {
  UpdateWorld world;
  // Gives the reason, or "null" for none, followed by " offered" when there is an update. The kind
  // stays in `world.settings` after the call, so the last call decides what a later install sees.
  const auto blocked_in = [&](const std::string& kind, const fs::path& executable) {
    world.settings.install_kind = kind;
    const auto result = run_update_check(executable, world.settings);
    if (!result) return result.error().display();
    return result->installBlocked.value_or("null") + (result->available ? " offered" : "");
  };
  world.offer(world.new_launcher);
  EXPECT_EQ(blocked_in("tarball", world.executable()), "null offered");
  EXPECT_EQ(blocked_in("deb", world.executable()), "package-manager offered");
  // No launcher path at all is reported as a folder that cannot be written.
  EXPECT_EQ(blocked_in("tarball", fs::path()), "not-writable offered");
  world.manifest_reply = ScriptedReply::text(204, "");
  // The reason is given although the 204 offers nothing, since it depends on the launcher and not
  // on the manifest.
  EXPECT_EQ(blocked_in("deb", world.executable()), "package-manager");

  // Root may write anywhere, so only another user sees the launcher's folder locked.
  if (::geteuid() == 0) return;
  // The reply was changed to a 204 above, so the offer has to be made again.
  world.offer(world.new_launcher);
  const fs::path folder = world.executable().parent_path();
  // Replacing a file means creating and renaming entries in its folder, so it is the folder's
  // write permission that matters and not the launcher's.
  fs::permissions(folder, fs::perms(0555));
  // This also leaves the kind at "tarball" for the install below. With "deb" that install would be
  // refused for the package manager and never get as far as the folder.
  EXPECT_EQ(blocked_in("tarball", world.executable()), "not-writable offered");
  const std::size_t asked = world.server.request_count();
  EXPECT_EQ(world.install(),
            failed("cannot write beside " + world.executable().string() + ": Permission denied"));
  // Restored so that the files in the folder can be deleted again when the test is over.
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(world.server.request_count(), asked + 1) << "the check only, no download";
}

TEST(UpdateCheckTest, AStalledEndpointEndsTheCheck) {
  UpdateWorld world;
  world.settings.manifest_seconds = 1;
  world.manifest_reply = ScriptedReply::text(204, "");
  // The reply comes after 4 s, well past the limit of 1 s, so the check has to end by its own
  // timeout. Only the start of the text is compared, as libcurl adds details after it.
  world.manifest_reply.delay = std::chrono::seconds(4);
  const auto result = run_update_check(world.executable(), world.settings);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().display().starts_with(
      "upstream error: update check failed: Timeout was reached"))
      << result.error().display();
}

// ---- update_install --------------------------------------------------------------------------

enum class After { Old, New, NewFolder };

// One install in a world of its own. `New` means that only the launcher file changed, `NewFolder`
// that the whole release folder was exchanged, and `Old` that nothing changed.
struct InstallCase {
  const char* name;
  std::function<void(UpdateWorld&)> arrange;
  std::vector<std::string> events;
  // Either "ok" or empty. For a failure the text is not repeated here: the loop requires the
  // answer to equal the message of the last event.
  std::string answer;
  After after = After::Old;
};

// The tarball of a release around the new launcher, with the entries `more` after it.
std::string hostile_tarball(std::vector<test::TarEntry> more, std::string_view launcher) {
  std::vector<test::TarEntry> entries = {
      {"mavlet-launcher-1.3.0/", Kind::Folder},
      {"mavlet-launcher-1.3.0/mavlet-launcher", Kind::File, std::string(launcher), "", 0755}};
  entries.insert(entries.end(), more.begin(), more.end());
  return test::gzip_tarball(entries);
}

// Each case arranges a world, installs once and is then checked for its events, its answer and the
// files left in the install folder.
TEST(UpdateInstallTest, EveryWayAnInstallGoes) {
  // `total` is for the "downloading" line only. Without a usable Content-Length it is "null"
  // there, while "installing" and "done" give the full size, which is known by then.
  const auto success = [](std::string total = "{n}") {
    return std::vector<std::string>{"downloading {n} of " + total, "installing {n} of {n}",
                                    "done {n} of {n}"};
  };
  // For faults found after the whole bundle has arrived. The "error" event keeps the count but
  // drops the total, even where it was known before.
  const auto refused_after_download = [](std::string why) {
    return std::vector<std::string>{"downloading {n} of {n}", "installing {n} of {n}",
                                    "error {n} of null " + failed(why)};
  };
  // The tarball is built and signed inside the arrangement, because it needs the launcher of that
  // case's world. With a valid signature, only the check of its contents can refuse it.
  const auto hostile = [](std::vector<test::TarEntry> more) {
    return [more](UpdateWorld& w) { w.offer(hostile_tarball(more, w.new_launcher)); };
  };
  const std::string elf_mismatch = "the signature does not match the bundle";
  const std::vector<InstallCase> cases = {
      {"bare executable", [](UpdateWorld& w) { w.offer(w.new_launcher); }, success(), "ok",
       After::New},
      {"legacy signature",
       [](UpdateWorld& w) { w.offer(w.new_launcher, sign(w.new_launcher, /*legacy=*/true)); },
       success(), "ok", After::New},
      {"tarball outside a release folder",
       [](UpdateWorld& w) {
         // The installed launcher does not stand in a release folder here, so the launcher alone
         // is taken out of the tarball and the rest of it is not installed.
         w.offer(test::release_tarball("mavlet-launcher-1.3.0", w.new_launcher));
       },
       success(), "ok", After::New},
      {"tarball into a release folder",
       [](UpdateWorld& w) {
         // Turns the install folder into a release folder, which makes the install exchange the
         // whole tree and not just one file.
         w.make_release_folder();
         w.offer(test::release_tarball("mavlet-launcher-1.3.0", w.new_launcher));
       },
       success(), "ok", After::NewFolder},
      // NFS and FUSE file systems cannot trade two folders: the new launcher comes alone.
      {"tarball into a release folder that cannot be swapped",
       [](UpdateWorld& w) {
         w.make_release_folder();
         w.settings.swap = [](const char*, const char*) {
           // The hook answers as a system call does, with -1 and errno. EINVAL says that the file
           // system cannot exchange folders, and the install falls back to replacing the launcher
           // alone, hence `After::New`.
           errno = EINVAL;
           return -1;
         };
         w.offer(test::release_tarball("mavlet-launcher-1.3.0", w.new_launcher));
       },
       success(), "ok", After::New},
      {"tarball into a release folder the swap fails for",
       [](UpdateWorld& w) {
         w.make_release_folder();
         w.settings.swap = [](const char*, const char*) {
           // Any errno is not enough for that fallback: EACCES is a real failure, so the install
           // stops and the old folder stays.
           errno = EACCES;
           return -1;
         };
         w.offer(test::release_tarball("mavlet-launcher-1.3.0", w.new_launcher));
       },
       refused_after_download("cannot swap in the new release folder: Permission denied"), "",
       After::Old},
      {"without Content-Length",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         w.bundle_reply.content_length = false;
         // With neither a length nor chunks, the end of the connection is what marks the end of
         // the body.
         w.bundle_reply.close = true;
       },
       success("null"), "ok", After::New},
      // libcurl takes the leading digits for the length and ends the body there; the events
      // carry no total all the same, and the short bundle fails its signature.
      {"Content-Length not a number",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         w.bundle_reply.headers.push_back("Content-Length: 12abc");
         w.bundle_reply.close = true;
       },
       {"downloading 12 of null", "installing 12 of 12",
        "error 12 of null " + failed("the signature does not match the bundle")},
       "",
       After::Old},
      {"Content-Length past 64 bits",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The number exceeds what 64 bits can hold (about 1.8e19), so it is treated as no length:
         // the total is "null", and the download still completes.
         w.bundle_reply.headers.push_back("Content-Length: 99999999999999999999999");
         w.bundle_reply.close = true;
       },
       success("null"), "ok", After::New},
      {"chunked",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         w.bundle_reply.chunked = true;
       },
       success("null"), "ok", After::New},
      {"cut mid-body",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // Content-Length promises the full size but the connection ends earlier, so the total is
         // known and the transfer counts as partial.
         w.bundle_reply.cut_after = 40000;
       },
       {"downloading * of {n}", "error * of null " + failed("Transferred a partial file")},
       "",
       After::Old},
      {"404",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // Set after `offer` so that the manifest still offers the update and only the download
         // fails. The 404's body is not counted as downloaded, hence "error 0".
         w.bundle_reply = ScriptedReply::text(404, "gone");
       },
       {"error 0 of null " + failed("Download request failed with status: 404 Not Found")},
       "",
       After::Old},
      {"signature of another file",
       [](UpdateWorld& w) { w.offer(w.new_launcher, sign(w.old_launcher)); },
       refused_after_download(elf_mismatch), "", After::Old},
      {"signature of another key",
       [](UpdateWorld& w) {
         // The key goes into a folder beside "root", so it does not disturb the comparison of
         // names there. The signature itself is valid, but the configured key did not make it.
         test::minisign_new_key(w.dir / "other");
         w.offer(w.new_launcher, test::base64_text(test::minisign_sign(w.dir / "other/minisign.key",
                                                                       w.new_launcher, "t")));
       },
       refused_after_download("the signature was made with another key"), "", After::Old},
      {"truncated signature",
       [](UpdateWorld& w) {
         const std::string file =
             test::minisign_sign(kKeyFolder / "minisign.key", w.new_launcher, "t");
         // A minisign file ends with its global signature, so cutting 30 characters off the end
         // damages that line and leaves the ones before it whole.
         w.offer(w.new_launcher, test::base64_text(file.substr(0, file.size() - 30)));
       },
       refused_after_download("the bundle's signature is unusable: the global signature is not "
                              "minisign's"),
       "", After::Old},
      {"signature not Base64", [](UpdateWorld& w) { w.offer(w.new_launcher, "not*base64"); },
       refused_after_download("the bundle's signature is unusable: the signature is not Base64"),
       "", After::Old},
      {"no key configured",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The key is looked at only once the bundle is there, so a missing key still shows a full
         // download in the events.
         w.settings.public_key.clear();
       },
       refused_after_download("no update key is configured"), "", After::Old},
      {"placeholder key",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         w.settings.public_key =
             "Hq3TmXv9Lp2ZcWb8Nf4YsKd7Ru1GjEo6Ai5Vx0Bn3Mh8Qt2Ly7Cw4Pz9Ue1Ik6Os5Dg0Fr3Jb8Xa2Tn7Hv4Kq"
             "9"
             "Mc1Wp6Ys3Ld8Zf5Bu0Ge7Ri2No9Ej4Vk1Ax6Qm3Tb8Hw5Cy0Pd7Ul2Is9Fo4Kn1Mg6";
       },
       refused_after_download("the configured update key is unusable: not a minisign public key "
                              "file"),
       "", After::Old},
      {"garbage, signed", [](UpdateWorld& w) { w.offer(std::string(5000, '\x42')); },
       refused_after_download("unrecognised update bundle"), "", After::Old},
      {"executable of another machine",
       [](UpdateWorld& w) {
         std::string arm = w.new_launcher;
         // Offset 18 of an ELF header is the low byte of the machine field on a little-endian
         // file. The change comes before `offer` signs the bytes, so the signature holds and the
         // machine check is what refuses them.
         arm[18] = 40;
         w.offer(arm);
       },
       refused_after_download("the new launcher is not built for x86_64"), "", After::Old},
      {"tarball with ..", hostile({{"mavlet-launcher-1.3.0/../escape", Kind::File, "x"}}),
       refused_after_download("the tarball holds a path that leaves its folder: "
                              "mavlet-launcher-1.3.0/../escape"),
       "", After::Old},
      {"tarball with an absolute path", hostile({{"/tmp/escape", Kind::File, "x"}}),
       refused_after_download("the tarball holds an absolute path: /tmp/escape"), "", After::Old},
      {"tarball with a link", hostile({{"mavlet-launcher-1.3.0/icons", Kind::Symlink, "", "/etc"}}),
       refused_after_download("the tarball holds a link or special file: "
                              "mavlet-launcher-1.3.0/icons"),
       "", After::Old},
      {"tarball with a device", hostile({{"mavlet-launcher-1.3.0/null", Kind::CharDevice}}),
       refused_after_download("the tarball holds a link or special file: "
                              "mavlet-launcher-1.3.0/null"),
       "", After::Old},
      {"tarball with a huge entry",
       hostile({{"mavlet-launcher-1.3.0/huge", Kind::File, std::string(3 << 20, 'h')}}),
       refused_after_download("the tarball unpacks to more than 2097152 bytes"), "", After::Old},
      {"tarball without a launcher",
       [](UpdateWorld& w) {
         // A readable, signed tarball is not enough: the launcher has to be in the release's
         // folder.
         w.offer(test::gzip_tarball({{"mavlet-launcher-1.3.0/readme", Kind::File, "x"}}));
       },
       refused_after_download("the tarball holds no mavlet-launcher in its folder"), "",
       After::Old},
      {"release folder, tarball with a link",
       [](UpdateWorld& w) {
         // The release folder matters here: a refusal while the tarball is being unpacked must
         // leave the whole tree as it was, with no half-made folder beside it.
         w.make_release_folder();
         w.offer(hostile_tarball({{"mavlet-launcher-1.3.0/l", Kind::Hardlink, "", "x"}},
                                 w.new_launcher));
       },
       refused_after_download("the tarball holds a link or special file: mavlet-launcher-1.3.0/l"),
       "", After::Old},
      {"Content-Length over the cap",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The announced length is already above the limit, so the install fails before it reports
         // any data, with a count of 0.
         w.settings.max_bundle_bytes = 1000;
       },
       {"error 0 of null " + failed("the bundle is larger than 1000 bytes")},
       "",
       After::Old},
      {"over the cap without Content-Length",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         w.settings.max_bundle_bytes = 40000;
         // Without an announced length the limit can only be met while counting what arrives, so
         // "downloading" events come before the error.
         w.bundle_reply.chunked = true;
       },
       {"downloading * of null",
        "error * of null " + failed("the bundle is larger than 40000 bytes")},
       "",
       After::Old},
      {"stall",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The pause between parts is longer than the 2 s that the world allows without data.
         w.bundle_reply.part_delay = std::chrono::seconds(5);
       },
       {"downloading * of {n}", "error * of null " + failed("no data for 2 s")},
       "",
       After::Old},
      {"bundle over plain http",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // Replaces the manifest made by `offer`, so the two calls have to stay in this order. The
         // address is refused before any connection, and its full text is part of the message.
         w.offer_manifest(manifest_for("1.3.0", "http://127.0.0.1:1/bundle"));
       },
       {"error 0 of null " + failed("the bundle address is not https: http://127.0.0.1:1/bundle")},
       "",
       After::Old},
      {"redirected to plain http",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The first address is https and only the redirect leaves it, so the refusal comes from
         // the client's own limit on protocols and bears libcurl's wording.
         w.bundle_reply = ScriptedReply::redirect(302, "http://127.0.0.1:1/bundle");
       },
       {"error 0 of null " + failed("Unsupported protocol")},
       "",
       After::Old},
      {"installed from a package",
       [](UpdateWorld& w) {
         w.offer(w.new_launcher);
         // The offer is found first and the install is refused after that, so this answer comes
         // with an "error" event.
         w.settings.install_kind = "deb";
       },
       {"error 0 of null " + failed("this launcher was installed from a package; update it with "
                                    "the system's package manager")},
       "",
       After::Old},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    // This is 2097152 bytes, the number in the expected text. The case with the huge entry unpacks
    // to at least 3145728, although its run of equal letters compresses to far less.
    world.settings.max_unpacked_bytes = 2 << 20;
    c.arrange(world);
    // Taken after the arrangement, which may have added a release folder, and before the install,
    // so that a difference can only come from the install.
    const auto before = names_in(world.dir / "root");
    const std::string answer = world.install();
    const auto events = world.events_seen();
    // Filled in only now, because the size of the bundle is known once the case has made its
    // offer.
    const auto wanted = world.expected(c.events);
    if (c.answer == "ok") {
      EXPECT_EQ(answer, "ok");
    } else {
      // The answer is the message of the last event, the "error".
      ASSERT_FALSE(events.empty());
      // Ties the two together: the user's error text and the last event's message have to be the
      // same string, with no total before it.
      EXPECT_TRUE(events.back().ends_with(" of null " + answer)) << answer;
      EXPECT_TRUE(answer.starts_with("upstream error: update install failed: ")) << answer;
    }
    // A few failure texts end in a detail of the system (a key id, libcurl's wording), and where
    // a transfer breaks off depends on how the client's reads fall: compared up to the
    // expectation's end, "*" for such a count.
    ASSERT_EQ(events.size(), wanted.size()) << testing::PrintToString(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_TRUE(begins_as(events[i], wanted[i])) << events[i] << "\n  expected: " << wanted[i];
    }

    const fs::path launcher = world.executable();
    // Checked for every outcome: the new launcher must be executable like the old one, however it
    // got there.
    EXPECT_EQ(mode_of(launcher), 0755u);
    switch (c.after) {
      case After::Old:
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print two whole executables on a
        // failure.
        EXPECT_TRUE(test::read_file(launcher) == world.old_launcher)
            << "the old install is untouched";
        EXPECT_EQ(names_in(world.dir / "root"), before) << "and nothing is left beside it";
        break;
      case After::New:
        EXPECT_TRUE(test::read_file(launcher) == world.new_launcher)
            << "the new launcher is in place";
        // The same names as before, even in a release folder whose exchange was not possible: only
        // the launcher's contents have changed, and no temporary file remains.
        EXPECT_EQ(names_in(world.dir / "root"), before) << "nothing else changed";
        break;
      case After::NewFolder:
        EXPECT_TRUE(test::read_file(launcher) == world.new_launcher)
            << "the new launcher is in place";
        EXPECT_EQ(
            names_in(world.dir / "root"),
            (std::set<std::string>{"app", "app/mavlet-launcher", "app/ir.mavlet.launcher.desktop",
                                   "app/icons", "app/icons/128x128.png"}))
            << "the release folder is the new one, and the old tree is gone";
        break;
    }
  }
}

// The outcomes that end before there is anything to download: they are answers only, without an
// "error" event. Once an offer has been found, failures send one.
TEST(UpdateInstallTest, AnswersWithoutEventsBeforeTheDownload) {
  UpdateWorld world;
  // The cases share one world and run in order. The last one points the variable away from this
  // server, so a case added after it would have to set it back.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { world.manifest_reply = ScriptedReply::text(204, ""); },
       "upstream error: no update available"},
      {[&] { world.offer_manifest(manifest_for("1.2.0", world.server.url("/bundle"))); },
       "upstream error: no update available"},
      {[&] { world.manifest_reply = ScriptedReply::text(404, ""); },
       check_failed("Could not fetch a valid release JSON from the remote")},
      {[&] { world.env.set(kCoreUrlVariable, "http://127.0.0.1:1"); },
       "upstream error: updater endpoint rejected: the endpoint must use https, not http"},
  };
  for (const auto& [arrange, answer] : cases) {
    arrange();
    EXPECT_EQ(world.install(), answer);
  }
  EXPECT_TRUE(world.recorded.seen().empty());
  EXPECT_EQ(test::read_file(world.executable()), world.old_launcher);

  test::CommandHarness harness;
  EXPECT_EQ(harness.call("update_install", "{}"),
            "err \"invalid args `restart` for command `update_install`: command update_install "
            "missing required key restart\"");
  EXPECT_EQ(harness.call("update_install", R"({"restart":"yes"})"),
            "err \"invalid args `restart` for command `update_install`: invalid type: string "
            "\\\"yes\\\", expected a boolean\"");
  // The three manifest requests of the cases above. The http address and the two argument errors
  // added none.
  EXPECT_EQ(world.server.request_count(), 3u) << "an argument error sends nothing";
}

// Uses the updater's own settings and not those of the world, so it succeeds only if the built-in
// key matches the key that signs the service's bundles.
TEST(UpdateInstallTest, ThroughTheDispatcherWithThePinnedKey) {
  UpdateWorld world;
  world.offer(world.new_launcher);
  test::CommandHarness harness;
  harness.services.program.executable = world.executable();
  EXPECT_EQ(harness.call("update_install", R"({"restart":false})"), "ok null");
  EXPECT_EQ(test::read_file(world.executable()), world.new_launcher);
  const auto seen = harness.events.seen();
  // At least one "downloading" event, then "installing" and "done". ASSERT guards the `front` and
  // `back` calls below, which need a non-empty list.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.back(), "update://progress {\"phase\":\"done\",\"downloadedBytes\":" +
                             std::to_string(world.bundle.size()) + ",\"totalBytes\":" +
                             std::to_string(world.bundle.size()) + ",\"message\":null}");
  // The 68 characters end within the key of the total, since the total itself depends on the size
  // of the bundle. The first event is due at 16384 bytes.
  EXPECT_EQ(seen.front().substr(0, 68),
            "update://progress {\"phase\":\"downloading\",\"downloadedBytes\":16384,\"to");
}

TEST(UpdateInstallTest, RestartComesAfterDoneAndAFailedOneIsTheAnswer) {
  UpdateWorld world;
  world.offer(world.new_launcher);
  std::vector<std::string> restarts;
  // Runs in place of the real restart, at the moment the install would call it. Returning at all
  // means that the restart failed, and the string is the reason.
  world.services.program.restart = [&] {
    // What the launcher's restart would start can be started (nothing holds it open for
    // writing), and it is the new launcher.
    test::ChildProcess started({world.executable().string()}, "");
    // If the child prints nothing, "nothing" is recorded, and the comparison below fails with a
    // readable value.
    restarts.push_back(started.read_line().value_or("nothing"));
    // The last event at this moment, cut to its phase: "done" has to be sent before the restart,
    // because a restart that works never returns to send it.
    restarts.push_back(world.events_seen().back().substr(0, 4));
    return std::string("No such file or directory (os error 2)");
  };
  EXPECT_EQ(world.install(/*restart=*/true),
            "upstream error: restart failed: No such file or directory (os error 2)");
  // Exactly one pair of entries also shows that the restart was tried only once.
  EXPECT_EQ(restarts, (std::vector<std::string>{"mavlet-launcher 1.3.0", "done"}));

  UpdateWorld again;
  again.offer(again.new_launcher);
  // An empty function is answered as a failed restart; calling it would throw.
  again.services.program.restart = {};
  EXPECT_EQ(again.install(true),
            "upstream error: restart failed: this program cannot start itself anew");
}

TEST(UpdateInstallTest, ASecondInstallWhileOneRunsIsRefused) {
  UpdateWorld world;
  world.offer(world.new_launcher);
  const std::size_t gate = world.server.add_gate();
  // Holds back the bundle, so the first install stays in the middle of its download until the gate
  // opens.
  world.bundle_reply.gate = gate;
  auto first = std::async(std::launch::async, [&] { return world.install(); });
  // The second request is the one for the bundle, so by now the first install is past its check
  // and surely running.
  ASSERT_TRUE(world.server.wait_for_requests(2));
  EXPECT_EQ(world.install(), "upstream error: update already in progress");
  world.server.open_gate(gate);
  // Waits for the first install to end. Only then is the launcher's file final and may be read.
  EXPECT_EQ(first.get(), "ok");
  EXPECT_EQ(test::read_file(world.executable()), world.new_launcher);
  EXPECT_EQ(world.server.request_count(), 2u) << "the second one asked nothing";
}

TEST(UpdateInstallTest, WithoutALauncherToReplace) {
  UpdateWorld world;
  world.offer(world.new_launcher);
  world.services.program.executable.clear();
  // With no path to replace, the install fails even though a valid update is on offer, and it
  // reports this in an event as well as in its answer.
  EXPECT_EQ(world.install(), failed("there is no launcher to replace in this program"));
  EXPECT_EQ(world.events_seen(),
            (std::vector<std::string>{"error 0 of null " +
                                      failed("there is no launcher to replace in this program")}));
}

TEST(UpdateTableTest, AllSixtySevenCommands) {
  // Counts the whole command table, so this number has to change with every command added or
  // removed.
  EXPECT_EQ(command_table().size(), 67u);
  EXPECT_NE(find_command("update_check"), nullptr);
  EXPECT_NE(find_command("update_install"), nullptr);
}

}  // namespace
}  // namespace mavlet
