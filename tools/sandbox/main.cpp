// mavlet-sandbox: the local stand-in for the web service, for tests, demos and benchmarks.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "options.hpp"
#include "pack_host.hpp"
#include "reply.hpp"
#include "service.hpp"
#include "transport.hpp"
#include "updater_host.hpp"

using namespace mavlet::sandbox;

// Turns the command line into one of two runs: writing a game folder and exiting, or serving until
// SIGINT or SIGTERM arrives. Serving starts the service, then the pack host, then the updater host
// if one was asked for, all working on one `sandbox` object. With port 0 a URL is known only once
// its listener is up, so each URL is handed to the sandbox after the start. The exit code is 2 for
// a bad command line, 1 for a failed write or start and 0 otherwise.
int main(int argc, char** argv) {
  auto line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!line) {
    std::fprintf(stderr, "mavlet-sandbox: %s\n%s", line.error().c_str(), kUsage);
    return 2;
  }
  if (line->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  // Every thread started from here on inherits the mask, so the signals reach only sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A client may hang up in the middle of an answer; ignored, the signal leaves the failed write
  // to return an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  auto sandbox = make_sandbox(line->options);
  if (!line->write_game.empty()) {
    auto written = write_game_folder(*sandbox->downloads.catalog, line->write_game);
    if (!written) {
      std::fprintf(stderr, "mavlet-sandbox: %s\n", written.error().c_str());
      return 1;
    }
    std::printf("wrote the Steam 1.4.2 folder of demo-game to %s\n", line->write_game.c_str());
    return 0;
  }
  Endpoint endpoint{[&sandbox](const Request& request) { return handle(*sandbox, request); },
                    transport_refusal};
  auto server = LoopbackServer::start(line->options.port, std::move(endpoint));
  if (!server) {
    std::fprintf(stderr, "mavlet-sandbox: %s\n", server.error().c_str());
    return 1;
  }
  std::string url = "http://127.0.0.1:" + std::to_string((*server)->port());
  set_base_url(*sandbox, url);
  Sandbox& service = *sandbox;
  auto packs = PackHost::start(
      [&service](const Request& request) {
        long long now;
        {
          // The lock covers only the reading of the clock. The lookup below runs without it, so a
          // pack request does not hold up the service for longer than that.
          std::lock_guard lock(service.mutex);
          now = now_seconds(service.state);
        }
        return resolve_pack(*service.downloads.catalog, request, now);
      },
      service.downloads.host);
  if (!packs) {
    std::fprintf(stderr, "mavlet-sandbox: %s\n", packs.error().c_str());
    return 1;
  }
  set_pack_host_url(*sandbox, "http://127.0.0.1:" + std::to_string((*packs)->port()));
  std::unique_ptr<UpdaterHost> updater;
  if (!line->updater.empty()) {
    auto releases = make_launcher_releases(line->updater_standin, line->updater_key);
    if (!releases) {
      std::fprintf(stderr, "mavlet-sandbox: %s\n", releases.error().c_str());
      return 1;
    }
    // Has to be set here, since the releases are moved into a shared const object below.
    releases->published = line->updater_published;
    auto host = UpdaterHost::start(
        std::make_shared<const LauncherReleases>(std::move(releases).value()), sandbox->updater);
    if (!host) {
      std::fprintf(stderr, "mavlet-sandbox: %s\n", host.error().c_str());
      return 1;
    }
    updater = std::move(host).value();
    std::error_code ignored;
    std::filesystem::create_directories(line->updater, ignored);
    std::ofstream(std::filesystem::path(line->updater) / "authority.pem")
        << updater->authority_pem();
  }
  // Scripts read the port from this first line, so it goes out whole and at once.
  std::printf("listening on %s\n", url.c_str());
  if (updater) std::printf("updater on %s\n", updater->origin().c_str());
  std::fflush(stdout);

  // The hosts are stopped explicitly while `sandbox`, which their handlers hold by reference,
  // still exists.
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  (*server)->stop();
  (*packs)->stop();
  if (updater) updater->stop();
  return 0;
}
