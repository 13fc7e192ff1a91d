/*
 * Runs variant detection against real temporary folders, sums pack sizes from plain vectors, and
 * drives the detect_install command against a scripted HTTP server. The inputs pass through the
 * same stages as in the command: a manifest reply gives check files and packs, the check files
 * pick a component, and the component decides which packs count. Results are flattened to text
 * before comparison, so a changed error wording fails here just like changed logic. The server
 * address goes in through MAVLET_CORE_URL, and the reply has to be queued before the command is
 * called.
 */
#include "detect/detect.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/exchange_case.hpp"
#include "testing/install_fixture.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using test::md5_hex;

// Expected when a check without a component fails, whether its file is absent, is a folder or has
// another digest.
const std::string kCommonMissing =
    "install error: فایلهای موردانتظار بازی در این پوشه پیدا نشد. مسیر نصب بازی را درست انتخاب "
    "کنید؛ اگر مسیر درست است، این نسخه از بازی پشتیبانی نمیشود.";
// Expected when checks name components but none of those components has all its files matching.
const std::string kNoVariant =
    "install error: نسخهی نصبشدهی بازی شناسایی نشد و احتمالاً پشتیبانی نمیشود. برای جلوگیری از "
    "خراب شدن بازی، چیزی دانلود نشد.";
// Expected when two components match in full: detection reports the tie and does not take the
// first.
const std::string kSeveral =
    "install error: بیش از یک نسخهی منطبق با فایلهای بازی پیدا شد و تشخیص قطعی ممکن نیست. برای "
    "جلوگیری از خراب شدن بازی، چیزی دانلود نشد.";

// The cast to unsigned char matters because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Leaving out the component gives nullopt, which marks a common file. That differs from passing
// "", which names a component whose name is empty.
CheckFile check(std::string path, std::string digest,
                std::optional<std::string> component = std::nullopt) {
  return {std::move(path), std::move(digest), std::move(component)};
}

// One row of the table. Folding success, no detection and failure into a single string lets one
// comparison cover all three.
struct DetectCase {
  std::string name;
  std::vector<CheckFile> checks;
  std::string expected;  // "none", "component {text}" or the error's display text
};

TEST(DetectComponentTest, Cases) {
  test::TempDir root;
  const fs::path game = root.path() / "game";
  test::write_text(game / "bin" / "Game.exe", "steam build");
  test::write_text(game / "data" / "common.pak", "common");
  // On a case-sensitive file system this makes DATA a second folder beside data, so a lookup that
  // ignored case from the start would have two candidates for "DATA/Other.pak".
  test::write_text(game / "DATA" / "Other.pak", "second folder spelled differently");
  test::write_text(root.path() / "outside.txt", "outside");
  // A link's relative target counts from the folder holding the link, so this one leads to
  // outside.txt above the game folder, while alias.pak below stays inside it.
  fs::create_symlink("../outside.txt", game / "out.txt");
  fs::create_symlink("data/common.pak", game / "alias.pak");
  const std::string steam = md5_hex("steam build");
  const std::string common = md5_hex("common");

  // In "one group matching" the same path is listed twice: the file's digest equals the steam
  // entry and not the gog one, so one group remains. In the partly matching case Game.exe fits but
  // common.pak is checked against the wrong digest, and one miss rules out the whole group.
  const std::vector<DetectCase> cases = {
      {"no check files", {}, "none"},
      {"common files only, all matching", {check("data/common.pak", common)}, "none"},
      {"one group matching",
       {check("data/common.pak", common), check("bin/Game.exe", steam, "steam"),
        check("bin/Game.exe", md5_hex("gog build"), "gog")},
       "component steam"},
      {"upper-case digest", {check("bin/Game.exe", upper(steam), "steam")}, "component steam"},
      {"path in another letter case", {check("BIN\\game.EXE", steam, "steam")}, "component steam"},
      {"exact spelling wins over another case",
       {check("DATA/Other.pak", md5_hex("second folder spelled differently"), "x")},
       "component x"},
      {"a link inside the folder is followed", {check("alias.pak", common, "a")}, "component a"},
      {"the empty component", {check("bin/Game.exe", steam, "")}, "component "},
      {"a common file that differs", {check("data/common.pak", steam)}, kCommonMissing},
      {"a common file that is missing", {check("data/none.pak", common)}, kCommonMissing},
      {"a common file that is a folder", {check("data", common)}, kCommonMissing},
      {"no group matching", {check("bin/Game.exe", md5_hex("x"), "gog")}, kNoVariant},
      {"a group only partly matching",
       {check("bin/Game.exe", steam, "steam"), check("data/common.pak", steam, "steam")},
       kNoVariant},
      {"two groups matching",
       {check("bin/Game.exe", steam, "steam"), check("bin/Game.exe", steam, "epic")},
       kSeveral},
      {"unsafe path", {check("../x", common)}, "install error: unsafe path in pack: ../x"},
      {"a link leading out",
       {check("out.txt", md5_hex("outside"))},
       "install error: مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد."},
      {"digest with surrounding blanks does not match",
       {check("bin/Game.exe", " " + steam, "s")},
       kNoVariant},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto detected = detect_component(game, c.checks);
    // The Outcome is tested before the optional inside it, since a failed one holds no value to
    // look into. The prefix keeps a detected empty component ("component ") apart from "none".
    const std::string outcome = !detected    ? detected.error().display()
                                : !*detected ? "none"
                                             : "component " + **detected;
    EXPECT_EQ(outcome, c.expected);
  }
  // The check list must not be empty here, because the folder is only looked at when there is
  // something to check.
  EXPECT_EQ(detect_component(root.path() / "missing", {check("a", common)}).error().display(),
            "install error: مسیر پوشهی بازی معتبر نیست.");
  // This path exists, so only a test for being a folder can refuse it.
  EXPECT_EQ(detect_component(game / "bin" / "Game.exe", {check("a", common)}).error().display(),
            "install error: مسیر پوشهی بازی معتبر نیست.");
  // The same missing folder that failed above succeeds with an empty list.
  EXPECT_FALSE(detect_component(root.path() / "missing", {}).value().has_value());
}

TEST(DetectComponentTest, AFileThatOpensButCannotBeReadIsAnIoError) {
  // The memory file of a process opens as a regular file, and reading its first page fails.
  auto detected = detect_component("/proc/self", {check("mem", "0")});
  // The read error has to surface as itself. Treated as a mere mismatch, it would tell the user
  // that the game's files were not found.
  EXPECT_EQ(detected.error().display(), "io error: Input/output error (os error 5)");
}

TEST(DetectedTotalSizeTest, BasePacksAndTheComponent) {
  // Base packs give 10 + 1 = 11, and "steam" adds 5 for 16. "Steam" adds nothing because names are
  // compared with their case, and "" must not count the base packs twice, which would give 22.
  const std::vector<ReleasePack> packs = {{"", 10}, {"steam", 5}, {"", 1}, {"gog", 100}};
  EXPECT_EQ(detected_total_size(packs, std::nullopt), 11u);
  EXPECT_EQ(detected_total_size(packs, "steam"), 16u);
  EXPECT_EQ(detected_total_size(packs, "Steam"), 11u);
  EXPECT_EQ(detected_total_size(packs, ""), 11u);
}

// One call of the command with the server's part in it. An empty manifest queues no reply, and an
// empty target demands that no request was sent.
struct CommandCase {
  std::string name;
  std::string args;
  std::string manifest;  // the reply's data
  std::string answer;
  std::string target;  // the request's target; empty: no request
};

TEST(DetectInstallTest, Command) {
  test::TempDir root;
  const fs::path game = root.path() / "game";
  test::write_text(game / "Game.exe", "steam build");
  const std::string steam = md5_hex("steam build");
  // Dumping the path as JSON quotes and escapes it, so it can be pasted into the argument text as
  // a finished literal.
  const std::string game_json = nlohmann::json(game.string()).dump();
  // Extra members are appended straight after gameDir, so `more` must be empty or begin with a
  // comma. The space in "p 1" shows up as %20 in the expected targets.
  auto args = [&](const std::string& more) {
    return R"({"productId":"p 1","gameDir":)" + game_json + more + "}";
  };
  // An empty version still sends "?version=", while null or a left-out version sends no query. The
  // second case also shows that the answer's productId comes from the manifest ("other") and not
  // from the request; its total is 7 + 3 = 10, with the 50 bytes of the undetected gog pack left
  // out.
  const std::vector<CommandCase> cases = {
      {"base packs only, no check files", args(""),
       R"({"productId":"p1","version":"2.0","packs":[{"component":"","sizeBytes":7},{"component":"","sizeBytes":3}]})",
       R"(ok {"productId":"p1","version":"2.0","component":null,"totalSizeBytes":10})",
       "/api/v1/downloads/p%201/manifest"},
      {"detected component", args(R"(,"version":"")"),
       R"({"productId":"other","version":"3","checkFiles":[{"path":"Game.exe","md5":")" + steam +
           R"(","component":"steam"}],"packs":[{"component":"","sizeBytes":7},{"component":"steam","sizeBytes":3},{"component":"gog","sizeBytes":50}]})",
       R"(ok {"productId":"other","version":"3","component":"steam","totalSizeBytes":10})",
       "/api/v1/downloads/p%201/manifest?version="},
      {"component packs but nothing detected", args(R"(,"version":null)"),
       R"({"productId":"p","version":"1","packs":[{"component":"steam","sizeBytes":3}]})",
       "err \"install error: نسخهی بازی قابل تشخیص نیست؛ اطلاعات شناسایی این محصول ناقص است. "
       "لطفاً به پشتیبانی اطلاع دهید.\"",
       "/api/v1/downloads/p%201/manifest"},
      {"detected component without a pack", args(""),
       R"({"productId":"p","version":"1","checkFiles":[{"path":"Game.exe","md5":")" + steam +
           R"(","component":"steam"}],"packs":[{"component":"","sizeBytes":3}]})",
       "err \"install error: برای نسخهی شناساییشده (steam) پکی ثبت نشده است. لطفاً به پشتیبانی "
       "اطلاع دهید.\"",
       "/api/v1/downloads/p%201/manifest"},
      {"detection error", args(""),
       R"({"productId":"p","version":"1","checkFiles":[{"path":"..\\x","md5":"0"}],"packs":[]})",
       "err \"install error: unsafe path in pack: ../x\"", "/api/v1/downloads/p%201/manifest"},
      {"a refused folder asks nothing", R"({"productId":"p","gameDir":"/"})", "",
       "err \"install error: نصب در ریشهی درایو مجاز نیست. پوشهی بازی را انتخاب کنید.\"", ""},
      {"a missing argument", R"({"productId":"p"})", "",
       "err \"invalid args `gameDir` for command `detect_install`: command detect_install missing "
       "required key gameDir\"",
       ""},
  };
  // Server, environment and harness are built anew for each case, so request counts start at zero
  // and no queued reply carries over.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptServer server;
    test::ScopedEnv env;
    env.set("MAVLET_CORE_URL", server.origin());
    test::CommandHarness harness;
    harness.store.put_raw(kAccessTokenKey, "a1");
    if (!c.manifest.empty()) server.push(test::json_reply(200, R"({"data":)" + c.manifest + "}"));
    EXPECT_EQ(harness.call("detect_install", c.args), c.answer);
    if (c.target.empty()) {
      EXPECT_EQ(server.request_count(), 0u);
    } else {
      // ASSERT stops the test here, because the next line would index an empty list if no request
      // had arrived.
      ASSERT_EQ(server.request_count(), 1u);
      EXPECT_EQ(server.requests()[0].target, c.target);
    }
  }
}

// A blocking pool that has gone away.
class LostPool final : public TaskRunner {
 public:
  void spawn(std::function<void()> task) override { task(); }
  // Throws without running the job, so a caller that waits for its result gets the exception
  // instead.
  void run_blocking(const std::function<void()>&) override {
    throw std::runtime_error("pool gone");
  }
};

// The folder exists and the manifest reply is valid, so the command gets as far as the blocking
// pool and the failure can come from there.
TEST(DetectInstallTest, ALostJob) {
  test::TempDir root;
  test::ScriptServer server;
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  MemorySecretStore store;
  store.put_raw(kAccessTokenKey, "a1");
  test::RecordingEvents events;
  LostPool pool;
  Services services{store, events, pool, {}, nullptr, nullptr, {}};
  server.push(test::json_reply(200, R"({"data":{"productId":"p","version":"1","packs":[]}})"));
  const nlohmann::json args = {{"productId", "p"}, {"gameDir", root.path().string()}};
  CommandCall call{"detect_install", Args("detect_install", &args), services};
  // The exception becomes an install error carrying its text and does not escape the command. The
  // inner quotes belong to the expected value because the reply is JSON text.
  EXPECT_EQ(detect_install(call).json, "\"install error: detect task failed: pool gone\"");
}

}  // namespace
}  // namespace mavlet
