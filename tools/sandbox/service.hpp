#pragma once
// The local service as one function from request to response, with its state for the run.
// `handle` may be called from any number of connection threads at once.

#include <memory>
#include <mutex>
#include <string>

#include "control.hpp"
#include "http.hpp"
#include "launcher_updates.hpp"
#include "releases.hpp"
#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

struct Sandbox {
  State state;
  Router router;
  RefreshGate refresh_gate;
  DownloadService downloads;  // releases, tickets and the pack host's controls
  UpdaterControl updater;     // what the launcher updater serves; its own lock
  std::mutex mutex;           // guards `state` for the whole of each request
};

// Sandbox holds references into itself (the routes capture its state), so it never moves.
std::unique_ptr<Sandbox> make_sandbox(const Options& options);

// The address clients reach the service at, once the transport knows its port.
void set_base_url(Sandbox& sandbox, std::string base_url);

// The pack host's address, once it listens; the tickets point there.
void set_pack_host_url(Sandbox& sandbox, std::string url);

Response handle(Sandbox& sandbox, const Request& request);

}  // namespace mavlet::sandbox
