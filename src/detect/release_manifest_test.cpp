/*
 * Drives the manifest fetch against a scripted local server, one table row per exchange. A row
 * queues its reply, the fetch runs with a session held in memory, and the result is flattened to
 * one line of text. That text and the request target the server recorded are then compared with
 * the row, so both directions of the exchange are covered.
 */
#include "detect/release_manifest.hpp"

#include <gtest/gtest.h>

#include "commands/secrets/memory_secret_store.hpp"
#include "testing/exchange_case.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

// `target` is the path and query the server must have seen. `outcome` is the whole result as text:
// "ok", product id, version and number of packs, or "err" and the error's command JSON.
struct ManifestCase {
  std::string name;
  std::optional<std::string> version;
  test::ScriptedReply reply;
  std::string target;
  std::string outcome;
};

TEST(ReleaseManifestTest, RequestAndReply) {
  // Holds one pack, hence the last 1 in "ok p 1.0.0 1".
  const std::string manifest =
      R"({"data":{"productId":"p","version":"1.0.0","packs":[{"component":"","sizeBytes":5}]}})";
  const std::vector<ManifestCase> cases = {
      {"latest version", std::nullopt, test::json_reply(200, manifest),
       "/api/v1/downloads/p%20q/manifest", "ok p 1.0.0 1"},
      {"empty version still asked", std::string(), test::json_reply(200, manifest),
       "/api/v1/downloads/p%20q/manifest?version=", "ok p 1.0.0 1"},
      {"version encoded as a query value", std::string("1.0 beta/2"),
       test::json_reply(200, manifest), "/api/v1/downloads/p%20q/manifest?version=1.0+beta%2F2",
       "ok p 1.0.0 1"},
      {"service error", std::nullopt,
       test::json_reply(404, R"({"error":{"code":"NO_RELEASE","message":"m"}})"),
       "/api/v1/downloads/p%20q/manifest", R"(err {"code":"NO_RELEASE","message":"m"})"},
      {"other failure", std::nullopt, test::ScriptedReply::text(500, "x"),
       "/api/v1/downloads/p%20q/manifest",
       R"(err "upstream error: release manifest failed: 500 Internal Server Error")"},
      {"data that is no manifest", std::nullopt, test::json_reply(200, R"({"data":null})"),
       "/api/v1/downloads/p%20q/manifest", R"(err "network error")"},
      {"a manifest past its cap", std::nullopt,
       test::json_reply(
           200,
           [] {
             std::string listed = R"({"data":{"productId":"p","version":"1.0.0","checkFiles":[)";
             // Whole entries are added until the text is longer than the cap, and the entry after
             // the loop closes the list without a trailing comma. The JSON stays well formed, so
             // size is the reason for the refusal.
             while (listed.size() <= kReleaseManifestCap) {
               listed += R"({"path":"Data/file.bin","md5":"00112233445566778899aabbccddeeff"},)";
             }
             return listed +
                    R"({"path":"a","md5":"0"}],"packs":[{"component":"","sizeBytes":5}]}})";
           }()),
       "/api/v1/downloads/p%20q/manifest",
       R"(err "upstream error: release manifest larger than 1 MiB")"},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptServer server;
    test::ScopedEnv env;
    // The fetch finds its server through this variable, so it must be set before the call.
    env.set("MAVLET_CORE_URL", server.origin());
    MemorySecretStore store;
    SessionLocks locks;
    store.put_raw(kAccessTokenKey, "a1");
    server.push(c.reply);
    // The space in "p q" shows the path encoding, %20, where the same character in a version
    // becomes + in the query.
    auto result = fetch_release_manifest({store, locks}, "p q", c.version);
    const std::string text = result ? "ok " + result->productId + " " + result->version + " " +
                                          std::to_string(result->packs.size())
                                    : "err " + result.error().to_command_json();
    EXPECT_EQ(text, c.outcome);
    // Guards the index below, and shows that failed replies are not retried.
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].target, c.target);
  }
}

}  // namespace
}  // namespace mavlet
