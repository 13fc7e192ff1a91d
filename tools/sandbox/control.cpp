/*
 * Gives tests a handle on the running service: they can move its clock forward, read or clear the
 * log of requests, and hold requests at a gate. The gate joins two sides: pass_refresh_gate blocks
 * its caller while the gate is closed, and the PUT route changes the flag and wakes it. Both sides
 * work under the gate's mutex, and the waiting count tells a test how many callers are held.
 */
#include "control.hpp"

#include <chrono>

#include "json_body.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

// A test that forgets to open the gate must not hang its client for longer than the client's own
// whole-request limit.
constexpr auto kGateLimit = std::chrono::seconds(30);

json gate_json(RefreshGate& gate) {
  std::lock_guard lock(gate.mutex);
  return {{"closed", gate.closed}, {"waiting", gate.waiting}};
}

}  // namespace

void pass_refresh_gate(RefreshGate& gate) {
  std::unique_lock lock(gate.mutex);
  if (!gate.closed) return;
  ++gate.waiting;
  gate.changed.notify_all();
  // Waiting releases the lock, so the PUT route can open the gate meanwhile. The condition is
  // tested again after each wake-up. When the limit runs out, the caller goes on even though the
  // gate is still closed.
  gate.changed.wait_for(lock, kGateLimit, [&] { return !gate.closed; });
  --gate.waiting;
  gate.changed.notify_all();
}

void record_request(State& state, const Request& request) {
  // Drops the oldest record to make room, so the total reported later counts the records kept, not
  // all requests received.
  if (state.log.size() >= kRequestLogLimit) state.log.erase(state.log.begin());
  // Notes only whether an Authorization header was present; its value is not stored.
  state.log.push_back(
      {request.method, request.target, header(request.headers, "Authorization").has_value()});
}

void add_control_routes(Router& router, State& state, RefreshGate& gate) {
  add_route(router, "POST", "/_sandbox/clock", [&state](const Request& request, const Params&) {
    auto body = read_object_body(request);
    if (!body) return body.error();
    // Zero is allowed and simply reads the clock; negative values are not, so time never runs
    // backwards through this route.
    auto seconds = required_integer(*body, "advanceSeconds", 0, 10LL * 365 * 24 * 3600);
    if (!seconds) return seconds.error();
    // Steps add up: advancing by 60 and then by 30 gives an offset of 90.
    state.clock_offset += *seconds;
    return ok({{"now", iso_time(now_seconds(state))}, {"offsetSeconds", state.clock_offset}});
  });
  add_route(router, "GET", "/_sandbox/requests", [&state](const Request&, const Params&) {
    json items = json::array();
    for (const RequestRecord& r : state.log) {
      items.push_back(
          {{"method", r.method}, {"target", r.target}, {"authorization", r.authorization}});
    }
    return ok({{"items", std::move(items)}, {"total", state.log.size()}});
  });
  add_route(router, "DELETE", "/_sandbox/requests", [&state](const Request&, const Params&) {
    state.log.clear();
    return ok(nullptr);
  });
  add_route(router, "GET", "/_sandbox/gates/refresh",
            [&gate](const Request&, const Params&) { return ok(gate_json(gate)); });
  add_route(router, "PUT", "/_sandbox/gates/refresh",
            [&gate](const Request& request, const Params&) {
              auto body = read_object_body(request);
              if (!body) return body.error();
              auto closed = required_bool(*body, "closed");
              if (!closed) return closed.error();
              {
                // The inner scope matters: gate_json takes the same mutex, so this lock has to be
                // released before it is called.
                std::lock_guard lock(gate.mutex);
                gate.closed = *closed;
              }
              gate.changed.notify_all();
              return ok(gate_json(gate));
            });
}

}  // namespace mavlet::sandbox
