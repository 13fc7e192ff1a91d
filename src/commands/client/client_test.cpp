/*
 * Drives the bearer road over HTTP against a scripted server, with an in-memory token store that a
 * test can fill, read back or make fail. MAVLET_CORE_URL points at that server, and it must be set
 * before api_url is called, since the address is read at that moment. Queued replies are handed
 * out in the order requests arrive, so a test pushes them as first reply, refresh reply, resend
 * reply. Most checks compare the outcome as text, then look at the recorded requests and at what
 * is left of the stored pair. The concurrent tests replace the plain queue with a handler or a
 * gate, because there the timing is what matters.
 */
#include "commands/client/client.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/secrets/memory_secret_store.hpp"
#include "testing/command_harness.hpp"
#include "testing/scoped_env.hpp"
#include "testing/script_server.hpp"

namespace mavlet {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
using test::ScriptServer;
using Op = MemorySecretStore::Op;

// Written with the "/api/v1" prefix because the server records whole request targets, while
// api_url adds that prefix by itself.
constexpr const char* kRefreshPath = "/api/v1/auth/refresh";

// The body goes out as given whatever the label says, so a test can send an empty text or "<html>"
// marked as JSON.
ScriptedReply json_reply(int status, std::string body) {
  ScriptedReply reply = ScriptedReply::text(status, std::move(body));
  reply.headers.push_back("Content-Type: application/json");
  return reply;
}

// The tokens are pasted in without JSON escaping, so they must hold no quote or backslash; a pair
// such as a2 and r2 is fine.
ScriptedReply pair_reply(const std::string& access, const std::string& refresh) {
  return json_reply(
      200, R"({"data":{"accessToken":")" + access + R"(","refreshToken":")" + refresh + R"("}})");
}

// The prefix keeps a success apart from an error whose JSON looks the same. The error is shown as
// a command reports it, which hides the cause: a body that is not JSON and a refused header value
// both read "network error".
std::string outcome_text(const Outcome<nlohmann::json>& outcome) {
  return outcome ? "ok " + to_json_text(*outcome) : "err " + outcome.error().to_command_json();
}

// Each test gets its own server, store and locks, so no queued reply, token or session generation
// passes from one test to the next.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.set("MAVLET_CORE_URL", server_.origin()); }

  // Writes the pair straight into the store, without change_session, so the generation stays as it
  // is. That is enough here because no refresh is in flight when the tests call it.
  void sign_in(const std::string& access = "a1", const std::string& refresh = "r1") {
    store_.put_raw(kAccessTokenKey, access);
    store_.put_raw(kRefreshTokenKey, refresh);
  }

  // The URL is built on each call, so it follows the value MAVLET_CORE_URL has at that moment.
  Outcome<nlohmann::json> get_thing(FailureMapping mapping = FailureMapping::ServiceError) {
    return authed_data(credentials(), get_request(api_url("/thing")), "thing", mapping);
  }

  // One "target authorization" text per request in recorded order, with "-" where no Authorization
  // header was sent, as in "/api/v1/auth/refresh -".
  std::vector<std::string> authorizations() const {
    std::vector<std::string> seen;
    for (const RecordedRequest& r : server_.requests()) {
      seen.push_back(r.target + " " + r.header("Authorization").value_or("-"));
    }
    return seen;
  }

  std::optional<std::string> stored(std::string_view key) const { return store_.peek(key); }

  // Holds references to the fixture's members, so a call running on another thread must be
  // finished before the test ends.
  Credentials credentials() { return {store_, locks_}; }

  test::ScopedEnv env_;
  ScriptServer server_;
  MemorySecretStore store_;
  SessionLocks locks_;
};

// One row of the refresh table. The pair starts as a1 and r1 in each row, and nullopt afterwards
// means the key is gone from the store.
struct RoadCase {
  std::string name;
  std::vector<ScriptedReply> replies;  // in the order the requests arrive
  std::string outcome;
  std::vector<std::string> requests;  // target and Authorization of each request
  std::optional<std::string> access_after;
  std::optional<std::string> refresh_after;
};

// Each row scripts one command from first request to final outcome. In the second row a1 gets 401,
// the refresh brings a2 and r2, and the resend with a2 yields "ok [1]". Only a refresh answered
// 401 or 403 costs the user the pair; a 500 or an incomplete pair leaves a1 and r1 in place, so a
// later command can try again.
TEST_F(ClientTest, RefreshRoad) {
  // The 300 row sends no Location header, so the client takes it as a final reply and not as a
  // redirect to follow. The 204 and "<html>" rows succeed by status but fail in reply_data, which
  // needs JSON. Object keys come out sorted, hence "a" before "b" in the first row.
  const std::vector<RoadCase> cases = {
      {"plain success",
       {json_reply(200, R"({"data":{"b":1,"a":2}})")},
       R"(ok {"a":2,"b":1})",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"401, refresh, resend succeeds",
       {json_reply(401, "{}"), pair_reply("a2", "r2"), json_reply(200, R"({"data":[1]})")},
       "ok [1]",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -", "/api/v1/thing Bearer a2"},
       "a2",
       "r2"},
      {"resend answered 401 again: no second refresh",
       {json_reply(401, ""), pair_reply("a2", "r2"), json_reply(401, "not an envelope")},
       R"(err "upstream error: thing failed: 401 Unauthorized")",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -", "/api/v1/thing Bearer a2"},
       "a2",
       "r2"},
      {"403 goes straight to the mapping",
       {json_reply(403, R"({"error":{"code":"FORBIDDEN","message":"no"}})")},
       R"(err {"code":"FORBIDDEN","message":"no"})",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"refresh refused with 403 deletes the pair",
       {json_reply(401, ""), json_reply(403, "")},
       R"(err "not authenticated")",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -"},
       std::nullopt,
       std::nullopt},
      {"refresh refused with 401 deletes the pair",
       {json_reply(401, ""), json_reply(401, "")},
       R"(err "not authenticated")",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -"},
       std::nullopt,
       std::nullopt},
      {"refresh answered 500 keeps the pair",
       {json_reply(401, ""), json_reply(500, "oops")},
       R"(err "upstream error: token refresh failed: 500 Internal Server Error")",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -"},
       "a1",
       "r1"},
      {"refresh data without refreshToken is a network error",
       {json_reply(401, ""), json_reply(200, R"({"data":{"accessToken":"a2"}})")},
       R"(err "network error")",
       {"/api/v1/thing Bearer a1", "/api/v1/auth/refresh -"},
       "a1",
       "r1"},
      {"error envelope through map_api_error",
       {json_reply(409, R"({"error":{"code":"X","message":"Y","details":{"a":[1]}}})")},
       R"(err {"code":"X","message":"Y"})",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"an HTML body falls back to the status text",
       {ScriptedReply::text(409, "<html>conflict</html>")},
       R"(err "upstream error: thing failed: 409 Conflict")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"an envelope missing its message is no service error",
       {json_reply(400, R"({"error":{"code":"X"}})")},
       R"(err "upstream error: thing failed: 400 Bad Request")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"299 is success",
       {json_reply(299, R"({"data":null})")},
       "ok null",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"300 is failure",
       {json_reply(300, "")},
       R"(err "upstream error: thing failed: 300 Multiple Choices")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"a code without a phrase",
       {json_reply(599, "")},
       R"(err "upstream error: thing failed: 599 <unknown status code>")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"empty 2xx body",
       {json_reply(204, "")},
       R"(err "network error")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
      {"2xx body that is not JSON",
       {json_reply(200, "<html>")},
       R"(err "network error")",
       {"/api/v1/thing Bearer a1"},
       "a1",
       "r1"},
  };
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server, store and locks for each row: a reply left unused or a token renewed by one
    // row would otherwise change the next.
    ScriptServer server;
    // Replaces the address set in SetUp and must come before api_url below, or the request would
    // go to the fixture's server.
    env_.set("MAVLET_CORE_URL", server.origin());
    MemorySecretStore store;
    SessionLocks locks;
    store.put_raw(kAccessTokenKey, "a1");
    store.put_raw(kRefreshTokenKey, "r1");
    for (const ScriptedReply& reply : c.replies) server.push(reply);

    auto outcome = authed_data({store, locks}, get_request(api_url("/thing")), "thing",
                               FailureMapping::ServiceError);
    EXPECT_EQ(outcome_text(outcome), c.outcome);
    std::vector<std::string> seen;
    for (const RecordedRequest& r : server.requests()) {
      seen.push_back(r.target + " " + r.header("Authorization").value_or("-"));
    }
    // Comparing the whole list also catches a request too many, such as a second refresh after the
    // resend got 401.
    EXPECT_EQ(seen, c.requests);
    EXPECT_EQ(store.peek(kAccessTokenKey), c.access_after);
    EXPECT_EQ(store.peek(kRefreshTokenKey), c.refresh_after);
  }
}

// A service that redirects a sign-in or a token refresh to another origin with 307 or 308 would
// have the password or the refresh token sent there: the request fails as a network error, the
// other listener receives nothing, and the stored pair stays as it was.
TEST_F(ClientTest, SignInAndRefreshFollowNoRedirectToAnotherOrigin) {
  // These two statuses make a client repeat the method and body at the new address, whereas
  // libcurl may turn a POST into a GET on 301, 302 or 303.
  for (const int status : {307, 308}) {
    SCOPED_TRACE(status);
    ScriptServer elsewhere;
    // The harness has a store of its own, so the failed sign-in is checked there and the refresh
    // below uses the fixture's store.
    test::CommandHarness harness;
    server_.push(ScriptedReply::redirect(status, elsewhere.url("/api/v1/auth/login")));
    EXPECT_EQ(harness.call("auth_login", R"({"args":{"email":"s@x.ir","password":"pw"}})"),
              R"(err "network error")");
    EXPECT_EQ(harness.store.peek(kAccessTokenKey), std::nullopt);

    // Puts a1 and r1 in place for the refresh half; the 401 that follows is what makes the client
    // send the refresh token at all.
    sign_in("a1", "r1");
    server_.push(json_reply(401, ""));
    server_.push(ScriptedReply::redirect(status, elsewhere.url(kRefreshPath)));
    EXPECT_EQ(outcome_text(get_thing()), R"(err "network error")");
    EXPECT_EQ(stored(kAccessTokenKey), "a1");
    EXPECT_EQ(stored(kRefreshTokenKey), "r1");

    // No connection is a stronger result than no request: the client gave up before it even
    // reached out to the other origin.
    EXPECT_EQ(elsewhere.connection_count(), 0u);
    EXPECT_EQ(elsewhere.request_count(), 0u);
  }
  // Three requests per status, namely sign-in, refused GET and refresh, make six. Index 0 is the
  // first sign-in and index 2 the first refresh, and their bodies show that the secrets did go to
  // the service itself.
  const auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].body, R"({"email":"s@x.ir","password":"pw"})");
  EXPECT_EQ(seen[2].body, R"({"refreshToken":"r1"})");
}

// An answer far larger than any the service gives is refused whole, not handed to the page.
TEST_F(ClientTest, AnOversizedAnswerIsRefused) {
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "a1");
  // The text grows until it passes kWholeBodyCap, and the closing "{}" takes up the last comma.
  // The result is valid JSON, so its size is the only reason left to refuse it.
  std::string items = R"({"data":[)";
  while (items.size() <= kWholeBodyCap) items += R"({"id":"product","title":"a game"},)";
  items += "{}]}";
  server_.push(json_reply(200, items));
  EXPECT_EQ(harness.call("api_get_library"), R"(err "upstream error: reply larger than 8 MiB")");
}

// A refresh token alone starts no refresh: that happens only after a 401, and without an access
// token there is no first request to be refused.
TEST_F(ClientTest, NoAccessTokenSendsNothing) {
  store_.put_raw(kRefreshTokenKey, "r1");
  EXPECT_EQ(outcome_text(get_thing()), R"(err "not authenticated")");
  EXPECT_EQ(server_.request_count(), 0u);
}

// The single request is the refused GET. The access token stays because the pair is deleted only
// when the service itself refuses a refresh.
TEST_F(ClientTest, RefreshWithoutRefreshTokenIsNotAuthenticated) {
  store_.put_raw(kAccessTokenKey, "a1");
  server_.push(json_reply(401, ""));
  EXPECT_EQ(outcome_text(get_thing()), R"(err "not authenticated")");
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(stored(kAccessTokenKey), "a1");
}

// A store that cannot be read must not look like a signed-out user, so the error differs from "not
// authenticated" even though nothing is sent in either case.
TEST_F(ClientTest, StoreFailureIsSecureStoreAndSendsNothing) {
  sign_in();
  store_.fail_on(Op::Get, kAccessTokenKey);
  EXPECT_EQ(outcome_text(get_thing()), R"(err "secure store error")");
  EXPECT_EQ(server_.request_count(), 0u);
}

// The client checks header values before it hands anything to libcurl. A line break would end the
// Authorization line and start a further header; bytes 0x01 and 0x7F are refused by the same
// check.
TEST_F(ClientTest, TokenWithControlCharacterFailsBeforeSending) {
  for (const std::string& token : {std::string("a\r\nX-Evil: 1"), std::string("a\nb"),
                                   std::string("a\x01"), std::string("a\x7f")}) {
    store_.put_raw(kAccessTokenKey, token);
    EXPECT_EQ(outcome_text(get_thing()), R"(err "network error")");
  }
  // Counted after the loop, so it covers all the tokens together.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(ClientTest, RefreshRequestCarriesOnlyTheRefreshToken) {
  // The quote in the refresh token shows that the body is built as JSON with escaping, not by
  // joining texts.
  sign_in("a1", "r\"1");
  server_.push(json_reply(401, ""));
  server_.push(pair_reply("a2", "r2"));
  // A reply without a "data" member counts as data in whole, so "{}" is enough for a success.
  server_.push(json_reply(200, "{}"));
  ASSERT_TRUE(get_thing());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, kRefreshPath);
  EXPECT_EQ(requests[1].body, R"({"refreshToken":"r\"1"})");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  EXPECT_FALSE(requests[1].header("Authorization"));
}

// The resend must be the same request apart from its token, or a change could be applied with
// missing parts after a refresh.
TEST_F(ClientTest, ResendRepeatsMethodQueryAndBody) {
  sign_in();
  server_.push(json_reply(401, ""));
  server_.push(pair_reply("a2", "r2"));
  server_.push(json_reply(200, "{}"));
  AuthedRequest request =
      json_request("PATCH", api_url("/thing"), {{"newPassword", "n"}, {"currentPassword", "c"}});
  request.query = {{"page", "2"}, {"q", "a b"}};
  ASSERT_TRUE(authed_data(credentials(), request, "thing", FailureMapping::ServiceError));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  // Index 0 is the refused request and index 2 the resend; index 1 is the refresh between them.
  // The blank in "a b" is encoded as "+", and the body's keys are sorted, so currentPassword comes
  // first although it was given second.
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(requests[i].method, "PATCH");
    EXPECT_EQ(requests[i].target, "/api/v1/thing?page=2&q=a+b");
    EXPECT_EQ(requests[i].body, R"({"currentPassword":"c","newPassword":"n"})");
  }
}

// The body is a complete error envelope, which ServiceError would turn into code NOT_FOUND.
// Getting the plain status text instead shows that the mapping, not the body, decides.
TEST_F(ClientTest, StatusOnlyMappingNeverReadsTheBody) {
  sign_in();
  server_.push(json_reply(404, R"({"error":{"code":"NOT_FOUND","message":"x"}})"));
  EXPECT_EQ(outcome_text(get_thing(FailureMapping::StatusOnly)),
            R"(err "upstream error: thing failed: 404 Not Found")");
  // Goes one level lower because authed_data hands back only data or an error, while the dropped
  // flag sits on the reply.
  auto reply = authed_reply(credentials(), get_request(api_url("/thing")),
                            read_for(FailureMapping::StatusOnly));
  // The second request got the handler's default 500; its body must have been dropped unread.
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->dropped);
}

TEST_F(ClientTest, AnotherTaskRenewedTheTokenMeanwhile) {
  // The stored token is no longer the one that was refused: resend with it, no refresh request.
  sign_in("a2", "r2");
  // Called directly with a1 as the refused token while the store holds a2. This is the state a
  // task finds when it gets the refresh lock after another task has finished renewing.
  auto renewed = refresh_tokens(credentials(), "a1");
  ASSERT_TRUE(renewed);
  EXPECT_EQ(*renewed, "a2");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(ClientTest, ThreeConcurrent401sCauseOneRefresh) {
  sign_in();
  int refreshes = 0;
  std::mutex mutex;
  // Answers by path and token rather than by order, since the order in which the threads' requests
  // arrive is not fixed. The refresh path is tested first because that request carries no
  // Authorization header. The mutex guards the counter in case requests are handled on several
  // threads.
  server_.set_handler([&](const RecordedRequest& request) {
    std::lock_guard guard(mutex);
    if (request.target == kRefreshPath) {
      ++refreshes;
      return pair_reply("a2", "r2");
    }
    if (request.header("Authorization") == "Bearer a1") return json_reply(401, "");
    return json_reply(200, R"({"data":"fine"})");
  });
  // All three first requests must be in flight together before any is answered.
  server_.hold_until_requests(3);
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 3; ++i) {
    // The async policy is needed: deferred calls would run one by one inside get, and the server
    // would wait in vain for three requests at once.
    calls.push_back(std::async(std::launch::async, [&] { return outcome_text(get_thing()); }));
  }
  for (auto& call : calls) EXPECT_EQ(call.get(), R"(ok "fine")");
  EXPECT_EQ(refreshes, 1);
  // Each of the three calls is sent once with a1 and once with a2, and ends_with adds 1 for every
  // request of the second kind.
  int resends_with_new_token = 0;
  for (const auto& seen : authorizations()) resends_with_new_token += seen.ends_with("Bearer a2");
  EXPECT_EQ(resends_with_new_token, 3);
  EXPECT_EQ(stored(kAccessTokenKey), "a2");
}

// A refresh still in flight when the session changes must not write or delete the pair after it.
struct SessionRaceCase {
  std::string name;
  ScriptedReply refresh_reply;
  bool sign_in_again;  // else sign out
  std::optional<std::string> access_after;
  std::optional<std::string> refresh_after;
};

// The refresh reply is held back at a gate while the session changes, then let through. The change
// bumps the generation, by which the refresh can tell that its answer belongs to an earlier
// session.
TEST_F(ClientTest, RefreshThatStraddlesSignInOrSignOutIsDiscarded) {
  // The first two rows guard against a late write of a2 and r2, the last against a late delete: a
  // 403 for r1 must not remove the newly stored b1 and s1.
  const std::vector<SessionRaceCase> cases = {
      {"sign-out, then the refresh succeeds", pair_reply("a2", "r2"), false, std::nullopt,
       std::nullopt},
      {"sign-in, then the refresh succeeds", pair_reply("a2", "r2"), true, "b1", "s1"},
      {"sign-in, then the refresh is refused", json_reply(403, ""), true, "b1", "s1"},
  };
  for (const SessionRaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptServer server;
    env_.set("MAVLET_CORE_URL", server.origin());
    MemorySecretStore store;
    SessionLocks locks;
    store.put_raw(kAccessTokenKey, "a1");
    store.put_raw(kRefreshTokenKey, "r1");
    const std::size_t gate = server.add_gate();
    ScriptedReply gated = c.refresh_reply;
    gated.gate = gate;
    server.push(json_reply(401, ""));
    server.push(gated);

    auto call = std::async(std::launch::async, [&] {
      return outcome_text(authed_data({store, locks}, get_request(api_url("/me")), "me",
                                      FailureMapping::ServiceError));
    });
    // The second request is the refresh, so from here on it has already been sent with r1.
    // Changing the session sooner could let the refresh start from the new state, and the race
    // would not be tested.
    ASSERT_TRUE(server.wait_for_requests(2));
    // Both keys change inside one call, under the pair lock. A refresh that kept this lock while
    // waiting for its reply would block the test here, as the gate opens only afterwards.
    change_session(locks, [&] {
      if (c.sign_in_again) {
        EXPECT_TRUE(store.set(kAccessTokenKey, "b1"));
        EXPECT_TRUE(store.set(kRefreshTokenKey, "s1"));
      } else {
        EXPECT_TRUE(store.remove(kAccessTokenKey));
        EXPECT_TRUE(store.remove(kRefreshTokenKey));
      }
    });
    server.open_gate(gate);
    // Even after a new sign-in the old command fails instead of being resent with b1, which may
    // belong to another account; the request count of 2 below confirms that there was no resend.
    EXPECT_EQ(call.get(), R"(err "not authenticated")");
    EXPECT_EQ(store.peek(kAccessTokenKey), c.access_after);
    EXPECT_EQ(store.peek(kRefreshTokenKey), c.refresh_after);
    EXPECT_EQ(server.request_count(), 2u);
  }
}

// The access token is written before the refresh token, so a failure of the second write leaves a2
// beside r1. The store error ends the command, and the request is not sent again with a2.
TEST_F(ClientTest, WriteFailureBetweenTheTwoTokens) {
  sign_in();
  store_.fail_on(Op::Set, kRefreshTokenKey);
  server_.push(json_reply(401, ""));
  server_.push(pair_reply("a2", "r2"));
  EXPECT_EQ(outcome_text(get_thing()), R"(err "secure store error")");
  EXPECT_EQ(stored(kAccessTokenKey), "a2");
  EXPECT_EQ(stored(kRefreshTokenKey), "r1");
  EXPECT_EQ(server_.request_count(), 2u);
}

TEST(CredentialsTest, OneSetOfSessionLocksPerProgram) {
  // Copies of a program's Services share its refresh; another program never waits on it.
  test::CommandHarness one;
  test::CommandHarness other;
  Services copy = one.services;
  // Addresses are compared because two separate lock sets could hold equal values and still let
  // two refreshes run at once.
  EXPECT_EQ(&credentials_of(one.services).store, &one.store);
  EXPECT_EQ(&credentials_of(one.services).locks, &credentials_of(copy).locks);
  EXPECT_NE(&credentials_of(one.services).locks, &credentials_of(other.services).locks);
}

}  // namespace
}  // namespace mavlet
