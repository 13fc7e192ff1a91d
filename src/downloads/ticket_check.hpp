#pragma once
// A pack is taken only with a download ticket signed by the service's pinned Ed25519 key. The key
// and its 12-character id are settings of the build (MAVLET_TICKET_PUBKEY, MAVLET_TICKET_KEY_ID):
// nothing at run time can change which key is trusted.

#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/pack_records.hpp"

namespace mavlet {

struct TicketKey {
  std::string_view public_key_hex;  // the 32-byte key as 64 hexadecimal digits
  std::string_view key_id;          // compared byte for byte with the ticket's `keyId`
};

// The key built into this program.
TicketKey pinned_ticket_key();

// "{productId}|{version}|sha256:{checksum value}|{expiresAt}", each exactly as received.
std::string ticket_message(const Ticket& ticket);

// Checks the ticket's algorithms, key id and Ed25519 signature (RFC 8032, pure Ed25519) against
// `key`. Integrity with the reason on failure. The expiry is signed but never compared with the
// clock.
Outcome<Done> verify_ticket_signature(const Ticket& ticket, const TicketKey& key);

// The same against the pinned key.
Outcome<Done> verify_ticket_signature(const Ticket& ticket);

}  // namespace mavlet
