#pragma once
// Accounts and sign-in: /auth/login, /auth/login/totp, /auth/register, /auth/refresh, /auth/me,
// /auth/logout, /auth/profile, /auth/change-password, /auth/email/verify/resend; and the bearer
// check that every other area of the API calls first.
//
// Tokens: an access token lives `--token-ttl` seconds; a refresh token 30 days and only once:
// each refresh hands out a new pair and retires the old one. Presenting a retired refresh token
// again means that two parties hold it, so the whole sign-in is revoked (both of them must sign
// in again) rather than letting the second one carry on unnoticed.

#include <string>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"
#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

// Test data of the local service only.
inline constexpr const char* kDemoEmail = "demo@example.com";
inline constexpr const char* kMfaEmail = "mfa@example.com";
inline constexpr const char* kUnverifiedEmail = "unverified@example.com";
inline constexpr const char* kDemoPassword = "demo-pass";
inline constexpr const char* kMfaCode = "123456";
inline constexpr const char* kMfaRecoveryCodes[] = {"RCVR-7K2M-9QXD", "RCVR-4HT8-2NWP"};

inline constexpr long long kRefreshTtl = 30LL * 24 * 3600;
inline constexpr long long kMfaChallengeTtl = 300;
// A challenge dies after this many wrong codes, so a code cannot be guessed within one sign-in.
inline constexpr int kMfaMaxFailures = 5;

// The three demo accounts.
void seed_accounts(AuthState& auth);

// The signed-in account behind the request's bearer token; a 401 envelope (with
// WWW-Authenticate) when the header is missing or malformed, or the token is unknown, retired or
// expired.
Result<const Account*, Response> authenticate(State& state, const Request& request);

// The contract's `User`: {id, displayName, email, emailVerified}.
nlohmann::json user_json(const Account& account);

const Account* find_account_by_email(const AuthState& auth, const std::string& email);

void add_auth_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
