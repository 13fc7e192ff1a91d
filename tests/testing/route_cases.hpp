#pragma once
// The rows every bearer command shares, run for one command: the reply data passed through, the
// failure mapping (the service's error body, or the status alone), the 2xx body that is no JSON,
// the one refresh and resend after a 401, and no traffic without a stored token.

#include <string>

namespace mavlet::test {

struct CommandRoute {
  std::string command;
  std::string args;  // a valid arguments object
  std::string method;
  std::string target;  // path and query as they reach the server
  std::string body;    // the request body, the same on the resend
  std::string context;
  bool status_only = false;  // the failure never shows the service's error body
};

void run_route_cases(const CommandRoute& route);

}  // namespace mavlet::test
