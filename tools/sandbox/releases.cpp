/*
 * Builds the demo catalogue of releases in memory and serves it: a manifest, a signed download
 * ticket, and the check of a pack link before the pack is sent. make_release_catalog has to run
 * first, since the routes and resolve_pack read the finished catalogue. A ticket carries a link
 * with an HMAC over product, version, file and expiry, and resolve_pack recomputes that HMAC from
 * the request with the same key. The control routes change the pack host's settings under the
 * host's own mutex, and the signing mode that the next ticket follows.
 */
#include "releases.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "auth.hpp"
#include "catalog.hpp"
#include "crypto.hpp"
#include "json_body.hpp"
#include "library.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

constexpr const char* kDemoProduct = "demo-game";
constexpr const char* kDemoVersion = "1.0.0";
// The manifest gives this text as the component of both a pack and its check files, so the two
// must stay equal.
constexpr const char* kSteam = "steam";
constexpr const char* kOtherKeyId = "other-key-01";
// The names PUT /_sandbox/tickets accepts. ticket() has a branch for the last three and signs
// normally otherwise, so a name added here alone would behave like "service".
constexpr const char* kSignings[] = {"service", "other-key", "other-key-id", "tampered"};

// EVP_Digest writes the 16 bytes of an MD5 into a buffer sized for the largest digest and reports
// the length, so the result has 32 lowercase digits. The high half of a byte comes first: 0x3f
// gives "3f".
std::string md5_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

// A stand-in for a game executable or library: a PE stub and the build's own text, padded.
std::string binary_stub(const std::string& text, size_t size) {
  // The explicit length 8 keeps the zero bytes of the header; without it the string would end
  // before the first zero, after three bytes.
  std::string bytes = std::string("MZ\x90\x00\x03\x00\x00\x00", 8) + text + '\0';
  bytes.resize(size, '\0');
  // Filler starts at 64 plus the text's length, which leaves the header, the text and its closing
  // zero untouched. For the 41-character text of AlborzGame.exe that is offset 105, where the byte
  // is 105 * 131 = 13755, low eight bits 187. Being computed from the offset, the bytes and their
  // MD5 are the same in every run.
  for (size_t i = 64 + text.size(); i < size; ++i) bytes[i] = static_cast<char>((i * 131) & 0xFF);
  return bytes;
}

// The same bytes serve two ends: make_release_catalog hashes three of these files for the
// manifest, and write_game_folder writes the whole list to disk. A change here moves both
// together.
std::vector<GameFile> steam_game_files() {
  return {
      {"AlborzGame.exe", binary_stub("Legend of Alborz 1.4.2 (Steam) build 8841", 48 * 1024)},
      {"steam_api64.dll", binary_stub("Steamworks API 1.57", 12 * 1024)},
      {"launcher.cfg", "language=en\nedition=steam\nversion=1.4.2\n"},
      {"Data/Localization/en/ui.txt",
       "MENU_NEW_GAME=New Game\nMENU_CONTINUE=Continue\nMENU_OPTIONS=Options\n"
       "MENU_QUIT=Quit\nHUD_HEALTH=Health\nHUD_STAMINA=Stamina\n"},
      {"Data/Localization/en/dialogue.txt",
       "[elder] The mountain remembers every oath, young one.\n"
       "[hero] Then it will remember mine.\n"},
      {"Data/Localization/en/credits.txt",
       "Legend of Alborz\nA game by Damavand Interactive\nAll rights reserved.\n"},
      {"Data/Fonts/alborz_latin.fnt", "info face=\"Alborz Latin\" size=32\n"},
  };
}

// Returns a reference into the list, which must outlive its use. An unknown path gives an empty
// string and no error, so paths in the catalogue have to be spelled exactly as in
// steam_game_files.
const std::string& file_bytes(const std::vector<GameFile>& files, const std::string& path) {
  for (const GameFile& f : files) {
    if (f.path == path) return f.bytes;
  }
  // Static, because the returned reference has to stay valid after the call.
  static const std::string kNone;
  return kNone;
}

// The install.ini mixes line forms: Dest with a full target path, DestDir with DestFile, DestDir
// alone, an empty DestDir, and both kinds of slash, with CRLF line ends. It also names
// textures/ui_atlas_fa.dds, which is not in this list; make_release_catalog adds it as a generated
// entry, and the two paths must match.
std::vector<ZipFile> base_pack_files() {
  return {
      {"install.ini",
       "; فارسی\u200cساز «افسانه\u200cی البرز»، نسخه\u200cی 1.0.0: پک پایه\r\n"
       "; برای همه\u200cی نسخه\u200cهای بازی\r\n"
       "[Files]\r\n"
       "Source: text\\ui_fa.txt; Dest: Data\\Localization\\en\\ui.txt\r\n"
       "Source: text/dialogue_fa.txt; DestDir: Data/Localization/en; DestFile: dialogue.txt\r\n"
       "Source: fonts/alborz_fa.fnt; DestDir: Data/Fonts/\r\n"
       "Source: textures/ui_atlas_fa.dds; Dest: Data/Textures/ui_atlas.dds\r\n"
       "Source: readme_fa.txt; DestDir:\r\n"},
      {"text/ui_fa.txt",
       "MENU_NEW_GAME=بازی تازه\nMENU_CONTINUE=ادامه\nMENU_OPTIONS=تنظیمات\n"
       "MENU_QUIT=خروج\nHUD_HEALTH=سلامتی\nHUD_STAMINA=توان\n"},
      {"text/dialogue_fa.txt",
       "[elder] کوه هر سوگندی را به یاد می\u200cسپارد، جوان.\n"
       "[hero] پس سوگند مرا هم به یاد خواهد سپرد.\n"},
      {"fonts/alborz_fa.fnt", "info face=\"Alborz Naskh\" size=32 charset=\"arabic\"\n"},
      {"readme_fa.txt",
       "فارسی\u200cساز افسانه\u200cی البرز\n"
       "ترجمه: نگار رضایی، امید کاظمی، سپیده مرادی\n"
       "برای بازگرداندن بازی به زبان اصلی، از لانچر گزینه\u200cی «حذف فارسی\u200cساز» را بزنید.\n"},
  };
}

// Its one target, launcher.cfg, is no check file of the release, so replacing it leaves the
// published MD5 sums matching. Lines end in a bare LF here.
std::vector<ZipFile> steam_pack_files() {
  return {
      {"install.ini",
       "; فارسی\u200cساز «افسانه\u200cی البرز»، نسخه\u200cی 1.0.0: ویژه\u200cی نسخه\u200cی استیم "
       "1.4.2\n"
       "[Files]\n"
       "Source: steam/launcher_fa.cfg; Dest: launcher.cfg\n"},
      {"steam/launcher_fa.cfg", "language=fa\nedition=steam\nversion=1.4.2\nfont=alborz_fa\n"},
  };
}

// An empty component gives "pack.mpk" and "steam" gives "pack.steam.mpk"; links carry that name
// and resolve_pack searches by it. When build_zip fails, its error text is passed on.
Result<ReleasePackFile, std::string> pack(std::string component, std::vector<ZipFile> files,
                                          std::vector<ZipGenerated> generated = {}) {
  auto image = build_zip(files, generated);
  if (!image) return fail(std::move(image).error());
  // The name is made before the return statement moves the component away.
  std::string file = component.empty() ? "pack.mpk" : "pack." + component + ".mpk";
  return ReleasePackFile{std::move(component), std::move(file), std::move(*image)};
}

// Scans in catalogue order, so the first match wins and newer releases must stand before older
// ones. The pointer leads into the catalogue and is null when nothing matches.
const Release* find_release(const ReleaseCatalog& catalog, const std::string& product_id,
                            const std::optional<std::string>& version) {
  for (const Release& r : catalog.releases) {
    if (r.product_id != product_id) continue;
    // Without a version the newest published one; the benchmark's release is never that.
    if (version ? r.version == *version : r.version != kBenchVersion) return &r;
  }
  return nullptr;
}

// ticket() and resolve_pack both call this, so the signed text is the same at both ends: for a
// base pack, the lines demo-game, 1.0.0, pack.mpk and 1700003600. The key is drawn anew for a
// catalogue, so links from an earlier run no longer match.
std::string link_signature(const ReleaseCatalog& catalog, const std::string& product_id,
                           const std::string& version, const std::string& file, long long expires) {
  return hmac_sha256_hex(
      catalog.link_key, product_id + "\n" + version + "\n" + file + "\n" + std::to_string(expires));
}

// A check file without a component is written as null, while the base pack's component is the
// empty string; a client has to tell the two apart.
json manifest_json(const Release& release) {
  // Starting from json::array() makes an empty list come out as [] and not null, which matters for
  // the bench release, as it has no check files.
  json check_files = json::array();
  for (const ReleaseCheckFile& c : release.check_files) {
    check_files.push_back({{"path", c.path},
                           {"md5", c.md5},
                           {"component", c.component ? json(*c.component) : json(nullptr)}});
  }
  json packs = json::array();
  for (const ReleasePackFile& p : release.packs) {
    packs.push_back({{"component", p.component}, {"sizeBytes", p.image->size()}});
  }
  return {{"productId", release.product_id},
          {"version", release.version},
          {"checkFiles", std::move(check_files)},
          {"packs", std::move(packs)}};
}

Response release_not_found() {
  return api_error(404, "RELEASE_NOT_FOUND", "این نسخه از فارسی\u200cساز منتشر نشده است.");
}

// The product of a download request, when the signed-in account may download it.
Result<const Product*, Response> downloadable(const State& state, const Account& account,
                                              const std::string& product_id) {
  // An unknown product answers 404 before ownership is looked at, so 403 means that the product
  // exists but the account lacks it.
  const Product* product = find_product(state.catalog, product_id);
  if (!product) return fail(not_found("محصول پیدا نشد."));
  if (!find_ownership(state, account.id, product->id)) {
    return fail(api_error(403, codes::entitlement_denied,
                          "این فارسی\u200cساز در کتابخانه\u200cی شما نیست."));
  }
  return product;
}

// A body member this endpoint does not know is refused rather than ignored, so that a client
// that misspells one learns it here.
std::optional<Response> unknown_member(const json& body, std::initializer_list<const char*> known) {
  // Objects of nlohmann::json iterate in key order, so with several unknown members the
  // alphabetically first is named.
  for (const auto& [key, value] : body.items()) {
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
      return validation_failed(key, "فیلد ناشناخته در درخواست.");
    }
  }
  return std::nullopt;
}

// Checks run from the request to the data: query (422), product and ownership (404, 403), then
// release (404). A malformed query is thus reported even for a product that does not exist.
Response manifest(const State& state, const DownloadService& downloads, const Request& request,
                  const Account& account, const std::string& product_id) {
  for (const auto& [key, value] : request.query) {
    if (key != "version") return validation_failed(key, "پارامتر ناشناخته در درخواست.");
  }
  const auto versions = query_values(request.query, "version");
  if (versions.size() > 1) return validation_failed("version", "نسخه بیش از یک بار آمده است.");
  auto product = downloadable(state, account, product_id);
  if (!product) return product.error();
  // Absent and empty differ: no parameter gives nullopt and so the newest release, while
  // "?version=" asks for a version named "", which no release has, and ends in 404.
  const std::optional<std::string> version =
      versions.empty() ? std::nullopt : std::optional(versions[0]);
  const Release* release = find_release(*downloads.catalog, product_id, version);
  if (!release) return release_not_found();
  return ok(manifest_json(*release));
}

Response ticket(State& state, const DownloadService& downloads, const Request& request,
                const Account& account, const std::string& product_id) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  if (auto unknown = unknown_member(*body, {"version", "component"})) return *unknown;
  auto version = required_string(*body, "version");
  if (!version) return version.error();
  // Stays empty when the member is absent, which selects the base pack; an explicit "" means the
  // same. A member that is present must be a string, so null is refused.
  std::string component;
  if (body->contains("component")) {
    auto given = required_string(*body, "component");
    if (!given) return given.error();
    component = *given;
  }
  auto product = downloadable(state, account, product_id);
  if (!product) return product.error();
  const Release* release = find_release(*downloads.catalog, product_id, *version);
  if (!release) return release_not_found();
  auto found = std::find_if(release->packs.begin(), release->packs.end(),
                            [&](const ReleasePackFile& p) { return p.component == component; });
  if (found == release->packs.end()) {
    return api_error(404, "PACK_NOT_FOUND", "برای این نسخه پکی با این مشخصات ثبت نشده است.");
  }

  // This one value goes into the link, its HMAC and, as text, the signed message. With kTicketTtl
  // at 3600, a ticket made at 1700000000 ends at 1700003600.
  const long long expires = now_seconds(state) + kTicketTtl;
  const std::string url =
      downloads.pack_host_url + "/packs/" + product_id + "/" + release->version + "/" +
      found->file + "?expires=" + std::to_string(expires) + "&sig=" +
      link_signature(*downloads.catalog, product_id, release->version, found->file, expires);
  const std::string expires_at = iso_time(expires);
  const std::string checksum = found->image->sha256();
  // A client rebuilds this text from the ticket's productId, version, checksum and expiresAt, so
  // the order, the "|" and the "sha256:" prefix must not change on one side alone.
  const std::string message =
      product_id + "|" + release->version + "|sha256:" + checksum + "|" + expires_at;
  std::string signature;
  std::string key_id(kTicketKeyId);
  // "other-key" leaves the usual key id on a foreign signature, "other-key-id" puts a matching
  // signature under a different id, and "tampered" signs an expiry 86400 seconds later than the
  // stated one. The pack link is the same in these modes and still works.
  if (downloads.signing == "other-key") {
    signature = downloads.keys.sign_with_other_key(message);
  } else if (downloads.signing == "other-key-id") {
    signature = downloads.keys.sign(message);
    key_id = kOtherKeyId;
  } else if (downloads.signing == "tampered") {
    // Signed for another expiry than the one the ticket states.
    signature = downloads.keys.sign(product_id + "|" + release->version + "|sha256:" + checksum +
                                    "|" + iso_time(expires + 86400));
  } else {
    signature = downloads.keys.sign(message);
  }
  return ok({{"productId", product_id},
             {"version", release->version},
             {"url", url},
             {"expiresAt", expires_at},
             {"sizeBytes", found->image->size()},
             {"checksum", {{"algo", "sha256"}, {"value", checksum}}},
             {"signature", {{"algo", "ed25519"}, {"value", signature}, {"keyId", key_id}}}});
}

// Takes host.mutex itself, so callers that change the host end their own locked block first.
// Settings and request record are read under one lock and belong to the same moment.
json pack_host_json(PackHostControl& host) {
  std::lock_guard lock(host.mutex);
  json requests = json::array();
  for (const PackServed& s : host.served) {
    requests.push_back({{"path", s.path},
                        {"range", s.range ? json(*s.range) : json(nullptr)},
                        {"status", s.status},
                        {"bytesSent", s.bytes_sent},
                        {"fault", s.fault}});
  }
  return {{"fault", host.fault.kind},
          {"status", host.fault.status},
          {"afterBytes", host.fault.after_bytes},
          {"times", host.fault.times ? json(*host.fault.times) : json(nullptr)},
          {"rateBytesPerSecond", host.rate},
          {"requests", std::move(requests)}};
}

// Replaces the whole setting: members left out return to their defaults instead of keeping earlier
// values, so {"fault": "cut"} alone also sets the rate to 0. The record of served requests stays.
Response set_pack_host(DownloadService& downloads, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  if (auto unknown =
          unknown_member(*body, {"fault", "status", "afterBytes", "times", "rateBytesPerSecond"})) {
    return *unknown;
  }
  auto kind = required_string(*body, "fault");
  if (!kind) return kind.error();
  if (std::none_of(std::begin(kPackFaultKinds), std::end(kPackFaultKinds),
                   [&](const char* k) { return *kind == k; })) {
    return validation_failed("fault", "نوع خرابی ناشناخته است.");
  }
  // Values gather in locals, so a request refused halfway leaves the host as it was.
  PackFault fault;
  fault.kind = *kind;
  uint64_t rate = 0;
  if (body->contains("status")) {
    auto status = required_integer(*body, "status", 100, 599);
    if (!status) return status.error();
    fault.status = static_cast<int>(*status);
  }
  if (body->contains("afterBytes")) {
    // The upper bound is 2^40 = 1099511627776; the LL is needed because shifting a 32-bit int by
    // 40 is undefined. The lower bound 0 keeps a negative number from turning huge in the cast to
    // uint64_t.
    auto after = required_integer(*body, "afterBytes", 0, 1LL << 40);
    if (!after) return after.error();
    fault.after_bytes = static_cast<uint64_t>(*after);
  }
  if (body->contains("times")) {
    auto times = required_integer(*body, "times", 1, 1000000);
    if (!times) return times.error();
    fault.times = static_cast<int>(*times);
  }
  if (body->contains("rateBytesPerSecond")) {
    auto given = required_integer(*body, "rateBytesPerSecond", 0, 1LL << 40);
    if (!given) return given.error();
    rate = static_cast<uint64_t>(*given);
  }
  {
    std::lock_guard lock(downloads.host.mutex);
    downloads.host.fault = fault;
    downloads.host.rate = rate;
  }
  return ok(pack_host_json(downloads.host));
}

}  // namespace

Result<std::shared_ptr<const ReleaseCatalog>, std::string> make_release_catalog(
    unsigned bench_pack_mib) {
  auto catalog = std::make_shared<ReleaseCatalog>();
  catalog->link_key = random_token("", 32);
  catalog->steam_game = steam_game_files();
  // The game files must be in place before the MD5 sums below are taken from them.
  const auto& game = catalog->steam_game;

  // A texture atlas of generated pixels: large enough that a throttled transfer takes a while.
  auto base = pack("", base_pack_files(), {{"textures/ui_atlas_fa.dds", 256 * 1024, 0xA1B0}});
  if (!base) return fail(std::move(base).error());
  auto steam = pack(kSteam, steam_pack_files());
  if (!steam) return fail(std::move(steam).error());
  // Check files have to be ones that neither pack overwrites, or a folder would stop matching once
  // the packs are installed.
  Release demo{kDemoProduct,
               kDemoVersion,
               {{"Data/Localization/en/credits.txt",
                 md5_hex(file_bytes(game, "Data/Localization/en/credits.txt")), std::nullopt},
                {"AlborzGame.exe", md5_hex(file_bytes(game, "AlborzGame.exe")), kSteam},
                {"steam_api64.dll", md5_hex(file_bytes(game, "steam_api64.dll")), kSteam}},
               {std::move(*base), std::move(*steam)}};
  catalog->releases.push_back(std::move(demo));

  if (bench_pack_mib > 0) {
    // The size is widened to uint64_t before the shift: 3 gives 3145728 bytes, while 4096 shifted
    // in 32 bits would wrap to 0.
    auto big = pack("",
                    {{"install.ini",
                      "; پک آزمایشی برای سنجش سرعت دانلود\n[Files]\n"
                      "Source: data/bench.bin; Dest: Data/bench.bin\n"}},
                    {{"data/bench.bin", uint64_t{bench_pack_mib} << 20, 0xBE7C}});
    if (!big) return fail(std::move(big).error());
    catalog->releases.push_back({kDemoProduct, kBenchVersion, {}, {std::move(*big)}});
  }
  return std::shared_ptr<const ReleaseCatalog>(std::move(catalog));
}

// Path problems answer 404 and are checked before link problems, which answer 403, so an unknown
// file name gives 404 whatever its signature.
PackLookup resolve_pack(const ReleaseCatalog& catalog, const Request& request, long long now) {
  auto segments = path_segments(request.path);
  if (!segments || segments->size() != 4 || (*segments)[0] != "packs") return {nullptr, 404};
  const std::string& product_id = (*segments)[1];
  const std::string& version = (*segments)[2];
  const std::string& file = (*segments)[3];
  const Release* release = find_release(catalog, product_id, version);
  if (!release) return {nullptr, 404};
  auto found = std::find_if(release->packs.begin(), release->packs.end(),
                            [&](const ReleasePackFile& p) { return p.file == file; });
  if (found == release->packs.end()) return {nullptr, 404};
  const auto expires = query_values(request.query, "expires");
  const auto sig = query_values(request.query, "sig");
  // std::stoll would take signs and leading spaces and throw on overflow; one to twelve digits
  // rule that out, as 999999999999 fits a long long. A parameter given twice is refused rather
  // than one of them being picked.
  if (expires.size() != 1 || sig.size() != 1 || expires[0].empty() || expires[0].size() > 12 ||
      !std::all_of(expires[0].begin(), expires[0].end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return {nullptr, 403};
  }
  const long long until = std::stoll(expires[0]);
  // The HMAC covers the expiry, so a later number written into the URL no longer matches. A link
  // ending at 1700003600 works at 1700003599 and is refused from 1700003600 on.
  if (!constant_time_equal(sig[0], link_signature(catalog, product_id, version, file, until)) ||
      until <= now) {
    return {nullptr, 403};
  }
  return {found->image, 200};
}

// The handlers keep references to state and downloads, so both must outlive the router.
void add_release_routes(Router& router, State& state, DownloadService& downloads) {
  // Runs the handler once authenticate has succeeded; otherwise the authentication error is the
  // answer. The handler is copied into the returned function, because the argument itself is gone
  // by the time a request arrives.
  auto signed_in = [&state](auto handler) {
    return [&state, handler](const Request& request, const Params& params) -> Response {
      auto account = authenticate(state, request);
      if (!account) return account.error();
      return handler(request, params, **account);
    };
  };
  add_route(router, "GET", "/api/v1/downloads/{productId}/manifest",
            signed_in([&](const Request& r, const Params& p, const Account& a) {
              return manifest(state, downloads, r, a, p.at("productId"));
            }));
  add_route(router, "POST", "/api/v1/downloads/{productId}/url",
            signed_in([&](const Request& r, const Params& p, const Account& a) {
              return ticket(state, downloads, r, a, p.at("productId"));
            }));

  add_route(router, "GET", "/_sandbox/pack-host", [&downloads](const Request&, const Params&) {
    return ok(pack_host_json(downloads.host));
  });
  add_route(router, "PUT", "/_sandbox/pack-host",
            [&downloads](const Request& r, const Params&) { return set_pack_host(downloads, r); });
  // Fault, rate, record and epoch change in one locked step. The signing mode is not touched; a
  // PUT of "service" to /_sandbox/tickets restores it.
  add_route(router, "DELETE", "/_sandbox/pack-host", [&downloads](const Request&, const Params&) {
    {
      std::lock_guard lock(downloads.host.mutex);
      downloads.host.fault = PackFault{};
      downloads.host.rate = 0;
      downloads.host.served.clear();
      ++downloads.host.epoch;
    }
    return ok(pack_host_json(downloads.host));
  });
  add_route(router, "GET", "/_sandbox/tickets", [&downloads](const Request&, const Params&) {
    return ok({{"signing", downloads.signing}});
  });
  add_route(router, "PUT", "/_sandbox/tickets", [&downloads](const Request& r, const Params&) {
    auto body = read_object_body(r);
    if (!body) return body.error();
    if (auto unknown = unknown_member(*body, {"signing"})) return *unknown;
    auto signing = required_string(*body, "signing");
    if (!signing) return signing.error();
    if (std::none_of(std::begin(kSignings), std::end(kSignings),
                     [&](const char* s) { return *signing == s; })) {
      return validation_failed("signing", "روش امضای ناشناخته.");
    }
    downloads.signing = *signing;
    return ok({{"signing", downloads.signing}});
  });
}

// Existing files are overwritten and unrelated files in the folder stay. The first failure ends
// the loop and leaves what was written before it.
Result<Done, std::string> write_game_folder(const ReleaseCatalog& catalog,
                                            const std::string& folder) {
  namespace fs = std::filesystem;
  for (const GameFile& file : catalog.steam_game) {
    const fs::path path = fs::path(folder) / file.path;
    std::error_code error;
    // For a file without a subfolder the parent is the target folder, so this makes that too. A
    // directory that already exists is no error.
    fs::create_directories(path.parent_path(), error);
    if (error) return fail("cannot make " + path.parent_path().string() + ": " + error.message());
    // Binary mode keeps line feeds as they are on Windows; translated ones would change the bytes
    // and break the match with the published MD5.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state tested next. A failed
    // open is caught there too.
    out.close();
    if (!out) return fail("cannot write " + path.string());
  }
  return Done{};
}

}  // namespace mavlet::sandbox
