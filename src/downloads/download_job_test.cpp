/*
 * Runs the download job against a scripted local service and checks what it leaves behind. Apart
 * from the table of pack addresses, a test builds a DownloadWorld with the packs to serve, may
 * plant files or script the service's replies, and calls run(), which gives "ok" or the error's
 * text. It then compares the service's request log, the progress events and the files on disk. A
 * paused or cancelled run is also "ok", so there the last event tells the endings apart.
 */
#include "downloads/download_job.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "testing/download_world.hpp"
#include "testing/exchange_case.hpp"
#include "testing/file_size_limit.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::DownloadWorld;
using test::read_file;
using test::ScriptedReply;
using test::ServedPack;
using test::write_file;

// The sizes are what the expected events are built from: base and voice make 50000 bytes, base
// alone 30000. Changing one means changing the totals written out in the tests below.
const std::string kBase = test::pack_bytes(30000, 1);
const std::string kVoice = test::pack_bytes(20000, 2);
const std::string kText = test::pack_bytes(1000, 3);

// Waits (up to ten seconds) until the file at `path` holds `size` bytes.
bool wait_for_size(const fs::path& path, std::uintmax_t size) {
  // A steady clock keeps the limit right even if the system time is changed while the test waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::error_code error;
    // The size has to match exactly, so a file that grows past it between two looks is missed. The
    // callers therefore have the host hold back the rest after the first part. While the file does
    // not exist yet, file_size sets the error and the loop goes on.
    if (fs::file_size(path, error) == size && !error) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Log lines are compared as whole strings, so the order of the keys in a ticket request's body
// counts: "component" comes before "version", and a base pack's request has no component at all.
const std::string kManifestGet = "GET /api/v1/downloads/p/manifest";
const std::string kBaseTicket = R"(POST /api/v1/downloads/p/url {"version":"1.0.0"})";
const std::string kVoiceTicket =
    R"(POST /api/v1/downloads/p/url {"component":"voice","version":"1.0.0"})";

// A folder that cannot be opened gives an empty list, because the error code keeps the iterator
// from throwing on construction.
std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The plain full run. The text pack is listed too, but is neither asked for nor counted.
TEST(DownloadJobTest, BaseThenComponent) {
  DownloadWorld world({{"", kBase}, {"voice", kVoice}, {"text", kText}});
  EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
  // Each pack's ticket is asked for just before that pack's transfer, not all tickets up front, so
  // the order of this log is part of the check.
  EXPECT_EQ(world.service.log(),
            (std::vector<std::string>{kManifestGet, kBaseTicket, "GET /packs/base", kVoiceTicket,
                                      "GET /packs/voice"}));
  // Byte counts run across the packs: the voice pack starts at 30000, where the base pack ended.
  // One "running" per pack is expected because further ones are spaced by at least 150 ms and
  // these transfers are short.
  EXPECT_EQ(
      world.events.summary(),
      (std::vector<std::string>{"running 0/50000", "verifying 30000/50000", "running 30000/50000",
                                "verifying 50000/50000", "done 50000/50000"}));
  for (const DownloadProgress& p : world.events.all()) {
    EXPECT_EQ(p.downloadId, "p");
    EXPECT_EQ(p.productId, "p");
    EXPECT_EQ(p.version, "1.0.0");
    EXPECT_EQ(p.error, std::nullopt);
  }
  // The full listing also proves that no ".part" file is left beside the finished packs.
  EXPECT_EQ(folder_names(world.version_dir()),
            (std::vector<std::string>{"pack.mpk", "pack.mpk.json", "pack.voice.mpk",
                                      "pack.voice.mpk.json", "release.json"}));
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk"), kBase);
  EXPECT_EQ(read_file(world.version_dir() / "pack.voice.mpk"), kVoice);
  // The description is compared byte for byte, so its indentation, its key order and the missing
  // final newline are all fixed here.
  EXPECT_EQ(read_file(world.version_dir() / "pack.voice.mpk.json"),
            "{\n  \"component\": \"voice\",\n  \"productId\": \"p\",\n  \"sha256\": \"" +
                test::sha256_hex(kVoice) +
                "\",\n  \"sizeBytes\": 20000,\n  \"version\": \"1.0.0\"\n}");
  // Unlike the pack's description, this file's keys are not in alphabetical order: productId,
  // version, component, then checkFiles.
  EXPECT_EQ(read_file(world.version_dir() / "release.json"),
            "{\n  \"productId\": \"p\",\n  \"version\": \"1.0.0\",\n  \"component\": \"voice\",\n"
            "  \"checkFiles\": [\n    {\n      \"path\": \"game.exe\",\n      \"md5\": \"00\"\n"
            "    }\n  ]\n}");
  // The pack host never sees the service's token.
  for (const auto& request : world.service.server.requests()) {
    if (request.target.starts_with("/packs/")) {
      EXPECT_EQ(request.header("Authorization"), std::nullopt);
    }
  }
}

// A release without a base pack is valid: the component's pack is then the whole download, and the
// total is its 20000 bytes.
TEST(DownloadJobTest, OnlyComponentPacks) {
  DownloadWorld world({{"voice", kVoice}, {"text", kText}});
  EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
  EXPECT_EQ(world.service.pack_log(), std::vector<std::string>{"GET /packs/voice"});
  EXPECT_EQ(world.events.summary().back(), "done 20000/20000");
}

// One way of settling the component, from the request, from a remembered release.json or from
// neither, with the packs on offer.
struct ChoiceCase {
  std::string name;
  std::vector<ServedPack> packs;
  // nullopt means the caller named none; an empty string must lead to the same result.
  std::optional<std::string> component;
  std::optional<std::string> release_json;  // left by an earlier run
  std::string outcome;
  // The expected pack transfers, without manifest and ticket requests; empty when the choice is
  // refused.
  std::vector<std::string> pack_requests;
};

// A remembered component counts only if release.json names the same version; its productId may
// differ, as the "other" case shows. If component packs exist and no component is known, the run
// fails rather than fetching the base pack alone.
TEST(DownloadJobTest, ComponentChoice) {
  const std::string no_component =
      "download error: "
      "نسخهی بازی هنوز شناسایی نشده است. ابتدا پوشهی بازی را انتخاب کنید تا نسخه تشخیص داده شود.";
  const std::vector<ChoiceCase> cases = {
      {"base packs only", {{"", kBase}}, std::nullopt, std::nullopt, "ok", {"GET /packs/base"}},
      {"component packs but no component",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       std::nullopt,
       no_component,
       {}},
      {"an empty component counts as none",
       {{"", kBase}, {"voice", kVoice}},
       std::string(),
       std::nullopt,
       no_component,
       {}},
      {"release.json remembers the component",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       R"({"productId":"other","version":"1.0.0","component":"voice"})",
       "ok",
       {"GET /packs/base", "GET /packs/voice"}},
      {"release.json of another version is ignored",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       R"({"productId":"p","version":"0.9","component":"voice"})",
       no_component,
       {}},
      {"release.json that says none",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       R"({"productId":"p","version":"1.0.0","component":null})",
       no_component,
       {}},
      {"unreadable release.json",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       "{",
       no_component,
       {}},
      {"release.json with a component that cannot be a file name",
       {{"", kBase}, {"voice", kVoice}},
       std::nullopt,
       R"({"productId":"p","version":"1.0.0","component":"../x"})",
       "download error: component cannot be part of a file name: ../x",
       {}},
      {"component without a pack",
       {{"", kBase}},
       std::string("voice"),
       std::nullopt,
       "download error: برای نسخهی شناساییشده (voice) پکی ثبت نشده است.",
       {}},
      {"no packs at all",
       {},
       std::nullopt,
       std::nullopt,
       "download error: هیچ پکی برای این نسخه ثبت نشده است.",
       {}},
  };
  // A fresh world per case keeps one case's release.json from deciding the next one's component.
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadWorld world(c.packs);
    // The version folder is normally made by the job, so the test has to create it before planting
    // a file there.
    if (c.release_json) {
      fs::create_directories(world.version_dir());
      write_file(world.version_dir() / "release.json", *c.release_json);
    }
    EXPECT_EQ(world.run({"p", std::nullopt, c.component}), c.outcome);
    EXPECT_EQ(world.service.pack_log(), c.pack_requests);
    // A refused selection leaves release.json as it was.
    if (c.outcome != "ok" && c.release_json) {
      EXPECT_EQ(read_file(world.version_dir() / "release.json"), *c.release_json);
    }
  }
}

// The total comes from the manifest's entries, not from the packs served: two base entries and the
// voice entry give 30000 + 5 + 20000 = 50005, and the text entry's 7 bytes stay out.
TEST(DownloadJobTest, TotalCountsEveryListedPackOfTheChoice) {
  DownloadWorld world({{"", kBase}, {"voice", kVoice}});
  world.service.manifest_data =
      R"({"productId":"p","version":"1.0.0","packs":[{"component":"","sizeBytes":30000},)"
      R"({"component":"","sizeBytes":5},{"component":"voice","sizeBytes":20000},)"
      R"({"component":"text","sizeBytes":7}]})";
  EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
  EXPECT_EQ(world.events.summary().back(), "done 50005/50005");
  // The manifest here has no checkFiles, and release.json then gets an empty list instead of
  // leaving the key out.
  EXPECT_EQ(read_file(world.version_dir() / "release.json"),
            "{\n  \"productId\": \"p\",\n  \"version\": \"1.0.0\",\n  \"component\": \"voice\",\n"
            "  \"checkFiles\": []\n}");
}

struct RefusalCase {
  std::string name;
  DownloadRequest request;
  std::string outcome;
};

// These names become path parts. An empty id or "." would mean the downloads folder itself, ".."
// its parent, and a separator would reach into another folder, so they are refused before any path
// is built from them.
TEST(DownloadJobTest, NamesAreRefusedBeforeAnyRequest) {
  const std::vector<RefusalCase> cases = {
      {"parent",
       {"..", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: .."},
      {"dot",
       {".", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: ."},
      {"empty",
       {"", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: "},
      {"slash",
       {"a/b", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: a/b"},
      {"backslash",
       {"a\\b", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: a\\b"},
      {"colon",
       {"c:", std::nullopt, std::nullopt},
       "download error: product id cannot name a folder: c:"},
      {"version",
       {"p", "../..", std::nullopt},
       "download error: version cannot name a folder: ../.."},
      {"component",
       {"p", std::nullopt, "a/b"},
       "download error: component cannot be part of a file name: a/b"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadWorld world({{"", kBase}});
    EXPECT_EQ(world.run(c.request), c.outcome);
    // An empty log shows that the refusal came even before the manifest request.
    EXPECT_EQ(world.service.log(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(world.data.path() / "downloads"));
  }
}

// The request names no version, so the bad one can only be seen once the manifest has arrived. The
// pack list is empty as well, yet the version's error is the one returned: the name is checked
// before the packs are chosen.
TEST(DownloadJobTest, ManifestVersionIsRefusedBeforeAnyFolder) {
  DownloadWorld world({{"", kBase}});
  world.service.manifest_data = R"({"productId":"p","version":"..","packs":[]})";
  EXPECT_EQ(world.run(), "download error: version cannot name a folder: ..");
  EXPECT_FALSE(fs::exists(world.data.path() / "downloads"));
}

TEST(DownloadJobTest, ManifestAndTicketFailures) {
  {
    DownloadWorld world({{"", kBase}});
    // A manifest whose data is JSON null counts as a failed request, not as a release without
    // packs.
    world.service.manifest_data = "null";
    EXPECT_EQ(world.run(), "network error");
  }
  {
    DownloadWorld world({{"", kBase}});
    // Without an access token the run ends before anything is sent, which the empty log confirms.
    world.store.remove(kAccessTokenKey).value();
    EXPECT_EQ(world.run(), "not authenticated");
    EXPECT_EQ(world.service.log(), std::vector<std::string>{});
  }
  {
    // The ticket of another product: the service answers for a component it does not know.
    DownloadWorld world({{"", kBase}, {"voice", kVoice}});
    // The manifest lists "music" but the service has no such pack. The component choice therefore
    // succeeds, and the failure comes only with the ticket request.
    world.service.manifest_data =
        R"({"productId":"p","version":"1.0.0","packs":[{"component":"music","sizeBytes":3}]})";
    EXPECT_EQ(world.run({"p", std::nullopt, "music"}), "no such pack");
    // release.json was written before the first ticket was asked for.
    EXPECT_TRUE(fs::exists(world.version_dir() / "release.json"));
  }
}

// A change to the ticket the service hands out, with the result expected from the run.
struct TicketCase {
  std::string name;
  // Made before the signature, so the signature still matches and a later check has to catch the
  // change.
  std::function<void(Ticket&)> before_signing;
  // Made after the signature, so it can spoil the signature itself. A null function on either side
  // means no change.
  std::function<void(Ticket&)> after_signing;
  std::string outcome;
};

TEST(DownloadJobTest, TicketsAreCheckedBeforeThePackIsTouched) {
  // A different key under an ordinary key id. Only the signature's value is swapped in the case
  // below while the ticket keeps its own key id, so the run fails on the signature and not on an
  // unknown key.
  const test::TicketSigner other("test-key-001");
  const std::vector<TicketCase> cases = {
      {"checksum in upper case",
       [](Ticket& t) {
         // The digest is compared without regard to case: upper-case hex must still verify.
         for (char& c : t.checksum.value) c = static_cast<char>(std::toupper(c));
       },
       nullptr, "ok"},
      {"signed by another key", nullptr,
       [&](Ticket& t) { t.signature.value = other.sign(ticket_message(t)); },
       "integrity error: manifest signature verification failed"},
      {"another key id", nullptr, [](Ticket& t) { t.signature.keyId = "other-key-01"; },
       "integrity error: unknown signing key other-key-01"},
      {"bad signature encoding", nullptr, [](Ticket& t) { t.signature.value += "=="; },
       "integrity error: bad signature encoding"},
      {"checksum algorithm", [](Ticket& t) { t.checksum.algo = "SHA256"; }, nullptr,
       "integrity error: unsupported checksum algo SHA256"},
      {"another version", [](Ticket& t) { t.version = "0.9"; }, nullptr,
       "integrity error: ticket version does not match the release manifest"},
      {"another product", [](Ticket& t) { t.productId = "q"; }, nullptr,
       "integrity error: ticket product does not match the requested product"},
      {"no web address", [](Ticket& t) { t.url = "file:///etc/passwd"; }, nullptr,
       "integrity error: ticket pack address is not https"},
      {"not a URL", [](Ticket& t) { t.url = "packs/base"; }, nullptr,
       "integrity error: ticket pack address is not https"},
  };
  for (const TicketCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadWorld world({{"", kBase}});
    fs::create_directories(world.version_dir());
    // The 100 bytes stand for an earlier run's progress. A refused ticket must neither extend nor
    // delete them, or a single bad reply would cost the user what was already fetched.
    write_file(world.version_dir() / "pack.mpk.part", kBase.substr(0, 100));
    world.service.edit_ticket = c.before_signing;
    world.service.edit_signed_ticket = c.after_signing;
    EXPECT_EQ(world.run(), c.outcome);
    if (c.outcome != "ok") {
      EXPECT_EQ(world.service.pack_log(), std::vector<std::string>{});
      EXPECT_EQ(read_file(world.version_dir() / "pack.mpk.part"), kBase.substr(0, 100));
    }
  }
}

// Plain http is allowed only while the service's own address is plain http; host and port need not
// match, as 8080 against 9090 shows. The scheme is compared without regard to case, and an address
// without a scheme is refused.
TEST(DownloadJobTest, PackAddresses) {
  test::ScopedEnv env;
  const std::vector<std::tuple<std::optional<std::string>, std::string, bool>> cases = {
      {std::nullopt, "https://cdn.example/p/pack.mpk", true},
      {std::nullopt, "HTTPS://cdn.example/p/pack.mpk", true},
      {std::nullopt, "http://cdn.example/p/pack.mpk", false},
      {"https://staging.example", "http://cdn.example/p/pack.mpk", false},
      {"http://127.0.0.1:8080", "http://127.0.0.1:9090/pack", true},
      {"http://127.0.0.1:8080", "https://cdn.example/p/pack.mpk", true},
      {"http://127.0.0.1:8080", "ftp://cdn.example/p/pack.mpk", false},
      {std::nullopt, "file:///etc/passwd", false},
      {std::nullopt, "//cdn.example/pack.mpk", false},
      {std::nullopt, "", false},
  };
  for (const auto& [core_url, url, allowed] : cases) {
    // nullopt leaves the variable unset, so the job falls back to the built-in service address.
    env.set("MAVLET_CORE_URL", core_url);
    EXPECT_EQ(is_allowed_pack_url(url), allowed) << core_url.value_or("(built in)") << " " << url;
  }
}

// What an earlier run left on disk, how the pack host answers, and the requests and events the
// next run must then produce.
struct ResumeCase {
  std::string name;
  std::optional<std::string> partial;  // the partial file left by an earlier run
  // A pack already under its final name, which the job re-checks instead of fetching.
  std::optional<std::string> final_file;
  // The second argument is the offset the request asks to start from, 0 without a Range. A null
  // function, or a nullopt result, lets the service answer in its usual way.
  std::function<std::optional<ScriptedReply>(const ServedPack&, std::uint64_t)> host;
  std::string outcome;
  std::vector<std::string> pack_requests;
  std::vector<std::string> events;
};

// The two kinds of bad file end differently. A complete partial file with the wrong digest is
// removed and the run fails, whereas a finished pack that no longer matches is fetched again
// within the same run.
TEST(DownloadJobTest, ResumeAndRecheck) {
  // As long as kBase but with other content, so that only the digest can tell them apart, not the
  // size.
  const std::string wrong = test::pack_bytes(30000, 9);
  const std::vector<ResumeCase> cases = {
      {"partial file continued with Range",
       kBase.substr(0, 10000),
       std::nullopt,
       nullptr,
       "ok",
       {"GET /packs/base bytes=10000-"},
       {"running 10000/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"host ignores Range: starts over",
       kBase.substr(0, 10000),
       std::nullopt,
       [](const ServedPack& pack, std::uint64_t) {
         // A 200 carries the whole pack although bytes from 10000 on were asked for. Appending it
         // would give 40000 bytes, so the partial file is emptied first and progress starts again
         // at 0.
         return std::optional(ScriptedReply::text(200, pack.bytes));
       },
       "ok",
       {"GET /packs/base bytes=10000-"},
       {"running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"206 to a request without Range starts the file",
       std::string(),
       std::nullopt,
       [](const ServedPack& pack, std::uint64_t) {
         // With no Range sent, the body can only start at byte 0, so a 206 is taken like a 200.
         return std::optional(ScriptedReply::text(206, pack.bytes));
       },
       "ok",
       {"GET /packs/base"},
       {"running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"416 to a resume starts the pack over once",
       kBase.substr(0, 10000),
       std::nullopt,
       [](const ServedPack&, std::uint64_t from) {
         // Only the resume is refused; the second request, from 0, gets the pack. The expected
         // events hold no "running 10000", so progress is reported only once the host has accepted
         // the request.
         return from > 0 ? std::optional(ScriptedReply::text(416, "")) : std::nullopt;
       },
       "ok",
       {"GET /packs/base bytes=10000-", "GET /packs/base"},
       {"running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"partial file already complete: verified without a request",
       kBase,
       std::nullopt,
       nullptr,
       "ok",
       {},
       {"verifying 30000/30000", "done 30000/30000"}},
      {"complete partial file that does not match",
       wrong,
       std::nullopt,
       nullptr,
       "integrity error: pack checksum mismatch — file discarded",
       {},
       {"verifying 30000/30000"}},
      {"partial file longer than the signed size starts over",
       kBase + "tail",
       std::nullopt,
       nullptr,
       "ok",
       {"GET /packs/base"},
       {"running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"partial file with a wrong beginning",
       wrong.substr(0, 10000),
       std::nullopt,
       nullptr,
       "integrity error: pack checksum mismatch — file discarded",
       {"GET /packs/base bytes=10000-"},
       {"running 10000/30000", "verifying 30000/30000"}},
      {"empty partial file: no Range",
       std::string(),
       std::nullopt,
       nullptr,
       "ok",
       {"GET /packs/base"},
       {"running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"verified pack checked again without a transfer",
       std::nullopt,
       kBase,
       nullptr,
       "ok",
       {},
       {"verifying 30000/30000", "done 30000/30000"}},
      {"verified pack that changed is fetched again",
       std::nullopt,
       wrong,
       nullptr,
       "ok",
       {"GET /packs/base"},
       {"verifying 30000/30000", "running 0/30000", "verifying 30000/30000", "done 30000/30000"}},
      {"changed pack with a partial file beside it",
       kBase.substr(0, 5),
       wrong,
       nullptr,
       "ok",
       {"GET /packs/base bytes=5-"},
       {"verifying 30000/30000", "running 5/30000", "verifying 30000/30000", "done 30000/30000"}},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadWorld world({{"", kBase}});
    fs::create_directories(world.version_dir());
    if (c.partial) write_file(world.version_dir() / "pack.mpk.part", *c.partial);
    if (c.final_file) write_file(world.version_dir() / "pack.mpk", *c.final_file);
    world.service.pack_reply = c.host;
    EXPECT_EQ(world.run(), c.outcome);
    EXPECT_EQ(world.service.pack_log(), c.pack_requests);
    EXPECT_EQ(world.events.summary(), c.events);
    if (c.outcome == "ok") {
      EXPECT_EQ(read_file(world.version_dir() / "pack.mpk"), kBase);
      EXPECT_TRUE(fs::exists(world.version_dir() / "pack.mpk.json"));
      EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk.part"));
    } else {
      // Both failures in this table are digest mismatches. The bad bytes must go, or the next run
      // would resume from them and fail the same way forever.
      EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk.part"));
      EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk"));
    }
  }
}

// A link planted at the name of the partial or the final pack would have the job append the pack
// to (or take for the pack) a file anywhere else. It is removed, the file it pointed at stays as it
// was, and the pack is fetched from its first byte into a file of the job's own.
TEST(DownloadJobTest, ALinkAtAPackFileIsRemovedAndThePackFetchedAfresh) {
  // Each name is tried with a foreign target and with one the job could mistake for its own: 10000
  // correct bytes to resume from, or a complete pack that would pass the re-check.
  struct Case {
    std::string name;  // of the link in the version folder
    std::string target;
  };
  const Case cases[] = {
      {"pack.mpk.part", "someone's file outside the downloads folder"},
      {"pack.mpk.part", kBase.substr(0, 10000)},
      {"pack.mpk", kBase},
      {"pack.mpk", "someone's file outside the downloads folder"},
  };
  for (const Case& c : cases) {
    // The target's size is in the trace because names repeat and the contents are not printable.
    SCOPED_TRACE(c.name + " to " + std::to_string(c.target.size()) + " bytes");
    test::TempDir elsewhere;
    const fs::path target = elsewhere.write("keep.bin", c.target);
    DownloadWorld world({{"", kBase}});
    fs::create_directories(world.version_dir());
    fs::create_symlink(target, world.version_dir() / c.name);
    EXPECT_EQ(world.run(), "ok");
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary content.
    EXPECT_TRUE(read_file(target) == c.target) << "the file outside changed";
    // The missing Range shows that nothing was taken over from the link's target.
    EXPECT_EQ(world.service.pack_log(), std::vector<std::string>{"GET /packs/base"});
    const fs::path pack = world.version_dir() / "pack.mpk";
    EXPECT_FALSE(fs::is_symlink(pack));
    EXPECT_TRUE(read_file(pack) == kBase);
    // symlink_status does not follow links, so a leftover link would be noticed even if its target
    // were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(world.version_dir() / "pack.mpk.part")));
  }
}

struct FaultCase {
  std::string name;
  std::function<std::optional<ScriptedReply>(const ServedPack&, std::uint64_t)> host;
  std::string outcome;
  // The partial file afterwards: nullopt when there must be none.
  std::optional<std::string> partial;
};

// Whether the partial file survives depends on the fault: bytes cut short are kept for a resume,
// bytes that fail the digest are removed, and an error status creates no file.
TEST(DownloadJobTest, PackHostFaults) {
  const std::string wrong = test::pack_bytes(30000, 9);
  const std::vector<FaultCase> cases = {
      {"not found",
       [](const ServedPack&, std::uint64_t) {
         return std::optional(ScriptedReply::text(404, "gone"));
       },
       "download error: pack host returned 404 Not Found", std::nullopt},
      {"status without a phrase",
       [](const ServedPack&, std::uint64_t) { return std::optional(ScriptedReply::text(599, "")); },
       "download error: pack host returned 599 <unknown status code>", std::nullopt},
      {"connection cut mid-body",
       [](const ServedPack& pack, std::uint64_t) {
         ScriptedReply reply = ScriptedReply::text(200, pack.bytes);
         // The connection drops after 12000 of 30000 bytes, and what arrived stays on disk.
         reply.cut_after = 12000;
         return std::optional(reply);
       },
       "network error", kBase.substr(0, 12000)},
      {"shorter body than signed",
       [](const ServedPack& pack, std::uint64_t) {
         // Here the response itself ends properly, so only the comparison with the signed size
         // reveals that 10000 bytes are missing.
         return std::optional(ScriptedReply::text(200, pack.bytes.substr(0, 20000)));
       },
       "download error: incomplete download: 20000 of 30000 bytes", kBase.substr(0, 20000)},
      {"other bytes of the right length",
       [&](const ServedPack&, std::uint64_t) {
         return std::optional(ScriptedReply::text(200, wrong));
       },
       "integrity error: pack checksum mismatch — file discarded", std::nullopt},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadWorld world({{"", kBase}});
    world.service.pack_reply = c.host;
    EXPECT_EQ(world.run(), c.outcome);
    EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk"));
    EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk.json"));
    const fs::path part = world.version_dir() / "pack.mpk.part";
    if (c.partial) {
      EXPECT_EQ(read_file(part), *c.partial);
    } else {
      EXPECT_FALSE(fs::exists(part));
    }
    // Nothing was reported as done.
    for (const DownloadProgress& p : world.events.all()) EXPECT_NE(p.state, "done");
  }
}

// An error status says nothing about the bytes already on disk, so they must outlive it, and its
// body ("busy") must not be appended to them.
TEST(DownloadJobTest, HostStatusFailureKeepsThePartialFile) {
  DownloadWorld world({{"", kBase}});
  fs::create_directories(world.version_dir());
  write_file(world.version_dir() / "pack.mpk.part", kBase.substr(0, 700));
  world.service.pack_reply = [](const ServedPack&, std::uint64_t) {
    return std::optional(ScriptedReply::text(503, "busy"));
  };
  EXPECT_EQ(world.run(), "download error: pack host returned 503 Service Unavailable");
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk.part"), kBase.substr(0, 700));
  // The next run continues from there.
  world.service.pack_reply = nullptr;
  EXPECT_EQ(world.run(), "ok");
  EXPECT_EQ(world.service.pack_log().back(), "GET /packs/base bytes=700-");
}

TEST(DownloadJobTest, NothingIsWrittenPastTheSignedSize) {
  DownloadWorld world({{"", kBase}});
  world.service.pack_reply = [](const ServedPack& pack, std::uint64_t) {
    // The body is 35000 bytes long. Seven parts of 4096 make 28672; the eighth would reach 32768
    // and cross the signed 30000.
    ScriptedReply reply = ScriptedReply::text(200, pack.bytes + std::string(5000, 'x'));
    reply.part_size = 4096;
    return std::optional(reply);
  };
  EXPECT_EQ(world.run(), "integrity error: pack is larger than the signed size");
  // How the body is split on arrival is not fixed, so the test asks for a correct beginning of the
  // pack rather than an exact length.
  const std::string partial = read_file(world.version_dir() / "pack.mpk.part");
  EXPECT_LE(partial.size(), kBase.size());
  EXPECT_EQ(partial, kBase.substr(0, partial.size()));
  // The partial file is a valid resume point: the next run finishes the pack.
  world.service.pack_reply = nullptr;
  EXPECT_EQ(world.run(), "ok");
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk"), kBase);
}

// The writes run beside the transfer; a disk that fills up still ends it with the write's own
// error, and nothing passes for a finished pack.
TEST(DownloadJobTest, ADiskThatFillsUpFailsTheDownload) {
  DownloadWorld world({{"", kBase}});
  world.service.part_size = 4096;
  // The limit lives only inside this lambda, so that it covers the run and not the checks after
  // it.
  const std::string outcome = [&] {
    // 16384 bytes hold four parts of 4096; the write after them fails with EFBIG, which stands in
    // for a full disk.
    const test::FileSizeLimit full(16 * 1024);
    return world.run();
  }();
  EXPECT_EQ(outcome, "io error: " + AppError::io_errno(EFBIG).detail());
  EXPECT_FALSE(fs::exists(world.version_dir() / "pack.mpk"));
  for (const DownloadProgress& p : world.events.all()) EXPECT_NE(p.state, "done");
}

TEST(DownloadJobTest, SilentHostEndsTheTransfer) {
  DownloadWorld world({{"", kBase}});
  // One second instead of the default 30 keeps the test short.
  world.settings.stall_seconds = 1;
  world.service.pack_reply = [](const ServedPack& pack, std::uint64_t) {
    ScriptedReply reply = ScriptedReply::text(200, pack.bytes);
    reply.part_size = 5000;
    // The first 5000 bytes arrive and the next part is 20 seconds away, so a run that ends within
    // 10 seconds was ended by the silence limit.
    reply.part_delay = std::chrono::seconds(20);
    return std::optional(reply);
  };
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(world.run(), "network error");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk.part"), kBase.substr(0, 5000));
}

TEST(DownloadJobTest, LongTransferIsNotCutAtThirtySeconds) {
  // A transfer is bounded by silence, not by its length: with a one-second silence limit, a body
  // that takes longer than that in all, but never pauses that long, still arrives.
  DownloadWorld world({{"", kBase}});
  world.settings.stall_seconds = 1;
  // 30000 bytes in parts of 2000 are 15 parts; at 100 ms between them the body takes about 1.4
  // seconds, longer than the limit, with no single gap near it.
  world.service.part_size = 2000;
  world.service.part_delay = std::chrono::milliseconds(100);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(world.run(), "ok");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk"), kBase);
  // Progress went out while the body arrived, one "running" at the start and then one per 150 ms
  // at most (however long a loaded machine made the transfer take).
  const auto events = world.events.summary();
  const auto running = std::count_if(events.begin(), events.end(),
                                     [](const std::string& e) { return e.starts_with("running"); });
  EXPECT_GE(running, 2);
  // The bound follows the measured time: 1.4 seconds divided by 150 ms gives 9 in whole numbers,
  // so at most 10 events.
  EXPECT_LE(running, 1 + took / std::chrono::milliseconds(150));
}

TEST(DownloadJobTest, PauseDuringTransferThenResume) {
  DownloadWorld world({{"", kBase}, {"voice", kVoice}});
  world.service.part_size = 1000;
  // The gate holds the host after the first 1000 bytes, which makes the pause point exact instead
  // of a matter of timing.
  const std::size_t first_part = world.service.server.add_gate();
  world.service.gate_after_first_part = first_part;
  // Paused once the first part is on disk, while the host holds the rest back.
  std::thread asker([&] {
    EXPECT_TRUE(wait_for_size(world.version_dir() / "pack.mpk.part", 1000));
    // The flag has to be set before the gate opens; the other way round, the rest of the pack
    // could arrive before the pause is seen.
    world.flags.paused.store(true);
    world.service.server.open_gate(first_part);
  });
  EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
  asker.join();
  const DownloadProgress paused = world.events.all().back();
  EXPECT_EQ(paused.state, "paused");
  const std::string partial = read_file(world.version_dir() / "pack.mpk.part");
  // Bytes that arrive after the pause was asked are not written, so the event and the partial file
  // agree on 1000.
  EXPECT_EQ(paused.downloadedBytes, 1000u);
  EXPECT_EQ(partial, kBase.substr(0, 1000));
  EXPECT_EQ(paused.totalBytes, 50000u);
  EXPECT_EQ(world.service.pack_log(), std::vector<std::string>{"GET /packs/base"});

  // run_download receives the flags as const and cannot reset them; left set, the flag would pause
  // the next run at once.
  world.flags.paused.store(false);
  world.service.part_size = 0;
  EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
  // The log covers both runs: the first entry belongs to the paused one, and the resume starts at
  // the partial file's size.
  EXPECT_EQ(world.service.pack_log(),
            (std::vector<std::string>{
                "GET /packs/base", "GET /packs/base bytes=" + std::to_string(partial.size()) + "-",
                "GET /packs/voice"}));
  EXPECT_EQ(read_file(world.version_dir() / "pack.mpk"), kBase);
  EXPECT_EQ(world.events.summary().back(), "done 50000/50000");
}

TEST(DownloadJobTest, CancelDuringTransferRemovesEveryVersion) {
  DownloadWorld world({{"", kBase}});
  // A folder of another version, to show that cancelling removes the product's whole folder and
  // not just the version being fetched.
  fs::create_directories(world.product_dir() / "0.9");
  write_file(world.product_dir() / "0.9" / "pack.mpk", "old");
  world.service.part_size = 1000;
  world.service.part_delay = std::chrono::milliseconds(20);
  // Cancelling from the first "running" event puts the request early in a body of 30 parts sent 20
  // ms apart, well before it could complete.
  world.events.hook = [&](const DownloadProgress& p) {
    if (p.state == "running") world.flags.cancelled.store(true);
  };
  EXPECT_EQ(world.run(), "ok");
  // A cancelled run reports 0 bytes, since nothing of the product is left on disk.
  EXPECT_EQ(world.events.summary().back(), "cancelled 0/30000");
  EXPECT_FALSE(fs::exists(world.product_dir()));
  for (const DownloadProgress& p : world.events.all()) EXPECT_NE(p.state, "done");
}

TEST(DownloadJobTest, PauseAndCancelWhileTheHostIsSilent) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "pause");
    DownloadWorld world({{"", kBase}});
    world.service.pack_reply = [](const ServedPack& pack, std::uint64_t) {
      ScriptedReply reply = ScriptedReply::text(200, pack.bytes);
      reply.part_size = 5000;
      reply.part_delay = std::chrono::seconds(20);
      return std::optional(reply);
    };
    // Asked once the first part is on disk, while the host is silent.
    std::thread asker([&] {
      EXPECT_TRUE(wait_for_size(world.version_dir() / "pack.mpk.part", 5000));
      (cancel ? world.flags.cancelled : world.flags.paused).store(true);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(world.run(), "ok");
    asker.join();
    // The next part is 20 seconds away and the default silence limit is 30, so ending within 5
    // seconds means the flags were looked at while no data came in.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(world.events.summary().back(), cancel ? "cancelled 0/30000" : "paused 5000/30000");
  }
}

// The flag is set from the "verifying" event, after the bytes are in place but before they are
// hashed, both for a fresh transfer and for a pack found on disk.
TEST(DownloadJobTest, PauseAndCancelBeforeHashing) {
  for (const bool cancel : {false, true}) {
    for (const bool verified_before : {false, true}) {
      SCOPED_TRACE(std::string(cancel ? "cancel" : "pause") +
                   (verified_before ? " re-check" : " transfer"));
      DownloadWorld world({{"", kBase}, {"voice", kVoice}});
      if (verified_before) {
        fs::create_directories(world.version_dir());
        write_file(world.version_dir() / "pack.mpk", kBase);
      }
      world.events.hook = [&](const DownloadProgress& p) {
        if (p.state == "verifying")
          (cancel ? world.flags.cancelled : world.flags.paused).store(true);
      };
      EXPECT_EQ(world.run({"p", std::nullopt, "voice"}), "ok");
      // A paused re-check also reports 30000, the size of the pack on disk, although its hashing
      // was not finished.
      EXPECT_EQ(world.events.summary().back(), cancel ? "cancelled 0/50000" : "paused 30000/50000");
      // Cancelling deletes the folder and pausing keeps it. The request count that follows is
      // manifest and ticket for a re-check, plus one transfer otherwise; asking for the voice pack
      // would add to it.
      EXPECT_EQ(fs::exists(world.product_dir()), !cancel);
      // The second pack was never asked for.
      EXPECT_EQ(world.service.log().size(), verified_before ? 2u : 3u);
      if (!cancel) {
        // The pack stays where the next run will find it: a transfer's bytes in the partial file.
        EXPECT_EQ(read_file(world.version_dir() / (verified_before ? "pack.mpk" : "pack.mpk.part")),
                  kBase);
      }
    }
  }
}

// A pause that is already set lets the run fetch the manifest and write release.json, but stops it
// before the first ticket. The component choice is thus on disk for the run that resumes.
TEST(DownloadJobTest, PauseAskedBeforeThePacks) {
  DownloadWorld world({{"", kBase}});
  world.flags.paused.store(true);
  EXPECT_EQ(world.run(), "ok");
  EXPECT_EQ(world.events.summary(), std::vector<std::string>{"paused 0/30000"});
  EXPECT_EQ(world.service.log(), std::vector<std::string>{kManifestGet});
  EXPECT_TRUE(fs::exists(world.version_dir() / "release.json"));
}

}  // namespace
}  // namespace mavlet
