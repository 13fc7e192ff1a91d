/*
 * Keeps the accounts, sign-ins and tokens of the sandbox in memory and answers the sign-in
 * requests against them. A sign-in is one session record; separate indexes lead from a token to
 * its session id, live tokens apart from retired ones. Login either opens a session at once or
 * hands out a short-lived challenge that login_totp exchanges for one. Refresh moves the old pair
 * into the retired indexes and issues a new pair under the same session id, so a retired token
 * still leads to its sign-in. The session record and the indexes have to change together, which is
 * why sign-ins end through revoke_session. Time comes from now_seconds(state), so expiry follows
 * the clock of the sandbox.
 */
#include "auth.hpp"

#include <algorithm>
#include <cctype>
#include <regex>

#include "crypto.hpp"
#include "json_body.hpp"
#include "lib/ascii.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

// The password and display name limits count code points, while kMaxEmail is compared with a
// length in bytes.
constexpr size_t kMinPassword = 8;
constexpr size_t kMaxPassword = 128;
constexpr size_t kMaxDisplayName = 64;
constexpr size_t kMaxEmail = 254;

// Lets a recovery code typed in lower case match the stored one: "rcvr-7k2m-9qxd" becomes
// "RCVR-7K2M-9QXD". The lambda takes unsigned char because std::toupper is undefined for negative
// char values, which bytes of non-ASCII input can be.
std::string upper_ascii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

Response unauthorized(std::string_view code, std::string_view message, bool token_sent) {
  Response response = api_error(401, code, message);
  // RFC 6750: tell the client which scheme is wanted and, when a token came, that it is unusable.
  response.headers.emplace_back(
      "WWW-Authenticate",
      token_sent ? "Bearer realm=\"mavlet\", error=\"invalid_token\"" : "Bearer realm=\"mavlet\"");
  return response;
}

// token_sent is true for a header that came but could not be used as well, because bearer_token
// answers an empty string then and nullopt only without a header.
Response bearer_refused(bool token_sent) {
  return unauthorized(codes::auth_invalid, "نشست شما معتبر نیست؛ دوباره وارد حساب خود شوید.",
                      token_sent);
}

Response wrong_credentials() {
  return api_error(401, codes::auth_invalid, "ایمیل یا رمز عبور نادرست است.");
}

// One reply for a retired, an unknown and an expired refresh token, so the client learns only that
// it has to sign in again.
Response refresh_refused() {
  return api_error(401, codes::auth_refresh_failed,
                   "نشست شما به پایان رسیده است؛ دوباره وارد شوید.");
}

// The token of "Authorization: Bearer <token>"; nullopt when there is no usable header.
std::optional<std::string> bearer_token(const Request& request) {
  // Absent and unusable headers stay apart: nullopt for the first, an empty string for the second.
  // Callers test for both before they look the token up.
  auto value = header(request.headers, "Authorization");
  if (!value) return std::nullopt;
  constexpr std::string_view scheme = "bearer ";
  // The scheme with its blank is 7 characters, so a value of 7 or fewer has no token after it. The
  // size test comes first and keeps substr and the comparison to values that are long enough.
  if (value->size() <= scheme.size() || ascii_lower(value->substr(0, scheme.size())) != scheme) {
    return std::string{};
  }
  std::string token = value->substr(scheme.size());
  // A blank in the rest means more than one token or extra spacing: "Bearer a b" and "Bearer  a"
  // both count as unusable.
  if (token.find_first_of(" \t") != std::string::npos) return std::string{};
  return token;
}

// An empty result means "not found". Session ids start with "ses_", so an empty id matches no
// session when a caller passes it on to sessions.find.
std::string find_session_id(const std::map<std::string, std::string>& index,
                            const std::string& token) {
  auto it = index.find(token);
  return it == index.end() ? std::string{} : it->second;
}

// The indexes are keyed by token, so finding the tokens of one session takes a walk over the whole
// map. Erasing invalidates the current iterator; the loop goes on from the one that erase returns.
void erase_tokens_of(std::map<std::string, std::string>& index, const std::string& session_id) {
  for (auto it = index.begin(); it != index.end();) {
    it = it->second == session_id ? index.erase(it) : std::next(it);
  }
}

// Ends a sign-in for good by removing its record and its tokens, live and retired. The id arrives
// by reference and is used until the last line, so callers pass a string of their own and not one
// stored in the maps being edited. Afterwards a retired token of this session is simply unknown.
void revoke_session(AuthState& auth, const std::string& session_id) {
  erase_tokens_of(auth.access, session_id);
  erase_tokens_of(auth.refresh, session_id);
  erase_tokens_of(auth.retired_access, session_id);
  erase_tokens_of(auth.retired_refresh, session_id);
  auth.sessions.erase(session_id);
}

// Starts a new sign-in beside those the account already has. Both tokens are indexed before the
// record is moved into the map, since the moved-from local can no longer supply them. The returned
// reference is to the stored record.
const Session& open_session(State& state, const std::string& user_id) {
  AuthState& auth = state.auth;
  Session session;
  session.id = random_token("ses_", 12);
  session.user_id = user_id;
  session.access_token = random_token("at_");
  session.refresh_token = random_token("rt_");
  long long now = now_seconds(state);
  // With a token_ttl of 60 and a clock at 1000, the access token expires at 1060; the refresh
  // token has its own, separate limit.
  session.access_expires = now + state.options.token_ttl;
  session.refresh_expires = now + kRefreshTtl;
  auth.access[session.access_token] = session.id;
  auth.refresh[session.refresh_token] = session.id;
  std::string id = session.id;
  Session& stored = auth.sessions[id];
  stored = std::move(session);
  return stored;
}

// expiresIn is the configured lifetime and not the time left, which fits because both callers have
// just issued the pair.
json token_data(const State& state, const Session& session) {
  return {{"accessToken", session.access_token},
          {"refreshToken", session.refresh_token},
          {"tokenType", "Bearer"},
          {"expiresIn", state.options.token_ttl}};
}

// Opens a session as a side effect, so it is called only once the credentials, and the second
// factor where there is one, have been accepted.
json signed_in_data(State& state, const Account& account) {
  json data = token_data(state, open_session(state, account.id));
  data["user"] = user_json(account);
  data["mfaRequired"] = false;
  return data;
}

bool plausible_email(const std::string& email) {
  // The same shape the registration form asks for: something@something.something, no blanks.
  static const std::regex pattern(R"([^@\s]+@[^@\s]+\.[^@\s]+)");
  return email.size() <= kMaxEmail && std::regex_match(email, pattern);
}

// Returns nullopt when the password is acceptable. Both limits are inclusive, so 8 and 128 code
// points pass while 7 and 129 are refused; field names the request member that the refusal points
// at.
std::optional<Response> check_password_rules(const std::string& password, std::string_view field) {
  size_t length = code_points(password);
  if (length < kMinPassword) {
    return validation_failed(field, "رمز عبور باید حداقل ۸ نویسه باشد.");
  }
  if (length > kMaxPassword) {
    return validation_failed(field, "رمز عبور بیش از حد طولانی است.");
  }
  return std::nullopt;
}

// The display name as stored: trimmed, non-empty and of a sane length.
Result<std::string, Response> checked_display_name(const std::string& given) {
  std::string name = trim_unicode(given);
  if (name.empty()) return fail(validation_failed("displayName", "نام خود را وارد کنید."));
  // Measured after trimming, so surrounding blanks do not count towards the 64.
  if (code_points(name) > kMaxDisplayName) {
    return fail(validation_failed("displayName", "نام بیش از حد طولانی است."));
  }
  return name;
}

// Stores a new account without checking anything: a duplicate address would redirect the by_email
// entry, so register_account does its checks first. Only the hash of the password is kept.
Account& add_account(AuthState& auth, std::string email, std::string display_name,
                     std::string_view password, bool verified) {
  Account account;
  account.id = "usr_" + std::to_string(auth.next_account++);
  account.email = std::move(email);
  account.display_name = std::move(display_name);
  account.password = hash_password(password);
  account.email_verified = verified;
  // The key is lower case while the record keeps the spelling as given; find_account_by_email
  // folds its argument in the same way. This has to happen before the account is moved away below.
  auth.by_email[ascii_lower(account.email)] = account.id;
  std::string id = account.id;
  return auth.accounts[id] = std::move(account);
}

Response login(State& state, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto email = required_string(*body, "email");
  if (!email) return email.error();
  auto password = required_string(*body, "password");
  if (!password) return password.error();
  // The address is judged trimmed, the password as it came, since blanks may belong to a password.
  // If both are empty, the refusal names the email.
  if (trim_unicode(*email).empty() || password->empty()) {
    return validation_failed(trim_unicode(*email).empty() ? "email" : "password",
                             "ایمیل و رمز عبور را وارد کنید.");
  }
  const Account* account = find_account_by_email(state.auth, trim_unicode(*email));
  // The same refusal for an unknown address and a wrong password, so that sign-in does not tell
  // which addresses have accounts.
  if (!account || !verify_password(account->password, *password)) return wrong_credentials();
  // The password alone opens no session here. The challenge remembers the account, its expiry and
  // a count of wrong codes that starts at 0.
  if (account->mfa) {
    std::string token = random_token("mfa_");
    state.auth.challenges[token] = {account->id, now_seconds(state) + kMfaChallengeTtl, 0};
    return ok({{"mfaRequired", true}, {"mfaToken", token}});
  }
  return ok(signed_in_data(state, *account));
}

Response login_totp(State& state, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto code = required_string(*body, "code");
  if (!code) return code.error();
  auto mfa_token = required_string(*body, "mfaToken");
  if (!mfa_token) return mfa_token.error();

  auto it = state.auth.challenges.find(*mfa_token);
  // The expiry moment itself is already too late: a challenge made at 1000 expires at 1300, works
  // at 1299 and is refused at 1300. An expired one is dropped on this occasion.
  if (it == state.auth.challenges.end() || it->second.expires <= now_seconds(state)) {
    if (it != state.auth.challenges.end()) state.auth.challenges.erase(it);
    return api_error(401, codes::auth_invalid,
                     "مهلت ورود دومرحله\u200cای به پایان رسیده است؛ دوباره وارد شوید.");
  }
  auto account_it = state.auth.accounts.find(it->second.user_id);
  if (account_it == state.auth.accounts.end()) {
    state.auth.challenges.erase(it);
    return api_error(401, codes::auth_invalid, "حساب کاربری پیدا نشد؛ دوباره وارد شوید.");
  }
  Account& account = account_it->second;
  std::string given = trim_unicode(*code);
  bool right = constant_time_equal(given, kMfaCode);
  // A recovery code is tried only if the fixed code did not match. Erasing it checks and consumes
  // it in one step, so it cannot be used a second time.
  if (!right && account.recovery_codes.erase(upper_ascii(given)) > 0) right = true;
  if (!right) {
    // Wrong codes one to four answer mfa_invalid and leave the challenge usable. The fifth removes
    // it and answers auth_invalid, which means starting again with the password.
    if (++it->second.failures >= kMfaMaxFailures) {
      state.auth.challenges.erase(it);
      return api_error(401, codes::auth_invalid,
                       "تعداد تلاش\u200cهای ناموفق زیاد شد؛ دوباره وارد شوید.");
    }
    return api_error(401, codes::mfa_invalid, "کد تأیید نادرست است.");
  }
  // The challenge goes before the session opens, so one challenge yields at most one sign-in.
  state.auth.challenges.erase(it);
  return ok(signed_in_data(state, account));
}

Response register_account(State& state, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto display_name = required_string(*body, "displayName");
  if (!display_name) return display_name.error();
  auto email = required_string(*body, "email");
  if (!email) return email.error();
  auto password = required_string(*body, "password");
  if (!password) return password.error();

  // The field rules come before the lookup, so a malformed request gets its validation error even
  // if the address is taken. The account is added only after the last check, and a refusal leaves
  // the state unchanged.
  auto name = checked_display_name(*display_name);
  if (!name) return name.error();
  std::string address = trim_unicode(*email);
  if (!plausible_email(address)) return validation_failed("email", "نشانی ایمیل معتبر نیست.");
  if (auto refused = check_password_rules(*password, "password")) return *refused;
  if (find_account_by_email(state.auth, address)) {
    return api_error(409, codes::email_taken, "این ایمیل قبلاً ثبت شده است.");
  }
  Account& account = add_account(state.auth, address, *name, *password, false);
  // The bare index expression is there for its side effect: it creates an empty library entry for
  // the new account.
  state.library.owned[account.id];
  return ok({{"email", account.email}, {"verificationSent", true}}, 201);
}

Response refresh(State& state, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto token = required_string(*body, "refreshToken");
  if (!token) return token.error();

  AuthState& auth = state.auth;
  // A retired token still maps to its session, which is how reuse is recognised. The whole session
  // goes, including the pair issued since.
  if (std::string reused = find_session_id(auth.retired_refresh, *token); !reused.empty()) {
    revoke_session(auth, reused);
    return refresh_refused();
  }
  std::string session_id = find_session_id(auth.refresh, *token);
  auto it = auth.sessions.find(session_id);
  if (it == auth.sessions.end()) return refresh_refused();
  Session& session = it->second;
  long long now = now_seconds(state);
  if (session.refresh_expires <= now) {
    revoke_session(auth, session_id);
    return refresh_refused();
  }
  // The old pair has to leave the live indexes before the fields are overwritten, because the
  // fields hold the keys. The retired entries let refresh notice reuse and let logout accept a
  // replaced access token.
  auth.access.erase(session.access_token);
  auth.refresh.erase(session.refresh_token);
  auth.retired_access[session.access_token] = session.id;
  auth.retired_refresh[session.refresh_token] = session.id;
  session.access_token = random_token("at_");
  session.refresh_token = random_token("rt_");
  session.access_expires = now + state.options.token_ttl;
  // The refresh limit slides: after a sign-in on day 0 and a refresh on day 20, the new token
  // lasts until day 50.
  session.refresh_expires = now + kRefreshTtl;
  auth.access[session.access_token] = session.id;
  auth.refresh[session.refresh_token] = session.id;
  return ok(token_data(state, session));
}

Response logout(State& state, const Request& request) {
  auto token = bearer_token(request);
  if (!token || token->empty()) return bearer_refused(token.has_value());
  // An expired or already replaced access token still ends its sign-in: the client that signs
  // out holds whatever token it last stored, and the refresh token must not outlive the sign-out.
  std::string session_id = find_session_id(state.auth.access, *token);
  if (session_id.empty()) session_id = find_session_id(state.auth.retired_access, *token);
  if (session_id.empty()) return bearer_refused(true);
  revoke_session(state.auth, session_id);
  return ok(nullptr);
}

// authenticate hands out a const pointer; looking the id up again gives write access to the same
// stored record. at() would throw for a missing id, but authenticate has just found this one.
Account& mutable_account(State& state, const Account* account) {
  return state.auth.accounts.at(account->id);
}

Response update_profile(State&, const Request& request, Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto display_name = required_string(*body, "displayName");
  if (!display_name) return display_name.error();
  auto name = checked_display_name(*display_name);
  if (!name) return name.error();
  // account refers to the stored record, so this assignment is the save. The unnamed State
  // parameter keeps the signature that signed_in expects.
  account.display_name = *name;
  return ok(user_json(account));
}

Response change_password(State& state, const Request& request, Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto current = required_string(*body, "currentPassword");
  if (!current) return current.error();
  auto next = required_string(*body, "newPassword");
  if (!next) return next.error();
  // 403, not 401: a 401 here would read as an expired token and send the client to refresh.
  if (!verify_password(account.password, *current)) {
    return api_error(403, codes::auth_invalid, "رمز عبور فعلی نادرست است.");
  }
  // Reached only with the right current password, so a request wrong in both gets the 403 and not
  // this refusal.
  if (auto refused = check_password_rules(*next, "newPassword")) return *refused;
  account.password = hash_password(*next);
  // Other sign-ins of the account end with the old password; the one that changed it stays.
  std::string keep = find_session_id(state.auth.access, bearer_token(request).value_or(""));
  // The ids are gathered first because revoke_session erases from auth.sessions, which would
  // invalidate the iterator of a loop running over it.
  std::vector<std::string> others;
  for (const auto& [id, session] : state.auth.sessions) {
    if (session.user_id == account.id && id != keep) others.push_back(id);
  }
  for (const auto& id : others) revoke_session(state.auth, id);
  return ok(nullptr);
}

}  // namespace

void seed_accounts(AuthState& auth) {
  add_account(auth, kDemoEmail, "کاربر نمایشی", kDemoPassword, true);
  // add_account returns the stored record, so the changes made through this reference last.
  Account& mfa = add_account(auth, kMfaEmail, "کاربر دومرحله\u200cای", kDemoPassword, true);
  mfa.mfa = true;
  mfa.recovery_codes = {std::begin(kMfaRecoveryCodes), std::end(kMfaRecoveryCodes)};
  add_account(auth, kUnverifiedEmail, "کاربر تأییدنشده", kDemoPassword, false);
}

// Ignores ASCII case but does not trim; login and register_account trim the address before they
// call.
const Account* find_account_by_email(const AuthState& auth, const std::string& email) {
  auto it = auth.by_email.find(ascii_lower(email));
  if (it == auth.by_email.end()) return nullptr;
  auto account = auth.accounts.find(it->second);
  return account == auth.accounts.end() ? nullptr : &account->second;
}

Result<const Account*, Response> authenticate(State& state, const Request& request) {
  auto token = bearer_token(request);
  if (!token || token->empty()) return fail(bearer_refused(token.has_value()));
  // Only the live index is consulted, so a retired access token looks the same as an unknown one.
  auto session = state.auth.sessions.find(find_session_id(state.auth.access, *token));
  if (session == state.auth.sessions.end()) return fail(bearer_refused(true));
  // With expiry at 1060 the token works at 1059 and fails at 1060. The session stays, because its
  // refresh token may still renew it.
  if (session->second.access_expires <= now_seconds(state)) return fail(bearer_refused(true));
  auto account = state.auth.accounts.find(session->second.user_id);
  if (account == state.auth.accounts.end()) return fail(bearer_refused(true));
  return &account->second;
}

// Members are listed one by one, which keeps the password hash and the recovery codes out of
// replies.
json user_json(const Account& account) {
  return {{"id", account.id},
          {"displayName", account.display_name},
          {"email", account.email},
          {"emailVerified", account.email_verified}};
}

// The handlers keep a reference to state, so state has to outlive the router. open passes requests
// straight through; signed_in runs authenticate first, so a bad token gets its 401 before the body
// is read.
void add_auth_routes(Router& router, State& state) {
  auto open = [&state](Response (*handler)(State&, const Request&)) {
    return [&state, handler](const Request& request, const Params&) {
      return handler(state, request);
    };
  };
  // Endpoints behind the bearer check get the signed-in account.
  auto signed_in = [&state](Response (*handler)(State&, const Request&, Account&)) {
    return [&state, handler](const Request& request, const Params&) {
      auto account = authenticate(state, request);
      if (!account) return account.error();
      return handler(state, request, mutable_account(state, *account));
    };
  };
  add_route(router, "POST", "/api/v1/auth/login", open(login));
  add_route(router, "POST", "/api/v1/auth/login/totp", open(login_totp));
  add_route(router, "POST", "/api/v1/auth/register", open(register_account));
  add_route(router, "POST", "/api/v1/auth/refresh", open(refresh));
  add_route(router, "POST", "/api/v1/auth/logout", open(logout));
  add_route(
      router, "GET", "/api/v1/auth/me",
      signed_in([](State&, const Request&, Account& account) { return ok(user_json(account)); }));
  add_route(router, "PATCH", "/api/v1/auth/profile", signed_in(update_profile));
  add_route(router, "POST", "/api/v1/auth/change-password", signed_in(change_password));
  add_route(router, "POST", "/api/v1/auth/email/verify/resend",
            signed_in([](State&, const Request&, Account& account) {
              // Nothing is mailed from here; the answer says whether a message would have gone.
              return ok({{"sent", !account.email_verified}});
            }));
}

}  // namespace mavlet::sandbox
