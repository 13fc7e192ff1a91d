#pragma once
// Test controls of the local service, outside the service's API under /_sandbox/: the clock
// (to expire tokens without waiting), the log of the API requests received (to show that a
// command sent nothing, or sent exactly one refresh), and a gate that holds replies of
// /auth/refresh (to put a refresh in flight while the launcher signs out).
//
//   POST   /_sandbox/clock            {"advanceSeconds": N}      moves the clock forward
//   GET    /_sandbox/requests                                    the API requests so far
//   DELETE /_sandbox/requests                                    forgets them
//   GET    /_sandbox/gates/refresh                               {"closed", "waiting"}
//   PUT    /_sandbox/gates/refresh    {"closed": true|false}     closes or opens the gate
//
// While the gate is closed, a refresh is carried out (the new pair is issued and the old one
// retired) but its reply waits until the gate opens, or 30 seconds at most.

#include <condition_variable>
#include <mutex>

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

struct RefreshGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  int waiting = 0;
};

// Returns at once when the gate is open, else when it opens or the wait limit passes.
void pass_refresh_gate(RefreshGate& gate);

inline constexpr size_t kRequestLogLimit = 10000;
void record_request(State& state, const Request& request);

void add_control_routes(Router& router, State& state, RefreshGate& gate);

}  // namespace mavlet::sandbox
