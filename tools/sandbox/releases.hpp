#pragma once
// Releases and downloads: /downloads/{productId}/manifest (the release manifest of a version),
// /downloads/{productId}/url (a download ticket signed with the service's Ed25519 key), the pack
// host's links, and the test controls of both.
//
// Demo data: `demo-game` (Legend of Alborz) has the release 1.0.0 with a base pack (texts, a font
// and a texture atlas) and a component pack for the Steam edition 1.4.2 of the game; its check
// files tell a Steam 1.4.2 folder from others. `--write-game DIR` writes such a folder. With
// `--bench-pack-mib N` the same product also has the release "bench" of one N MiB base pack, for
// the download benchmark.
//
// Test controls:
//   PUT    /_sandbox/pack-host    {"fault", "status", "afterBytes", "times", "rateBytesPerSecond"}
//   GET    /_sandbox/pack-host    the settings and the pack requests served so far
//   DELETE /_sandbox/pack-host    back to a well-behaved host with no record of requests
//   PUT    /_sandbox/tickets      {"signing": "service" | "other-key" | "other-key-id" |
//   "tampered"} GET    /_sandbox/tickets      the signing in force

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "pack_host.hpp"
#include "router.hpp"
#include "state.hpp"
#include "ticket_key.hpp"
#include "zip_image.hpp"

namespace mavlet::sandbox {

inline constexpr long long kTicketTtl = 3600;
inline constexpr const char* kBenchVersion = "bench";

struct ReleaseCheckFile {
  std::string path;
  std::string md5;
  std::optional<std::string> component;  // none: every variant has this file exactly so
};

struct ReleasePackFile {
  std::string component;  // "" for the base pack
  std::string file;       // "pack.mpk", "pack.steam.mpk"
  std::shared_ptr<const ZipImage> image;
};

struct Release {
  std::string product_id;
  std::string version;
  std::vector<ReleaseCheckFile> check_files;
  std::vector<ReleasePackFile> packs;
};

// A file of a game folder as the game's own installer leaves it.
struct GameFile {
  std::string path;
  std::string bytes;
};

// Made once at start and never changed, so the pack host reads it without a lock.
struct ReleaseCatalog {
  std::vector<Release> releases;  // newest first per product
  std::vector<GameFile> steam_game;
  std::string link_key;  // signs the pack host's links of this run
};

Result<std::shared_ptr<const ReleaseCatalog>, std::string> make_release_catalog(
    unsigned bench_pack_mib);

// What the download routes keep: the catalogue, the keys and, under the service's lock, the
// pack host's address and the signing a test asked for. `host` has its own lock.
struct DownloadService {
  std::shared_ptr<const ReleaseCatalog> catalog;
  TicketKeys keys;
  std::string pack_host_url = "http://127.0.0.1";
  std::string signing = "service";
  PackHostControl host;
};

// The pack file a pack host request names, checked against its signed link; `now` is the
// service's clock.
PackLookup resolve_pack(const ReleaseCatalog& catalog, const Request& request, long long now);

void add_release_routes(Router& router, State& state, DownloadService& downloads);

// Writes the Steam 1.4.2 game folder of `demo-game` into `folder` (made when missing).
Result<Done, std::string> write_game_folder(const ReleaseCatalog& catalog,
                                            const std::string& folder);

}  // namespace mavlet::sandbox
