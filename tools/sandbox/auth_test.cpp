/*
 * Drives the sign-in endpoints through whole requests and checks status, error code and the effect
 * on later requests. Tests start with a sandbox of their own, so accounts, tokens and the clock
 * carry nothing over from one to the next. Expiry is reached by moving the clock of the sandbox
 * through its control endpoint instead of waiting. The usual pattern is to sign in, change
 * something, and then use old and new tokens to see which ones still work. The last test adds a
 * second thread, because it needs one reply held back while other requests go on.
 */
#include "auth.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

// An ASSERT inside a helper leaves only the helper: the test that called it goes on, with the
// failure recorded. gtest allows ASSERT only in functions that return void, so this one returns
// nothing.
void advance_clock(Sandbox& sandbox, long long seconds) {
  Response response = call(sandbox, "POST", "/_sandbox/clock", {{"advanceSeconds", seconds}});
  ASSERT_EQ(response.status, 200) << response.body;
}

// Sends the body byte for byte. The cases with a repeated member, trailing text or no JSON at all
// could not be expressed as a json value. An empty content_type leaves the header out altogether.
Response raw_post(Sandbox& sandbox, const std::string& target, const std::string& body,
                  const std::string& content_type = "application/json") {
  Pairs headers = {{"Host", "127.0.0.1"}};
  if (!content_type.empty()) headers.emplace_back("Content-Type", content_type);
  return handle(sandbox, make_request("POST", target, std::move(headers), body));
}

struct RefusalCase {
  const char* name;
  std::string body;
  std::string content_type;
  int status;
  const char* code;
};

// Three kinds of bad body are told apart by status although they share one error code: 400 when
// the text does not parse, 422 when it parses but has the wrong shape, 415 when the content type
// is not JSON.
TEST(Login, RefusesWhatTheServiceWouldRefuse) {
  auto sandbox = new_sandbox();
  // Several bodies carry the right credentials on purpose. With trailing text, a wrong content
  // type or an array, only the form of the request can be the reason for the refusal. In the
  // repeated member case, a parser that let the last value win would sign the user in.
  const RefusalCase cases[] = {
      {"wrong password", R"({"email":"demo@example.com","password":"nope-nope"})",
       "application/json", 401, "AUTH_INVALID"},
      {"unknown address", R"({"email":"nobody@example.com","password":"demo-pass"})",
       "application/json", 401, "AUTH_INVALID"},
      {"missing password", R"({"email":"demo@example.com"})", "application/json", 422,
       "VALIDATION_FAILED"},
      {"password not a string", R"({"email":"demo@example.com","password":12345678})",
       "application/json", 422, "VALIDATION_FAILED"},
      {"empty email", R"({"email":"  ","password":"demo-pass"})", "application/json", 422,
       "VALIDATION_FAILED"},
      {"not JSON", "email=demo@example.com", "application/json", 400, "VALIDATION_FAILED"},
      {"an array", R"(["demo@example.com","demo-pass"])", "application/json", 422,
       "VALIDATION_FAILED"},
      {"a member twice", R"({"email":"demo@example.com","password":"x","password":"demo-pass"})",
       "application/json", 400, "VALIDATION_FAILED"},
      {"trailing text", R"({"email":"demo@example.com","password":"demo-pass"} x)",
       "application/json", 400, "VALIDATION_FAILED"},
      {"no content type", R"({"email":"demo@example.com","password":"demo-pass"})", "", 415,
       "VALIDATION_FAILED"},
      {"form content type", R"({"email":"demo@example.com","password":"demo-pass"})",
       "application/x-www-form-urlencoded", 415, "VALIDATION_FAILED"},
  };
  for (const auto& c : cases) {
    Response response = raw_post(*sandbox, "/api/v1/auth/login", c.body, c.content_type);
    EXPECT_EQ(response.status, c.status) << c.name << ": " << response.body;
    EXPECT_EQ(error_code(response), c.code) << c.name;
    EXPECT_TRUE(is_persian(error_message(response))) << c.name;
  }
}

TEST(Login, SameRefusalForUnknownAddressAndWrongPassword) {
  auto sandbox = new_sandbox();
  Response unknown = call(*sandbox, "POST", "/api/v1/auth/login",
                          {{"email", "nobody@example.com"}, {"password", kDemoPassword}});
  Response wrong = call(*sandbox, "POST", "/api/v1/auth/login",
                        {{"email", kDemoEmail}, {"password", "wrong-password"}});
  // Comparing the whole bodies also catches a difference in wording that equal status and code
  // would hide.
  EXPECT_EQ(unknown.body, wrong.body);
}

TEST(Login, SignsInWithTokensAndTheUser) {
  auto sandbox = new_sandbox();
  // The address is matched trimmed and without regard to case, as a person types it.
  Response response = call(*sandbox, "POST", "/api/v1/auth/login",
                           {{"email", "  Demo@Example.com \n"}, {"password", kDemoPassword}});
  ASSERT_EQ(response.status, 200) << response.body;
  json data = body_of(response)["data"];
  EXPECT_EQ(data["mfaRequired"], false);
  EXPECT_TRUE(data["accessToken"].is_string());
  EXPECT_TRUE(data["refreshToken"].is_string());
  // The two tokens have to differ, since each is accepted only in its own place.
  EXPECT_NE(data["accessToken"], data["refreshToken"]);
  EXPECT_EQ(data["user"]["email"], kDemoEmail);
  EXPECT_EQ(data["user"]["emailVerified"], true);
  // Exactly the four public members: a field added to the user record by accident fails here.
  EXPECT_EQ(data["user"].size(), 4u);
}

// Blanks and letter case count in a password, unlike in an address. The check is only "not 200"
// because the reasons differ: the empty password is refused as missing input with 422, before it
// is compared.
TEST(Login, PasswordIsComparedExactly) {
  auto sandbox = new_sandbox();
  for (const char* password : {" demo-pass", "demo-pass ", "DEMO-PASS", ""}) {
    Response response = call(*sandbox, "POST", "/api/v1/auth/login",
                             {{"email", kDemoEmail}, {"password", password}});
    EXPECT_NE(response.status, 200) << "'" << password << "'";
  }
}

TEST(Login, UnverifiedAccountSignsInAndSaysSo) {
  auto sandbox = new_sandbox();
  json data = sign_in(*sandbox, kUnverifiedEmail);
  EXPECT_EQ(data["user"]["emailVerified"], false);
}

// Passes the password step of the account with a second factor and returns the challenge. The
// absence of accessToken and user shows that the password alone has not signed anyone in.
json start_mfa(Sandbox& sandbox) {
  json data = sign_in(sandbox, kMfaEmail);
  EXPECT_EQ(data["mfaRequired"], true);
  EXPECT_FALSE(data.contains("accessToken"));
  EXPECT_FALSE(data.contains("user"));
  return data;
}

// Reads nothing but mfaToken from the challenge, so a hand-made object serves as well as one from
// start_mfa.
Response totp(Sandbox& sandbox, const json& challenge, const std::string& code) {
  return call(sandbox, "POST", "/api/v1/auth/login/totp",
              {{"code", code}, {"mfaToken", challenge["mfaToken"]}});
}

TEST(SecondFactor, CodeCompletesTheSignInOnce) {
  auto sandbox = new_sandbox();
  json challenge = start_mfa(*sandbox);
  // One wrong code costs an attempt but not the challenge, which is why the next request can still
  // succeed.
  Response wrong = totp(*sandbox, challenge, "654321");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(error_code(wrong), "MFA_INVALID");

  // The blanks around the code are trimmed before it is compared.
  Response right = totp(*sandbox, challenge, " 123456 ");
  ASSERT_EQ(right.status, 200) << right.body;
  json data = body_of(right)["data"];
  EXPECT_EQ(data["user"]["email"], kMfaEmail);
  // Uses the token for a real request, since a token in the reply need not be one the service
  // accepts.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/auth/me", data["accessToken"])["email"], kMfaEmail);

  // The challenge is spent: the interface must start over, which AUTH_INVALID tells it.
  Response again = totp(*sandbox, challenge, kMfaCode);
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(error_code(again), "AUTH_INVALID");
}

// Each attempt starts a new challenge because a successful one is spent. That way the refusal of
// the second attempt can only come from the recovery code.
TEST(SecondFactor, RecoveryCodeWorksOnce) {
  auto sandbox = new_sandbox();
  std::string code = kMfaRecoveryCodes[0];
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(totp(*sandbox, start_mfa(*sandbox), typed).status, 200);
  // Sent in its original upper case, so letter case cannot explain the refusal. MFA_INVALID says
  // that the challenge was fine and the code was not.
  Response reused = totp(*sandbox, start_mfa(*sandbox), code);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(error_code(reused), "MFA_INVALID");
  // The second code still works: using one leaves the rest in place.
  EXPECT_EQ(totp(*sandbox, start_mfa(*sandbox), kMfaRecoveryCodes[1]).status, 200);
}

TEST(SecondFactor, ChallengeEndsAfterTooManyWrongCodes) {
  auto sandbox = new_sandbox();
  json challenge = start_mfa(*sandbox);
  // Runs four times with a limit of five, and these wrong codes leave the challenge alive. The
  // fifth, after the loop, ends it and changes the error code.
  for (int i = 1; i < kMfaMaxFailures; ++i) {
    EXPECT_EQ(error_code(totp(*sandbox, challenge, "000000")), "MFA_INVALID");
  }
  EXPECT_EQ(error_code(totp(*sandbox, challenge, "000000")), "AUTH_INVALID");
  // The right code no longer helps, because the challenge has been removed.
  EXPECT_EQ(error_code(totp(*sandbox, challenge, kMfaCode)), "AUTH_INVALID");
}

TEST(SecondFactor, ChallengeExpires) {
  auto sandbox = new_sandbox();
  json challenge = start_mfa(*sandbox);
  // The limit is 300 seconds, so this moves to 301, just past it.
  advance_clock(*sandbox, kMfaChallengeTtl + 1);
  EXPECT_EQ(error_code(totp(*sandbox, challenge, kMfaCode)), "AUTH_INVALID");
}

TEST(SecondFactor, UnknownChallengeAndBadBodies) {
  auto sandbox = new_sandbox();
  // A token that was never issued gets the same code as a spent or expired challenge.
  EXPECT_EQ(error_code(totp(*sandbox, {{"mfaToken", "mfa_made_up"}}, kMfaCode)), "AUTH_INVALID");
  Response missing = call(*sandbox, "POST", "/api/v1/auth/login/totp", {{"code", kMfaCode}});
  EXPECT_EQ(missing.status, 422);
  // The digits are right but come as a number. The type is refused before the challenge is looked
  // up, so it does not matter that "mfa_x" is unknown.
  Response number =
      call(*sandbox, "POST", "/api/v1/auth/login/totp", {{"code", 123456}, {"mfaToken", "mfa_x"}});
  EXPECT_EQ(number.status, 422);
}

// Registration answers no tokens, so the test signs in separately and then checks what was stored.
TEST(Register, CreatesAnAccountThatCanSignIn) {
  auto sandbox = new_sandbox();
  Response response = call(*sandbox, "POST", "/api/v1/auth/register",
                           {{"displayName", " مریم "},
                            {"email", "maryam@example.com"},
                            {"password", "a-long-password"}});
  ASSERT_EQ(response.status, 201) << response.body;
  // The parentheses are needed because the preprocessor does not treat braces as grouping and
  // would split the macro arguments at the commas inside them.
  EXPECT_EQ(body_of(response)["data"],
            (json{{"email", "maryam@example.com"}, {"verificationSent", true}}));
  Response login = call(*sandbox, "POST", "/api/v1/auth/login",
                        {{"email", "maryam@example.com"}, {"password", "a-long-password"}});
  ASSERT_EQ(login.status, 200);
  json user = body_of(login)["data"]["user"];
  // Stored without the blanks it was sent with.
  EXPECT_EQ(user["displayName"], "مریم");
  EXPECT_EQ(user["emailVerified"], false);
  std::string token = body_of(login)["data"]["accessToken"];
  // A new account has an empty library and not a missing one, thanks to the entry that
  // registration creates.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/library", token)["items"], json::array());
}

TEST(Register, RefusesTakenAddressesAndBadFields) {
  auto sandbox = new_sandbox();
  struct Case {
    const char* name;
    json body;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"taken, other case",
       {{"displayName", "x"}, {"email", "DEMO@example.com"}, {"password", "long-enough"}},
       409,
       "EMAIL_TAKEN"},
      {"no domain dot",
       {{"displayName", "x"}, {"email", "a@localhost"}, {"password", "long-enough"}},
       422,
       "VALIDATION_FAILED"},
      {"blank inside address",
       {{"displayName", "x"}, {"email", "a b@example.com"}, {"password", "long-enough"}},
       422,
       "VALIDATION_FAILED"},
      {"seven characters",
       {{"displayName", "x"}, {"email", "new@example.com"}, {"password", "1234567"}},
       422,
       "VALIDATION_FAILED"},
      {"blank name",
       {{"displayName", " \u00a0"}, {"email", "new@example.com"}, {"password", "long-enough"}},
       422,
       "VALIDATION_FAILED"},
      {"missing name",
       {{"email", "new@example.com"}, {"password", "long-enough"}},
       422,
       "VALIDATION_FAILED"},
  };
  for (const auto& c : cases) {
    Response response = call(*sandbox, "POST", "/api/v1/auth/register", c.body);
    EXPECT_EQ(response.status, c.status) << c.name << ": " << response.body;
    EXPECT_EQ(error_code(response), c.code) << c.name;
    EXPECT_TRUE(is_persian(error_message(response))) << c.name;
  }
  // Eight Persian letters are eight characters, though sixteen bytes.
  Response persian =
      call(*sandbox, "POST", "/api/v1/auth/register",
           {{"displayName", "x"}, {"email", "fa@example.com"}, {"password", "رمزعبور۸"}});
  EXPECT_EQ(persian.status, 201) << persian.body;
}

// Returns the whole response, so that callers can test refusals as well as read the new pair.
Response refresh(Sandbox& sandbox, const std::string& refresh_token) {
  return call(sandbox, "POST", "/api/v1/auth/refresh", {{"refreshToken", refresh_token}});
}

TEST(Refresh, RotatesThePairAndRetiresTheOldOne) {
  auto sandbox = new_sandbox();
  json first = sign_in(*sandbox, kDemoEmail);
  Response response = refresh(*sandbox, first["refreshToken"]);
  ASSERT_EQ(response.status, 200) << response.body;
  json second = body_of(response)["data"];
  EXPECT_NE(second["accessToken"], first["accessToken"]);
  EXPECT_NE(second["refreshToken"], first["refreshToken"]);
  // The old access token had not expired; the refresh alone made it invalid.
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, first["accessToken"]).status, 401);
  EXPECT_EQ(get_data(*sandbox, "/api/v1/auth/me", second["accessToken"])["email"], kDemoEmail);
}

// The first token is used twice. The first use rotates the pair; the second is recognised through
// the retired index and ends the whole session.
TEST(Refresh, ReuseOfARetiredTokenEndsTheSignIn) {
  auto sandbox = new_sandbox();
  json first = sign_in(*sandbox, kDemoEmail);
  json second = body_of(refresh(*sandbox, first["refreshToken"]))["data"];
  Response reused = refresh(*sandbox, first["refreshToken"]);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(error_code(reused), "AUTH_REFRESH_FAILED");
  EXPECT_TRUE(is_persian(error_message(reused)));
  // Both holders of the stolen token are signed out, the rightful one included.
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, second["accessToken"]).status, 401);
  // The second refresh token was never used, but its session no longer exists.
  EXPECT_EQ(refresh(*sandbox, second["refreshToken"]).status, 401);
}

TEST(Refresh, RefusesUnknownTokensAndBadBodies) {
  auto sandbox = new_sandbox();
  EXPECT_EQ(error_code(refresh(*sandbox, "rt_made_up")), "AUTH_REFRESH_FAILED");
  // A valid access token is sent where a refresh token belongs. Only the refresh indexes are
  // searched there, so it counts as unknown.
  std::string access = access_token(*sandbox);
  // An access token is no refresh token.
  EXPECT_EQ(refresh(*sandbox, access).status, 401);
  // A missing member and a null one are both refused as input errors with 422, unlike an unknown
  // token with its 401.
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/refresh", json::object()).status, 422);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/refresh", {{"refreshToken", nullptr}}).status,
            422);
}

TEST(Refresh, AccessTokenExpiresAndTheRefreshRoadRenewsIt) {
  // The argument is the lifetime of access tokens in seconds, as expiresIn confirms below.
  auto sandbox = new_sandbox(60);
  json pair = sign_in(*sandbox, kDemoEmail);
  EXPECT_EQ(pair["expiresIn"], 60);
  // Tests both sides of the limit: at 59 of 60 seconds the token still works, and one second more
  // reaches the expiry moment, which already counts as expired.
  advance_clock(*sandbox, 59);
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, pair["accessToken"]).status, 200);
  advance_clock(*sandbox, 1);
  Response expired = call(*sandbox, "GET", "/api/v1/auth/me", nullptr, pair["accessToken"]);
  EXPECT_EQ(expired.status, 401);
  // A token was sent, so the header carries the error part; without one it would name only the
  // scheme and realm.
  EXPECT_EQ(header(expired.headers, "WWW-Authenticate"),
            "Bearer realm=\"mavlet\", error=\"invalid_token\"");
  // Refresh needs no valid access token, so an expired one does not force a new sign-in.
  json renewed = body_of(refresh(*sandbox, pair["refreshToken"]))["data"];
  EXPECT_EQ(get_data(*sandbox, "/api/v1/auth/me", renewed["accessToken"])["email"], kDemoEmail);
}

TEST(Refresh, RefreshTokenExpires) {
  auto sandbox = new_sandbox();
  json pair = sign_in(*sandbox, kDemoEmail);
  // Moves exactly to the limit, which is enough because a token whose expiry equals the current
  // time is refused.
  advance_clock(*sandbox, kRefreshTtl);
  EXPECT_EQ(refresh(*sandbox, pair["refreshToken"]).status, 401);
}

// Writes the Authorization header by hand, since the cases need malformed values. The wrong scheme
// and the doubled token both contain a valid token, so their refusal is due to the form of the
// header alone.
TEST(Bearer, EveryMalformedOrUnknownTokenGets401) {
  auto sandbox = new_sandbox();
  std::string token = access_token(*sandbox);
  struct Case {
    const char* name;
    // nullopt sends no header at all, which differs from sending an unusable one.
    std::optional<std::string> authorization;
    int status;
  };
  const Case cases[] = {
      {"no header", std::nullopt, 401},
      {"other scheme", "Basic " + token, 401},
      {"scheme alone", std::string("Bearer "), 401},
      {"two tokens", "Bearer " + token + " " + token, 401},
      {"unknown token", std::string("Bearer at_made_up"), 401},
      {"scheme in lower case", "bearer " + token, 200},
      {"the token", "Bearer " + token, 200},
  };
  for (const auto& c : cases) {
    Pairs headers = {{"Host", "127.0.0.1"}};
    if (c.authorization) headers.emplace_back("Authorization", *c.authorization);
    Response response = handle(*sandbox, make_request("GET", "/api/v1/auth/me", headers));
    EXPECT_EQ(response.status, c.status) << c.name;
    // The rows that expect 200 have no error body to check.
    if (c.status == 401) {
      EXPECT_EQ(error_code(response), "AUTH_INVALID") << c.name;
      EXPECT_TRUE(header(response.headers, "WWW-Authenticate").has_value()) << c.name;
    }
  }
}

TEST(Me, AnswersTheUserRecord) {
  auto sandbox = new_sandbox();
  json user = get_data(*sandbox, "/api/v1/auth/me", access_token(*sandbox));
  // The id is taken from the answer itself, so its value is left open. Comparing the whole object
  // still fails on a missing or an extra member.
  EXPECT_EQ(user, (json{{"id", user["id"]},
                        {"displayName", "کاربر نمایشی"},
                        {"email", kDemoEmail},
                        {"emailVerified", true}}));
}

TEST(Logout, RevokesBothTokens) {
  auto sandbox = new_sandbox();
  json pair = sign_in(*sandbox, kDemoEmail);
  Response response = call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, pair["accessToken"]);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, pair["accessToken"]).status, 401);
  EXPECT_EQ(refresh(*sandbox, pair["refreshToken"]).status, 401);
  // Signing out twice is refused: revoking also clears the token from the indexes that logout
  // searches.
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, pair["accessToken"]).status,
            401);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout").status, 401);
}

// Covers the two ways in which a client can hold an outdated access token at sign-out: it has run
// out, or a refresh has replaced it.
TEST(Logout, ExpiredOrReplacedAccessTokenStillEndsTheSignIn) {
  auto sandbox = new_sandbox(60);
  json pair = sign_in(*sandbox, kDemoEmail);
  advance_clock(*sandbox, 61);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, pair["accessToken"]).status,
            200);
  // Shows that the sign-out took the refresh token with it, which would otherwise still be well
  // within its 30 days.
  EXPECT_EQ(refresh(*sandbox, pair["refreshToken"]).status, 401);

  // A sign-out with the token a refresh has just replaced (the reply of the refresh never reached
  // the client) ends the renewed sign-in too.
  json before = sign_in(*sandbox, kDemoEmail);
  json after = body_of(refresh(*sandbox, before["refreshToken"]))["data"];
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, before["accessToken"]).status,
            200);
  EXPECT_EQ(refresh(*sandbox, after["refreshToken"]).status, 401);
}

// Both tokens belong to the same account but to separate sessions, and logout ends only the
// session of the token it is given.
TEST(Logout, OtherSignInsStay) {
  auto sandbox = new_sandbox();
  std::string one = access_token(*sandbox);
  std::string two = access_token(*sandbox);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, one).status, 200);
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, two).status, 200);
}

TEST(Profile, ChangesTheDisplayName) {
  auto sandbox = new_sandbox();
  std::string token = access_token(*sandbox);
  Response response =
      call(*sandbox, "PATCH", "/api/v1/auth/profile", {{"displayName", "  سارا محمدی  "}}, token);
  ASSERT_EQ(response.status, 200) << response.body;
  EXPECT_EQ(body_of(response)["data"]["displayName"], "سارا محمدی");
  // Asks again with the same token to show that the name was stored and not merely echoed in the
  // reply.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/auth/me", token)["displayName"], "سارا محمدی");

  // A blank name, a missing member and a name of 65 characters, one over the limit, are each
  // refused with 422. Without a token the answer is 401, and a method the path does not have gives
  // 405.
  EXPECT_EQ(call(*sandbox, "PATCH", "/api/v1/auth/profile", {{"displayName", " "}}, token).status,
            422);
  EXPECT_EQ(call(*sandbox, "PATCH", "/api/v1/auth/profile", {{"name", "x"}}, token).status, 422);
  EXPECT_EQ(call(*sandbox, "PATCH", "/api/v1/auth/profile", {{"displayName", std::string(65, 'x')}},
                 token)
                .status,
            422);
  EXPECT_EQ(call(*sandbox, "PATCH", "/api/v1/auth/profile", {{"displayName", "x"}}).status, 401);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/profile", {{"displayName", "x"}}, token).status,
            405);
}

// The two refused attempts come first. The later change still gives the demo password as the
// current one, so it also proves that they changed nothing.
TEST(ChangePassword, ChecksTheCurrentOneAndEndsOtherSignIns) {
  auto sandbox = new_sandbox();
  std::string token = access_token(*sandbox);
  std::string other = access_token(*sandbox);

  Response wrong = call(*sandbox, "POST", "/api/v1/auth/change-password",
                        {{"currentPassword", "not-it"}, {"newPassword", "new-password"}}, token);
  // Never 401: that would send the launcher to refresh its tokens and ask again.
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(error_code(wrong), "AUTH_INVALID");
  EXPECT_TRUE(is_persian(error_message(wrong)));

  // The current password is right here, so the refusal can only be about the length of the new
  // one.
  Response short_one = call(*sandbox, "POST", "/api/v1/auth/change-password",
                            {{"currentPassword", kDemoPassword}, {"newPassword", "short"}}, token);
  EXPECT_EQ(short_one.status, 422);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/change-password",
                 {{"currentPassword", kDemoPassword}}, token)
                .status,
            422);

  Response changed =
      call(*sandbox, "POST", "/api/v1/auth/change-password",
           {{"currentPassword", kDemoPassword}, {"newPassword", "new-password"}}, token);
  EXPECT_EQ(changed.status, 200) << changed.body;
  // The session that made the change goes on with its token, while the other session of the same
  // account has ended.
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, token).status, 200);
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, other).status, 401);
  // The old password is refused and the new one accepted, which shows that the stored hash was
  // replaced.
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/login",
                 {{"email", kDemoEmail}, {"password", kDemoPassword}})
                .status,
            401);
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/login",
                 {{"email", kDemoEmail}, {"password", "new-password"}})
                .status,
            200);
}

TEST(ResendVerification, SendsOnlyForUnverifiedAddresses) {
  auto sandbox = new_sandbox();
  // Signs in as the given account for each call. The lambda returns a value, so the status is
  // checked with EXPECT; ASSERT would not compile in it.
  auto resend = [&](const std::string& email) {
    Response response = call(*sandbox, "POST", "/api/v1/auth/email/verify/resend", nullptr,
                             access_token(*sandbox, email));
    EXPECT_EQ(response.status, 200);
    return body_of(response)["data"];
  };
  EXPECT_EQ(resend(kUnverifiedEmail), (json{{"sent", true}}));
  EXPECT_EQ(resend(kDemoEmail), (json{{"sent", false}}));
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/email/verify/resend").status, 401);
}

// With the gate closed, a refresh does its work but its reply is held. That makes visible what
// happens when a sign-out overtakes a refresh that the client has not yet heard about.
TEST(RefreshGate, HoldsTheReplyOfAFinishedRefresh) {
  auto sandbox = new_sandbox();
  json pair = sign_in(*sandbox, kDemoEmail);
  ASSERT_EQ(call(*sandbox, "PUT", "/_sandbox/gates/refresh", {{"closed", true}}).status, 200);

  // Written by the client thread and read by this one while both run, hence atomic. held is a
  // plain object and is read only after the join.
  std::atomic<bool> answered{false};
  Response held;
  // The call does not return while the gate is closed, so it needs a thread of its own.
  std::thread client([&] {
    held = refresh(*sandbox, pair["refreshToken"]);
    answered = true;
  });
  auto waiting = [&] {
    return get_data(*sandbox, "/_sandbox/gates/refresh", "")["waiting"].get<int>();
  };
  // Polls until the refresh has arrived at the gate. The limit of ten seconds turns a refresh that
  // never gets there into a failed check instead of an endless loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waiting() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(waiting(), 1);
  // Together with the count above, this shows that the request has reached the gate and its reply
  // has not come out.
  EXPECT_FALSE(answered);
  // The refresh has happened already: the old access token is retired while the reply waits, and
  // the rest of the service keeps answering.
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, pair["accessToken"]).status, 401);
  // The replaced access token is found in the retired index and leads to the renewed session, so
  // this ends the sign-in whose new pair is still waiting.
  EXPECT_EQ(call(*sandbox, "POST", "/api/v1/auth/logout", nullptr, pair["accessToken"]).status,
            200);

  ASSERT_EQ(call(*sandbox, "PUT", "/_sandbox/gates/refresh", {{"closed", false}}).status, 200);
  // Joining first makes sure that the thread has finished writing held before it is read.
  client.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(held.status, 200);
  // The pair it carries belonged to the sign-in that has ended meanwhile.
  std::string late = body_of(held)["data"]["accessToken"];
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/auth/me", nullptr, late).status, 401);
}

}  // namespace
}  // namespace mavlet::sandbox
