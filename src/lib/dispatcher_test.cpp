/*
 * Exercises command dispatch through a harness that supplies the services, with a scripted HTTP
 * server standing in for the core where requests matter. The tests cover the name lookup, the
 * immediate path that answers inside the call, the argument errors raised before any request, and
 * the concurrency of spawned tasks. Replies are compared as exact text, so a change of wording in
 * an error fails here.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <future>

#include "lib/command.hpp"
#include "testing/command_harness.hpp"
#include "testing/exchange_case.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

TEST(DispatcherTest, NamesMatchByteForByte) {
  test::CommandHarness harness;
  // Near misses: other case, a space on either side, empty, one letter short, one too many. The
  // last needs its explicit length of 12 (10 letters, a NUL, an x); without it the string would
  // end at the NUL.
  const std::vector<std::string> unknown = {"Auth_login",
                                            " api_get_library",
                                            "api_get_library ",
                                            "",
                                            "api_get_librar",
                                            "api_get_libraryy",
                                            std::string("auth_login\0x", 12)};
  for (const std::string& name : unknown) {
    EXPECT_EQ(harness.call(name), "not found " + command_not_found_json(name)) << name;
  }
  EXPECT_EQ(harness.call("nope"), R"(not found "Command nope not found")");
  for (const CommandEntry& entry : command_table()) {
    // Comparing addresses also catches duplicates: the lookup returns the first match, so a second
    // entry of the same name would fail.
    EXPECT_EQ(find_command(entry.name), &entry);
    // A command whose name is shorter than 10 or longer than 29 characters fails here until these
    // bounds are changed.
    EXPECT_GE(entry.name.size(), 10u);
    EXPECT_LE(entry.name.size(), 29u);
  }
}

TEST(DispatcherTest, ImmediateCommandAnswersBeforeReturning) {
  test::CommandHarness harness;
  // The diagnostics name the architecture the launcher was built for: in a native build, the
  // machine's own.
  utsname machine{};
  ASSERT_EQ(uname(&machine), 0);
  bool answered = false;
  // The callback writes to a local by reference, which works because this command runs on the
  // calling thread.
  Invocation invocation{
      "api_support_diagnostics", nlohmann::json{{"ignored", 1}}, [&](bool ok, std::string json) {
        answered = ok;
        EXPECT_EQ(json, R"({"arch":")" + std::string(machine.machine) +
                            R"(","launcherVersion":"1.2.0","os":"linux","webviewVersion":""})");
      }};
  EXPECT_TRUE(dispatch_command(harness.services, std::move(invocation)));
  EXPECT_TRUE(answered);
}

TEST(DispatcherTest, ArgumentErrorsSendNothing) {
  test::ScriptServer server;
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "a1");
  EXPECT_EQ(harness.call("api_get_product", "{}"),
            "err \"invalid args `productId` for command `api_get_product`: command "
            "api_get_product missing required key productId\"");
  EXPECT_EQ(harness.call("api_get_product", R"({"productId":42})"),
            "err \"invalid args `productId` for command `api_get_product`: invalid type: integer "
            "`42`, expected a string\"");
  // Text that is no JSON object reaches the handler as an invocation without arguments, hence the
  // complaint about a bytes payload.
  EXPECT_EQ(harness.call("api_get_product", "not an object"),
            "err \"invalid args `productId` for command `api_get_product`: command "
            "api_get_product expected a value for key productId but the IPC call used a bytes "
            "payload\"");
  // All three calls failed on their arguments before any request went out.
  EXPECT_EQ(server.request_count(), 0u);
}

// Task commands run concurrently: a slow one started first does not hold back a fast one.
TEST(DispatcherTest, FasterAnswerArrivesFirst) {
  test::ScriptServer server;
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "a1");
  const std::size_t gate = server.add_gate();
  server.set_handler([&](const test::RecordedRequest& request) {
    test::ScriptedReply reply = test::json_reply(200, R"({"data":")" + request.target + "\"}");
    // The reply for the slow product is held until the gate opens; the other one goes out at once.
    if (request.target.ends_with("/slow")) reply.gate = gate;
    return reply;
  });
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> both;
  auto record = [&](bool, std::string json) {
    std::lock_guard guard(mutex);
    order.push_back(json);
    // Only the first answer opens the gate, so the slow command cannot finish before the fast one.
    // If tasks ran one after another, the wait below would never end.
    if (order.size() == 1) server.open_gate(gate);
    if (order.size() == 2) both.set_value();
  };
  ASSERT_TRUE(dispatch_command(harness.services,
                               {"api_get_product", nlohmann::json{{"productId", "slow"}}, record}));
  ASSERT_TRUE(dispatch_command(harness.services,
                               {"api_get_product", nlohmann::json{{"productId", "fast"}}, record}));
  both.get_future().wait();
  EXPECT_EQ(order,
            (std::vector<std::string>{R"("/api/v1/catalog/fast")", R"("/api/v1/catalog/slow")"}));
}

}  // namespace
}  // namespace mavlet
