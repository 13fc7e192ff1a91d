/*
 * Plays one table row from start to end: it stores the tokens, queues the replies, calls the
 * command, then compares the answer, the recorded requests and the tokens left behind. The checks
 * do not stop at a mismatch, so one run reports every difference.
 */
#include "testing/exchange_case.hpp"

#include <gtest/gtest.h>

#include "lib/secret_store.hpp"
#include "testing/command_harness.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet::test {

ScriptedReply json_reply(int status, std::string body) {
  ScriptedReply reply = ScriptedReply::text(status, std::move(body));
  reply.headers.push_back("Content-Type: application/json");
  return reply;
}

namespace {

// An absent token leaves its key unset, which is not the same as storing an empty one.
void put(MemorySecretStore& store, std::string_view key, const std::optional<std::string>& value) {
  if (value) store.put_raw(key, *value);
}

}  // namespace

void run_exchange_case(const ExchangeCase& c) {
  SCOPED_TRACE(c.name);
  ScriptServer server;
  ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  CommandHarness harness;
  put(harness.store, kAccessTokenKey, c.before.access);
  put(harness.store, kRefreshTokenKey, c.before.refresh);
  for (const ScriptedReply& reply : c.replies) server.push(reply);

  EXPECT_EQ(harness.call(c.command, c.args), c.answer);

  std::vector<std::string> seen;
  for (const RecordedRequest& r : server.requests()) {
    // A request without a body still ends in the separating space, so a row must expect "GET /x -
    // " when there is no Authorization either.
    seen.push_back(r.method + " " + r.target + " " + r.header("Authorization").value_or("-") + " " +
                   r.body);
  }
  EXPECT_EQ(seen, c.requests);
  const Tokens after{harness.store.peek(kAccessTokenKey), harness.store.peek(kRefreshTokenKey)};
  EXPECT_EQ(after, c.after.value_or(c.before));
}

}  // namespace mavlet::test
