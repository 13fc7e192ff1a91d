#pragma once
// Releases of the launcher for its self-update, served over TLS by the updater host
// (updater_host.hpp) at the update endpoint the launcher asks:
//
//   GET /api/v1/launcher/update/linux/x86_64/{current}   the manifest of the table entry in force
//   GET /releases/{file}                                 a bundle, delivered as the test asks
//
// The bundles are made at start from the stand-in launcher (its version patched to 1.3.0): a
// release tarball and the bare executable, each signed by Debian's `minisign` with the test key
// of the tests' tree, whose public half is the launcher's default update key.
//
// Manifests by table (PUT /_sandbox/updater {"manifest": NAME}):
//   tarball          1.3.0 with notes and a date, the tarball for linux-x86_64 (the default)
//   executable       1.3.0, the bare executable
//   kind-first       the executable under linux-x86_64-tarball, the tarball under linux-x86_64
//   none             204, no update
//   same-version     1.2.0, no update
//   not-found        404
//   not-json         200 with an HTML page
//   other-platform   1.3.0 for windows-x86_64 only
//   wrong-signature  the tarball with the executable's signature
//   http-bundle      the tarball's address over plain http
//   published        the manifest.json of the folder a release was published into
//                    (--updater-published), whose files are served under /releases/ too
// Deliveries of the bundle (PUT /_sandbox/updater {"delivery": MODE}):
//   length (the default), no-length (the end of the body is the connection's), chunked,
//   cut (half the body, then the connection closes), not-found (404), garbage (other bytes of
//   the same length).
//
//   GET    /_sandbox/updater   {"manifest", "delivery", "version", "requests": [{"target",
//                              "accept", "userAgent", "authorization"}]}
//   DELETE /_sandbox/updater   the defaults again, and no requests

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http.hpp"
#include "lib/result.hpp"
#include "router.hpp"

namespace mavlet::sandbox {

inline constexpr const char* kLauncherUpdateVersion = "1.3.0";
inline constexpr const char* kUpdateManifests[] = {
    "tarball",  "executable",     "kind-first",      "none",        "same-version", "not-found",
    "not-json", "other-platform", "wrong-signature", "http-bundle", "published"};
inline constexpr const char* kUpdateDeliveries[] = {"length", "no-length", "chunked",
                                                    "cut",    "not-found", "garbage"};

struct LauncherBundle {
  std::string file;  // under /releases/
  std::string bytes;
  std::string signature;  // the Base64 of its minisign signature file
};

// Made once at start and never changed.
struct LauncherReleases {
  LauncherBundle tarball;
  LauncherBundle executable;
  // A folder that a release bundle was made into (manifest.json and its files), read at each
  // request: a test makes the release once the updater's address is known. Empty: none.
  std::filesystem::path published;
};

// `standin`: the stand-in launcher's executable; `secret_key`: an unencrypted minisign key.
Result<LauncherReleases, std::string> make_launcher_releases(
    const std::filesystem::path& standin, const std::filesystem::path& secret_key);

struct UpdaterRequest {
  std::string target;
  std::string accept;
  std::string user_agent;
  bool authorization = false;
};

struct UpdaterControl {
  std::mutex mutex;
  std::string manifest = "tarball";
  std::string delivery = "length";
  std::vector<UpdaterRequest> requests;
};

// One answer of the updater host, with how its body goes on the wire.
struct UpdaterAnswer {
  enum class Framing { Length, Close, Chunked };
  int status = 200;
  Pairs headers;
  std::string body;
  Framing framing = Framing::Length;
  std::optional<std::size_t> cut_after;  // the connection closes after this many body bytes
};

// The answer to one request; `origin` is the host's own "https://127.0.0.1:PORT".
UpdaterAnswer answer_updater_request(const LauncherReleases& releases, UpdaterControl& control,
                                     const Request& request, const std::string& origin);

void add_updater_control_routes(Router& router, UpdaterControl& control);

}  // namespace mavlet::sandbox
