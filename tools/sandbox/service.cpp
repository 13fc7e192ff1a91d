#include "service.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "auth.hpp"
#include "catalog.hpp"
#include "community.hpp"
#include "content.hpp"
#include "library.hpp"
#include "media.hpp"
#include "poll.hpp"
#include "reply.hpp"
#include "store.hpp"
#include "support.hpp"
#include "wallet.hpp"

namespace mavlet::sandbox {

namespace {

bool is_control(const Request& request) {
  return request.path.rfind("/_sandbox/", 0) == 0;
}

bool is_refresh(const Request& request) {
  return request.method == "POST" && request.path == "/api/v1/auth/refresh";
}

}  // namespace

std::unique_ptr<Sandbox> make_sandbox(const Options& options) {
  auto sandbox = std::make_unique<Sandbox>();
  sandbox->state = make_state(options);
  Router& router = sandbox->router;
  State& state = sandbox->state;
  add_auth_routes(router, state);
  add_catalog_routes(router, state);
  add_library_routes(router, state);
  add_content_routes(router, state);
  add_support_routes(router, state);
  add_community_routes(router, state);
  add_poll_routes(router, state);
  add_store_routes(router, state);
  add_wallet_routes(router, state);
  add_media_routes(router, state.catalog);
  add_control_routes(router, state, sandbox->refresh_gate);
  add_updater_control_routes(router, sandbox->updater);
  auto releases = make_release_catalog(options.bench_pack_mib);
  if (!releases) {
    // The demo archives are built from data compiled in; failing here is a fault of this tool.
    std::fprintf(stderr, "mavlet-sandbox: %s\n", releases.error().c_str());
    std::abort();
  }
  sandbox->downloads.catalog = std::move(*releases);
  add_release_routes(router, state, sandbox->downloads);
  return sandbox;
}

void set_base_url(Sandbox& sandbox, std::string base_url) {
  std::lock_guard lock(sandbox.mutex);
  sandbox.state.base_url = std::move(base_url);
}

void set_pack_host_url(Sandbox& sandbox, std::string url) {
  std::lock_guard lock(sandbox.mutex);
  sandbox.downloads.pack_host_url = std::move(url);
}

Response handle(Sandbox& sandbox, const Request& request) {
  Response response;
  {
    std::lock_guard lock(sandbox.mutex);
    if (!is_control(request)) record_request(sandbox.state, request);
    try {
      response = route(sandbox.router, request);
    } catch (const std::exception&) {
      // A fault of this service, never of the client: the client sees what the real service
      // would answer, and the state stays as consistent as the handler left it.
      response = internal_error();
    }
  }
  // Outside the lock, so that the launcher can go on (and sign out) while a refresh is held.
  if (is_refresh(request) && response.status == 200) pass_refresh_gate(sandbox.refresh_gate);
  return response;
}

}  // namespace mavlet::sandbox
