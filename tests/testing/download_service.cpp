/*
 * Plays both peers of a download from one in-memory pack list. The constructor installs a handler
 * that routes each request by method and target to a manifest, ticket or pack reply. A ticket's
 * URL leads back to `/packs/` on the same server, so the ticket and the pack body come from the
 * same bytes and agree until a hook changes one of them. The logs are rebuilt from the server's
 * recorded requests at each call.
 */
#include "testing/download_service.hpp"

#include <nlohmann/json.hpp>

#include "testing/exchange_case.hpp"

namespace mavlet::test {

// The multiplier is odd, so two different seeds start from two different states. A state of zero
// would stay zero under the shifts; for seed 0 the constant alone keeps it nonzero.
std::string pack_bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // xorshift32: cheap, and no short period within the sizes the tests use.
  std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state & 0xFF);
  }
  return bytes;
}

// The handler captures `this`, so the object has to stay at its address while the server runs;
// that is why copying is deleted.
DownloadService::DownloadService(std::string product_id, std::string version,
                                 std::vector<ServedPack> packs)
    : product_id_(std::move(product_id)), version_(std::move(version)), packs_(std::move(packs)) {
  server.set_handler([this](const RecordedRequest& request) { return answer(request); });
}

// Body and Range are appended only when present, so a plain GET leaves no trailing space.
std::vector<std::string> DownloadService::log() const {
  std::vector<std::string> lines;
  for (const RecordedRequest& request : server.requests()) {
    std::string line = request.method + " " + request.target;
    if (!request.body.empty()) line += " " + request.body;
    if (const auto range = request.header("Range")) line += " " + *range;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> DownloadService::pack_log() const {
  std::vector<std::string> lines;
  for (const std::string& line : log()) {
    if (line.starts_with("GET /packs/")) lines.push_back(line);
  }
  return lines;
}

// The manifest is matched by prefix, so a query string may follow it, while the ticket target has
// to match exactly. Another product id falls through to the 404.
ScriptedReply DownloadService::answer(const RecordedRequest& request) {
  const std::string api = "/api/v1/downloads/" + product_id_;
  if (request.method == "GET" && request.target.starts_with(api + "/manifest")) {
    return manifest_reply();
  }
  if (request.method == "POST" && request.target == api + "/url") return ticket_reply(request);
  if (request.method == "GET" && request.target.starts_with("/packs/")) {
    return pack_host_reply(request);
  }
  return json_reply(404, R"({"error":{"code":"NOT_FOUND","message":"m"}})");
}

ScriptedReply DownloadService::manifest_reply() const {
  // The text goes in unparsed, so a test can also send a manifest that is not valid JSON.
  if (manifest_data) return json_reply(200, R"({"data":)" + *manifest_data + "}");
  // An explicit array keeps `packs` as [] when there are no packs; a default json value would be
  // null.
  nlohmann::json packs = nlohmann::json::array();
  for (const ServedPack& pack : packs_) {
    packs.push_back({{"component", pack.component}, {"sizeBytes", pack.bytes.size()}});
  }
  const nlohmann::json data = {{"productId", product_id_},
                               {"version", version_},
                               {"checkFiles", {{{"path", "game.exe"}, {"md5", "00"}}}},
                               {"packs", packs}};
  return json_reply(200, nlohmann::json({{"data", data}}).dump());
}

// Finds the pack by the requested component, fills in a ticket that is true to its bytes, then
// signs it between the two hooks. No matching pack gives a 404.
ScriptedReply DownloadService::ticket_reply(const RecordedRequest& request) const {
  // With exceptions off, a malformed body yields a value that is not an object, so it counts as a
  // request for the base pack with an empty version.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const std::string component =
      body.is_object() && body.contains("component") ? body["component"].get<std::string>() : "";
  for (const ServedPack& pack : packs_) {
    if (pack.component != component) continue;
    Ticket ticket;
    ticket.productId = product_id_;
    // Echoes the version asked for, not `version_`.
    ticket.version =
        body.is_object() && body.contains("version") ? body["version"].get<std::string>() : "";
    // The base pack's component is empty, so its URL uses the name "base"; pack_host_reply turns
    // that back into "".
    ticket.url = server.url("/packs/" + (component.empty() ? std::string("base") : component));
    ticket.expiresAt = "2030-01-01T00:00:00Z";
    ticket.sizeBytes = pack.bytes.size();
    ticket.checksum = {"sha256", sha256_hex(pack.bytes)};
    // A change made here is covered by the signature; one made by edit_signed_ticket is not, so
    // the ticket no longer matches what was signed.
    if (edit_ticket) edit_ticket(ticket);
    ticket = signer_.signed_ticket(ticket);
    if (edit_signed_ticket) edit_signed_ticket(ticket);
    return json_reply(200, R"({"data":)" + write_record_json(ticket) + "}");
  }
  return json_reply(404, R"({"error":{"code":"NO_PACK","message":"no such pack"}})");
}

ScriptedReply DownloadService::pack_host_reply(const RecordedRequest& request) const {
  const std::string name = request.target.substr(std::string("/packs/").size());
  const std::string component = name == "base" ? "" : name;
  for (const ServedPack& pack : packs_) {
    if (pack.component != component) continue;
    std::uint64_t from = 0;
    const auto range = request.header("Range");
    // Reads the open-ended form: "bytes=10-" has 9 characters, so 2 are taken from position 6,
    // giving 10.
    if (range && range->starts_with("bytes=") && range->ends_with("-")) {
      from = std::stoull(range->substr(6, range->size() - 7));
    }
    // A hook that returns nullopt leaves the normal reply in place, so a test can spoil a single
    // request. A reply from the hook skips the pacing and the gate below.
    if (pack_reply) {
      if (auto reply = pack_reply(pack, from)) return *reply;
    }
    ScriptedReply reply;
    if (range && from >= pack.bytes.size()) {
      reply.status = 416;
      reply.headers.push_back("Content-Range: bytes */" + std::to_string(pack.bytes.size()));
      return reply;
    }
    reply.status = range ? 206 : 200;
    reply.body = pack.bytes.substr(from);
    if (range) {
      // The last position is inclusive: 100 bytes from offset 10 give "bytes 10-99/100" and a body
      // of 90.
      reply.headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                              std::to_string(pack.bytes.size() - 1) + "/" +
                              std::to_string(pack.bytes.size()));
    }
    reply.part_size = part_size;
    reply.part_delay = part_delay;
    reply.gate_after_first_part = gate_after_first_part;
    return reply;
  }
  return ScriptedReply::text(404, "no such pack");
}

}  // namespace mavlet::test
