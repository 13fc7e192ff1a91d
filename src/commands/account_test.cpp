/*
 * Runs the account commands against a scripted service and an in-memory secret store, and compares
 * the answer text, the requests sent and the tokens left behind. Table cases go through
 * run_exchange_case, which takes a description, the command, its arguments, the scripted replies,
 * the expected answer and the expected requests, then optionally the tokens before and after.
 * Tests that need a failing store, an unreachable service or a held reply set up the environment
 * and harness by hand, with MAVLET_CORE_URL set before the command runs.
 */
#include "commands/account.hpp"

#include <gtest/gtest.h>

#include <future>

#include "testing/command_harness.hpp"
#include "testing/exchange_case.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

using test::ExchangeCase;
using test::json_reply;
using test::kSignedIn;
using test::kSignedOut;
using test::ScriptedReply;
using test::Tokens;

// The keys stand in the order the User record writes them and none is left out, so the same text
// serves as the service's reply and as the expected answer.
const std::string kUser =
    R"({"id":"u1","displayName":"Sara","email":"s@x.ir","emailVerified":true})";
// Bare members without braces, to be spliced into a data object. The values differ from the a1 and
// r1 that start out stored, so a test can tell a new pair from the old one.
const std::string kPair = R"("accessToken":"a2","refreshToken":"r2")";

// Covers both steps of signing in. The cases separate three kinds of failure: arguments that do
// not decode, where no request goes out; replies that do not decode, which end as "network error";
// and replies that decode but lack a needed member, which end as an upstream error naming the
// login.
TEST(AccountTest, SignIn) {
  const std::string login = R"({"args":{"email":" \n s@x.ir\u00a0","password":" pw "}})";
  // An expected request reads as method, path, Authorization value and body. The dash stands for
  // no Authorization header, so each case that uses this text also checks that sign-in sends no
  // token.
  const std::string login_request =
      R"(POST /api/v1/auth/login - {"email":"s@x.ir","password":" pw "})";
  // The first case has the user's keys out of order, an extra member and no emailVerified; the
  // answer is in record order, without the extra, and with false filled in. In the challenge case
  // the reply holds a complete pair and user, yet no tokens are listed as expected afterwards,
  // since the command returns before storing. The two totp cases show that the pair decides, not
  // the flag: mfaRequired true with a pair signs in, and without one it is an unexpected response
  // shape.
  const std::vector<ExchangeCase> cases = {
      {"full sign-in stores the pair and answers the user without extra keys",
       "auth_login",
       login,
       {json_reply(200,
                   R"({"data":{)" + kPair +
                       R"(,"user":{"extra":1,"email":"s@x.ir","id":"u1","displayName":"Sara"}}})")},
       R"(ok {"status":"authenticated","user":{"id":"u1","displayName":"Sara","email":"s@x.ir","emailVerified":false}})",
       {login_request},
       kSignedOut,
       Tokens{"a2", "r2"}},
      {"second factor asked: nothing stored even with tokens in the reply",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{"mfaRequired":true,"mfaToken":"m1",)" + kPair + R"(,"user":)" +
                            kUser + "}}")},
       R"(ok {"status":"mfaRequired","mfaToken":"m1"})",
       {login_request}},
      {"second factor without a challenge token",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{"mfaRequired":true,"mfaToken":null}})")},
       R"(err "upstream error: login: mfa challenge without token")",
       {login_request}},
      {"no refresh token in a full sign-in",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{"accessToken":"a2","user":)" + kUser + "}}")},
       R"(err "upstream error: login: unexpected response shape")",
       {login_request}},
      {"empty data",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{}})")},
       R"(err "upstream error: login: unexpected response shape")",
       {login_request}},
      {"no data member",
       "auth_login",
       login,
       {json_reply(200, R"({"user":{}})")},
       R"(err "network error")",
       {login_request}},
      {"a faulty user fails the whole reply even when a second factor is asked",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{"mfaRequired":true,"mfaToken":"m","user":{"id":5}}})")},
       R"(err "network error")",
       {login_request}},
      {"duplicate accessToken",
       "auth_login",
       login,
       {json_reply(200, R"({"data":{"accessToken":"a","accessToken":"b"}})")},
       R"(err "network error")",
       {login_request}},
      {"401 with the service's error: one request, pair untouched",
       "auth_login",
       login,
       {json_reply(401, R"({"error":{"code":"AUTH_INVALID","message":"رمز نادرست"}})")},
       R"(err {"code":"AUTH_INVALID","message":"رمز نادرست"})",
       {login_request}},
      {"500 with plain text",
       "auth_login",
       login,
       {ScriptedReply::text(500, "boom")},
       R"(err "upstream error: login failed: 500 Internal Server Error")",
       {login_request}},
      {"bad argument sends nothing",
       "auth_login",
       R"({"args":{"email":"e"}})",
       {},
       R"(err "invalid args `args` for command `auth_login`: missing field `password`")",
       {}},
      {"array form of three strings",
       "auth_login",
       R"({"args":["a","b","c"]})",
       {},
       R"(err "invalid args `args` for command `auth_login`: invalid length 3, expected fewer elements in array")",
       {}},
      {"array form of one string",
       "auth_login",
       R"({"args":["a"]})",
       {},
       R"(err "invalid args `args` for command `auth_login`: invalid length 1, expected struct LoginArgs with 2 elements")",
       {}},
      {"second factor: code trimmed, token unchanged, user answered",
       "auth_login_totp",
       R"({"args":{"mfaToken":" m1 ","code":" 123456\t"}})",
       {json_reply(200,
                   R"({"data":{)" + kPair + R"(,"user":)" + kUser + R"(,"mfaRequired":true}})")},
       "ok " + kUser,
       {R"(POST /api/v1/auth/login/totp - {"code":"123456","mfaToken":" m1 "})"},
       kSignedOut,
       Tokens{"a2", "r2"}},
      {"second factor asked again",
       "auth_login_totp",
       R"({"args":{"mfaToken":"m","code":"1"}})",
       {json_reply(200, R"({"data":{"mfaRequired":true,"mfaToken":"m2"}})")},
       R"(err "upstream error: login: unexpected response shape")",
       {R"(POST /api/v1/auth/login/totp - {"code":"1","mfaToken":"m"})"}},
      {"a code that is a number",
       "auth_login_totp",
       R"({"args":{"mfaToken":"m","code":123456}})",
       {},
       R"(err "invalid args `args` for command `auth_login_totp`: invalid type: integer `123456`, expected a string")",
       {}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// The service accepts the sign-in, but the store refuses the second write. The old pair is stored
// beforehand so that a token read or sent by mistake would show up.
TEST(AccountTest, SignInSendsNoTokenAndSecondWriteFailure) {
  test::ScriptServer server;
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "old-a");
  harness.store.put_raw(kRefreshTokenKey, "old-r");
  // Emptied after the setup, so the log compared below holds only what the command itself did.
  harness.store.clear_log();
  // Only the write of the refresh token fails; the access token, written first, goes through.
  harness.store.fail_on(MemorySecretStore::Op::Set, kRefreshTokenKey);
  server.push(json_reply(200, R"({"data":{)" + kPair + R"(,"user":)" + kUser + "}}"));
  // The user from the reply is not handed out: a pair that could not be stored in full makes the
  // whole command fail.
  EXPECT_EQ(harness.call("auth_login", R"({"args":{"email":"e","password":"p"}})"),
            R"(err "secure store error")");
  // No read before the request; the access token is already the new one.
  EXPECT_EQ(harness.store.log(),
            (std::vector<std::string>{"set access_token", "set refresh_token"}));
  // The first write is not rolled back, so the new access token stands beside the old refresh
  // token.
  EXPECT_EQ(harness.store.peek(kAccessTokenKey), "a2");
  EXPECT_EQ(harness.store.peek(kRefreshTokenKey), "old-r");
  // ASSERT and not EXPECT, because the next line indexes the first request.
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_FALSE(server.requests()[0].header("Authorization"));
}

TEST(AccountTest, Registration) {
  // The e-mail has spaces around it on purpose: registration sends it as typed, unlike sign-in,
  // and the expected request below keeps both spaces.
  const std::string args = R"({"args":{"email":" e@x.ir ","password":"p","displayName":"نام"}})";
  const std::string request =
      R"(POST /api/v1/auth/register - {"displayName":"نام","email":" e@x.ir ","password":"p"})";
  // Any success status counts, so 201 is decoded like 200. A 409 whose body holds the service's
  // error passes its code and message on, while a 502 with an empty body has none and falls back
  // to the status line with the word "register". No case lists tokens, because registration does
  // not touch the stored pair.
  const std::vector<ExchangeCase> cases = {
      {"answers the two keys only",
       "auth_register",
       args,
       {json_reply(201, R"({"data":{"verificationSent":false,"extra":1,"email":"e@x.ir"}})")},
       R"(ok {"email":"e@x.ir","verificationSent":false})",
       {request}},
      {"missing verificationSent",
       "auth_register",
       args,
       {json_reply(200, R"({"data":{"email":"e"}})")},
       R"(err "network error")",
       {request}},
      {"409 with the service's error",
       "auth_register",
       args,
       {json_reply(409, R"({"error":{"code":"EMAIL_TAKEN","message":"m"}})")},
       R"(err {"code":"EMAIL_TAKEN","message":"m"})",
       {request}},
      {"502 with an empty body",
       "auth_register",
       args,
       {ScriptedReply::text(502, "")},
       R"(err "upstream error: register failed: 502 Bad Gateway")",
       {request}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// Covers the two commands that look at the stored access token before deciding whether to send
// anything, including the refresh that a 401 sets off.
TEST(AccountTest, CurrentUserAndSignOut) {
  // The trailing space is part of the expected text: it separates the Authorization value from a
  // body that is empty.
  const std::string me = "GET /api/v1/auth/me Bearer a1 ";
  const std::string refresh = R"(POST /api/v1/auth/refresh - {"refreshToken":"r1"})";
  const std::string logout = "POST /api/v1/auth/logout Bearer a1 ";
  // Null means nobody is signed in, an error means it could not be found out. A 401 leads to one
  // refresh with r1: refused with 403, it deletes the pair and gives null; answered with a2 and
  // r2, it repeats the request with a2, and a second 401 gives null without another refresh, the
  // new pair staying stored; answered 502, it is an error. Other failures such as 404 or 500 give
  // null without a refresh. In the last sign-out case only r1 is stored: nothing is sent, yet r1
  // must still be removed.
  const std::vector<ExchangeCase> cases = {
      {"nothing stored: null, no traffic",
       "auth_current_user",
       "{}",
       {},
       "ok null",
       {},
       kSignedOut},
      {"only a refresh token: null, no traffic",
       "auth_current_user",
       "{}",
       {},
       "ok null",
       {},
       Tokens{std::nullopt, "r1"}},
      {"user without emailVerified and with extra members",
       "auth_current_user",
       "{}",
       {json_reply(200, R"({"data":{"id":"u1","displayName":"Sara","email":"s@x.ir","x":1}})")},
       R"(ok {"id":"u1","displayName":"Sara","email":"s@x.ir","emailVerified":false})",
       {me}},
      {"user without email",
       "auth_current_user",
       "{}",
       {json_reply(200, R"({"data":{"id":"u1","displayName":"Sara"}})")},
       R"(err "network error")",
       {me}},
      {"404 gives null and keeps the pair",
       "auth_current_user",
       "{}",
       {json_reply(404, R"({"error":{"code":"X","message":"Y"}})")},
       "ok null",
       {me}},
      {"500 gives null",
       "auth_current_user",
       "{}",
       {ScriptedReply::text(500, "")},
       "ok null",
       {me}},
      {"401 then a refused refresh deletes the pair",
       "auth_current_user",
       "{}",
       {json_reply(401, ""), json_reply(403, "")},
       "ok null",
       {me, refresh},
       kSignedIn,
       kSignedOut},
      {"401, refresh, 401 again: null with the new pair",
       "auth_current_user",
       "{}",
       {json_reply(401, ""), json_reply(200, R"({"data":{)" + kPair + "}}"), json_reply(401, "")},
       "ok null",
       {me, refresh, "GET /api/v1/auth/me Bearer a2 "},
       kSignedIn,
       Tokens{"a2", "r2"}},
      {"401 then a refresh that fails otherwise is an error",
       "auth_current_user",
       "{}",
       {json_reply(401, ""), ScriptedReply::text(502, "")},
       R"(err "upstream error: token refresh failed: 502 Bad Gateway")",
       {me, refresh}},
      {"sign-out tells the service, then deletes both",
       "auth_logout",
       "{}",
       {json_reply(500, "")},
       "ok null",
       {logout},
       kSignedIn,
       kSignedOut},
      {"sign-out with nothing stored sends nothing",
       "auth_logout",
       "{}",
       {},
       "ok null",
       {},
       Tokens{std::nullopt, "r1"},
       kSignedOut},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// The same dead service has opposite results: the current user cannot be determined, so that is an
// error, while signing out still succeeds.
TEST(AccountTest, ServiceUnreachable) {
  test::ScopedEnv env;
  // A port nobody listens on: the transport fails.
  env.set("MAVLET_CORE_URL", "http://127.0.0.1:1");
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "a1");
  harness.store.put_raw(kRefreshTokenKey, "r1");
  EXPECT_EQ(harness.call("auth_current_user"), R"(err "network error")");
  // A transport failure says nothing about the token, so it has to stay for the next attempt.
  EXPECT_EQ(harness.store.peek(kAccessTokenKey), "a1");
  // The result of the send is discarded, so the failed connection does not reach the answer and
  // both tokens are removed.
  EXPECT_EQ(harness.call("auth_logout"), "ok null");
  EXPECT_FALSE(harness.store.peek(kAccessTokenKey));
  EXPECT_FALSE(harness.store.peek(kRefreshTokenKey));
}

// Checks the order of the two removals through what is left when one of them fails.
TEST(AccountTest, SignOutDeleteFailures) {
  test::ScopedEnv env;
  // The request to the service fails as well, which sign-out ignores, so the error expected below
  // can come only from the store.
  env.set("MAVLET_CORE_URL", "http://127.0.0.1:1");
  // Each row names the key whose removal fails and says whether the access and the refresh token
  // remain. If the access token fails, the second removal is not tried and both remain; if the
  // refresh token fails, the access token is already gone.
  for (const auto& [key, access_left, refresh_left] :
       std::vector<std::tuple<std::string_view, bool, bool>>{{kAccessTokenKey, true, true},
                                                             {kRefreshTokenKey, false, true}}) {
    // A new harness for each row, so neither the injected failure nor the leftover tokens reach
    // the next one.
    test::CommandHarness harness;
    harness.store.put_raw(kAccessTokenKey, "a1");
    harness.store.put_raw(kRefreshTokenKey, "r1");
    harness.store.fail_on(MemorySecretStore::Op::Remove, key);
    EXPECT_EQ(harness.call("auth_logout"), R"(err "secure store error")");
    EXPECT_EQ(harness.store.peek(kAccessTokenKey).has_value(), access_left);
    EXPECT_EQ(harness.store.peek(kRefreshTokenKey).has_value(), refresh_left);
  }
}

// Covers the commands that send the stored access token. The cases give no starting tokens except
// the last, and the expected requests show that a1 is then the one in use.
TEST(AccountTest, ProfilePasswordAndVerification) {
  // A display name of two spaces is sent and returned as it is, since this command does not trim.
  // The password change looks only at the status on success: 204 without a body and 200 with
  // "<html>" both give null, whereas a 400 has its body read for the code and message. The resend
  // does need its body, so a sent member outside data is an error and not false. Signed out, the
  // profile update fails before a request is made.
  const std::vector<ExchangeCase> cases = {
      {"display name sent untrimmed",
       "auth_update_profile",
       R"({"displayName":"  "})",
       {json_reply(200, R"({"data":{"id":"u1","displayName":"  ","email":"e"}})")},
       R"(ok {"id":"u1","displayName":"  ","email":"e","emailVerified":false})",
       {R"(PATCH /api/v1/auth/profile Bearer a1 {"displayName":"  "})"}},
      {"profile reply without email",
       "auth_update_profile",
       R"({"displayName":"n"})",
       {json_reply(200, R"({"data":{"id":"u1","displayName":"n"}})")},
       R"(err "network error")",
       {R"(PATCH /api/v1/auth/profile Bearer a1 {"displayName":"n"})"}},
      {"password change answered 204",
       "auth_change_password",
       R"({"newPassword":"b","currentPassword":"a"})",
       {ScriptedReply::text(204, "")},
       "ok null",
       {R"(POST /api/v1/auth/change-password Bearer a1 {"currentPassword":"a","newPassword":"b"})"}},
      {"password change answered 200 with a body that is not JSON",
       "auth_change_password",
       R"({"currentPassword":"","newPassword":""})",
       {ScriptedReply::text(200, "<html>")},
       "ok null",
       {R"(POST /api/v1/auth/change-password Bearer a1 {"currentPassword":"","newPassword":""})"}},
      {"password change refused by the service",
       "auth_change_password",
       R"({"currentPassword":"a","newPassword":"b"})",
       {json_reply(400, R"({"error":{"code":"BAD_PASSWORD","message":"m"}})")},
       R"(err {"code":"BAD_PASSWORD","message":"m"})",
       {R"(POST /api/v1/auth/change-password Bearer a1 {"currentPassword":"a","newPassword":"b"})"}},
      {"resend answered false",
       "auth_resend_verification",
       "{}",
       {json_reply(200, R"({"data":{"sent":false}})")},
       "ok false",
       {"POST /api/v1/auth/email/verify/resend Bearer a1 "}},
      {"resend with sent outside data",
       "auth_resend_verification",
       "{}",
       {json_reply(200, R"({"sent":true})")},
       R"(err "network error")",
       {"POST /api/v1/auth/email/verify/resend Bearer a1 "}},
      {"resend with an HTML failure",
       "auth_resend_verification",
       "{}",
       {ScriptedReply::text(503, "<html>")},
       R"(err "upstream error: resend verification failed: 503 Service Unavailable")",
       {"POST /api/v1/auth/email/verify/resend Bearer a1 "}},
      {"not signed in",
       "auth_update_profile",
       R"({"displayName":"n"})",
       {},
       R"(err "not authenticated")",
       {},
       kSignedOut},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

}  // namespace
}  // namespace mavlet

namespace mavlet {
namespace {

// Sign-out while another command's token refresh is still on the wire: once the sign-out has
// answered, neither token may come back, and nobody is signed in without asking the service.
TEST(AccountTest, SignOutDuringARefreshStaysSignedOut) {
  // The harness is used from two threads here, and the gate fixes the order of events so that the
  // outcome does not depend on timing.
  test::ScriptServer server;
  test::ScopedEnv env;
  env.set("MAVLET_CORE_URL", server.origin());
  test::CommandHarness harness;
  harness.store.put_raw(kAccessTokenKey, "a1");
  harness.store.put_raw(kRefreshTokenKey, "r1");
  const std::size_t gate = server.add_gate();
  // Replies are chosen by path and not queued, because the requests come from two commands at
  // once. Everything except the refresh and the sign-out gets 401, which is what drives the
  // library command into its refresh.
  server.set_handler([&](const test::RecordedRequest& request) {
    if (request.target == "/api/v1/auth/refresh") {
      ScriptedReply reply = json_reply(200, R"({"data":{)" + kPair + "}}");
      // The reply with the new pair is held back until open_gate, which keeps the refresh on the
      // wire for as long as the test needs.
      reply.gate = gate;
      return reply;
    }
    if (request.target == "/api/v1/auth/logout") return json_reply(204, "");
    return json_reply(401, "");
  });

  // The async policy gives the command its own thread; it blocks on the held refresh while this
  // thread goes on to sign out.
  auto library = std::async(std::launch::async, [&] { return harness.call("api_get_library"); });
  // Without this wait the sign-out could run first, and the library command would find no token
  // and never start a refresh.
  ASSERT_TRUE(server.wait_for_requests(2));  // the library request and the gated refresh
  // The gate is still closed, so this also shows that sign-out does not wait for the refresh to
  // finish.
  EXPECT_EQ(harness.call("auth_logout"), "ok null");
  server.open_gate(gate);
  // The refresh now succeeds with a2 and r2, but the session it belonged to has ended: the pair is
  // dropped and the command reports that nobody is signed in.
  EXPECT_EQ(library.get(), R"(err "not authenticated")");

  // Checked after library.get(), when the late refresh has been dealt with and could no longer
  // write.
  EXPECT_FALSE(harness.store.peek(kAccessTokenKey));
  EXPECT_FALSE(harness.store.peek(kRefreshTokenKey));
  // An unchanged count proves that null came from the empty store, not from the handler's 401.
  const std::size_t requests = server.request_count();
  EXPECT_EQ(harness.call("auth_current_user"), "ok null");
  EXPECT_EQ(server.request_count(), requests);
}

}  // namespace
}  // namespace mavlet
