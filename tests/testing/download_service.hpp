#pragma once
// The two peers of a download on one scriptable loopback server: the service (release manifest
// and signed tickets on the bearer road) and the pack host (pack files with Range). Tests change
// the tickets, the manifest or any pack reply through the hooks to make either peer misbehave.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/pack_records.hpp"
#include "testing/script_server.hpp"
#include "testing/ticket_signer.hpp"

namespace mavlet::test {

struct ServedPack {
  std::string component;  // "" for the base pack
  std::string bytes;
};

// Deterministic bytes that do not repeat within a pack, so a misplaced range shows in the digest.
std::string pack_bytes(std::size_t size, unsigned seed = 1);

class DownloadService {
 public:
  DownloadService(std::string product_id, std::string version, std::vector<ServedPack> packs);
  DownloadService(const DownloadService&) = delete;
  DownloadService& operator=(const DownloadService&) = delete;

  // The origin to put into MAVLET_CORE_URL.
  std::string origin() const { return server.origin(); }
  const TicketSigner& signer() const { return signer_; }

  // "GET /api/v1/downloads/p/manifest", "POST /api/v1/downloads/p/url {body}",
  // "GET /packs/base" or "GET /packs/base bytes=10-", in the order the requests arrived.
  std::vector<std::string> log() const;
  // The pack requests only ("GET /packs/...").
  std::vector<std::string> pack_log() const;

  // Set before the run. Changes a ticket before it is signed, or after.
  std::function<void(Ticket&)> edit_ticket;
  std::function<void(Ticket&)> edit_signed_ticket;
  // Replaces the manifest's `data` text.
  std::optional<std::string> manifest_data;
  // Replaces the pack host's reply; `from` is the first byte asked for (0 without Range).
  std::function<std::optional<ScriptedReply>(const ServedPack& pack, std::uint64_t from)>
      pack_reply;
  // Sends pack bodies in parts of this size with this pause between them (0: at once).
  std::size_t part_size = 0;
  std::chrono::milliseconds part_delay{0};
  // Holds the rest of every pack body after its first part until the test opens this gate of
  // `server`.
  std::optional<std::size_t> gate_after_first_part;

  ScriptServer server;

 private:
  ScriptedReply answer(const RecordedRequest& request);
  ScriptedReply manifest_reply() const;
  ScriptedReply ticket_reply(const RecordedRequest& request) const;
  ScriptedReply pack_host_reply(const RecordedRequest& request) const;

  std::string product_id_;
  std::string version_;
  std::vector<ServedPack> packs_;
  TicketSigner signer_;
};

}  // namespace mavlet::test
