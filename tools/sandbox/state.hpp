#pragma once
// Everything the local service remembers during one run, kept in memory and lost at exit. One
// mutex (held by the service around every request) guards all of it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "activity_state.hpp"
#include "catalog_data.hpp"
#include "crypto.hpp"

namespace mavlet::sandbox {

struct Options {
  uint16_t port = 0;  // 0: any free port
  uint32_t seed = 1;
  // Short on purpose in tests (`--token-ttl 2`), so that the launcher's refresh road really runs.
  long long token_ttl = 900;
  // Size of the benchmark's release "bench" of demo-game; 0: no such release.
  unsigned bench_pack_mib = 0;
};

struct Account {
  std::string id;
  std::string email;  // as registered; looked up without regard to ASCII case
  std::string display_name;
  PasswordHash password;
  bool email_verified = false;
  bool mfa = false;
  std::set<std::string> recovery_codes;  // each works once
};

// One sign-in: a live access token and refresh token, renewed together by each refresh.
struct Session {
  std::string id;
  std::string user_id;
  std::string access_token;
  long long access_expires = 0;
  std::string refresh_token;
  long long refresh_expires = 0;
};

// A password that was right for an account that asks for a second factor.
struct MfaChallenge {
  std::string user_id;
  long long expires = 0;
  int failures = 0;
};

struct AuthState {
  std::map<std::string, Account> accounts;      // by id
  std::map<std::string, std::string> by_email;  // lower-case e-mail -> id
  std::map<std::string, Session> sessions;      // by id
  std::map<std::string, std::string> access;    // live access token -> session id
  std::map<std::string, std::string> refresh;   // live refresh token -> session id
  // Tokens replaced by a refresh, still known so that a reuse can be told from a random guess.
  std::map<std::string, std::string> retired_access;
  std::map<std::string, std::string> retired_refresh;
  std::map<std::string, MfaChallenge> challenges;  // by mfaToken
  int next_account = 1;
};

struct Ownership {
  std::string product_id;
  std::string acquired_at;
};

struct LibraryState {
  std::map<std::string, std::vector<Ownership>> owned;  // by account id
  std::string link_key;                                 // signs the download addresses of this run
};

struct RequestRecord {
  std::string method;
  std::string target;
  bool authorization = false;  // whether an Authorization header came with it
};

struct State {
  Options options;
  // "http://127.0.0.1:PORT" once the transport listens; the prefix of the addresses the service
  // hands out (download links, pictures in texts).
  std::string base_url = "http://127.0.0.1";
  Catalog catalog;
  AuthState auth;
  LibraryState library;
  ActivityState activity;
  long long clock_offset = 0;  // seconds added to the system clock by the control endpoint
  std::vector<RequestRecord> log;
};

State make_state(const Options& options);

// Seconds since the epoch on the service's clock.
long long now_seconds(const State& state);
// "2025-06-10T18:30:00Z"
std::string iso_time(long long seconds);

}  // namespace mavlet::sandbox
