#pragma once
// One row of the command tables: a command call against the scriptable server, with the replies
// it gets, the answer it must give, the requests that must reach the server and the stored tokens
// before and after.

#include <optional>
#include <string>
#include <vector>

#include "testing/script_server.hpp"

namespace mavlet::test {

struct Tokens {
  std::optional<std::string> access;
  std::optional<std::string> refresh;
  bool operator==(const Tokens&) const = default;
};

inline const Tokens kSignedIn{"a1", "r1"};
inline const Tokens kSignedOut{};

struct ExchangeCase {
  std::string name;
  std::string command;
  std::string args;
  std::vector<ScriptedReply> replies;  // in the order the requests arrive
  std::string answer;                  // "ok {json}" or "err {json}"
  // "{METHOD} {target} {Authorization or -} {body}" of each request that reached the server.
  std::vector<std::string> requests;
  Tokens before = kSignedIn;
  std::optional<Tokens> after = std::nullopt;  // nullopt: as before
};

// A JSON reply with that status and body.
ScriptedReply json_reply(int status, std::string body);

// Runs one case in a fresh server and store; failures name the case.
void run_exchange_case(const ExchangeCase& c);

}  // namespace mavlet::test
