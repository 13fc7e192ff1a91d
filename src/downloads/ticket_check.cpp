/*
 * Decides whether a ticket was signed by the holder of a given key. The checks run in a fixed
 * order, algorithms, key id, key, signature encoding and length, and the first that fails gives
 * the Integrity error. Only then is the signed text rebuilt from the ticket and verified.
 */
#include "downloads/ticket_check.hpp"

#include "lib/byte_text.hpp"
#include "lib/ed25519.hpp"

namespace mavlet {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

}  // namespace

std::string ticket_message(const Ticket& ticket) {
  // The algorithm is a literal here, which agrees with the ticket because verification has already
  // refused any checksum algo but "sha256".
  return ticket.productId + "|" + ticket.version + "|sha256:" + ticket.checksum.value + "|" +
         ticket.expiresAt;
}

Outcome<Done> verify_ticket_signature(const Ticket& ticket, const TicketKey& key) {
  if (ticket.checksum.algo != "sha256") {
    return fail(AppError::integrity("unsupported checksum algo " + ticket.checksum.algo));
  }
  if (ticket.signature.algo != "ed25519") {
    return fail(AppError::integrity("unsupported signature algo " + ticket.signature.algo));
  }
  // Compared before anything is decoded, so a ticket for another key is reported as such even if
  // its signature is malformed.
  if (ticket.signature.keyId != key.key_id) {
    return fail(AppError::integrity("unknown signing key " + ticket.signature.keyId));
  }
  const auto public_key = decode_hex(key.public_key_hex);
  if (!public_key) return fail(AppError::integrity("bad pinned key"));
  // The length is settled first, so the point check below gets exactly 32 bytes.
  if (public_key->size() != kKeyBytes) return fail(AppError::integrity("bad pinned key length"));
  if (!is_ed25519_public_key(*public_key)) return fail(AppError::integrity("bad pinned key"));
  const auto signature = decode_base64(ticket.signature.value);
  if (!signature) return fail(AppError::integrity("bad signature encoding"));
  if (signature->size() != kSignatureBytes) {
    return fail(AppError::integrity("bad signature length"));
  }
  if (!ed25519_verify(*public_key, *signature, ticket_message(ticket))) {
    return fail(AppError::integrity("manifest signature verification failed"));
  }
  return Done{};
}

Outcome<Done> verify_ticket_signature(const Ticket& ticket) {
  return verify_ticket_signature(ticket, pinned_ticket_key());
}

}  // namespace mavlet
