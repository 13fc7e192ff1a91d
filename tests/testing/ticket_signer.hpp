#pragma once
// Signs download tickets the way the service does, with an Ed25519 key made fresh for the test.

#include <string>

#include "downloads/ticket_check.hpp"
#include "lib/pack_records.hpp"

namespace mavlet::test {

class TicketSigner {
 public:
  // A new random key; throws std::runtime_error when OpenSSL fails.
  explicit TicketSigner(std::string key_id = "test-key-001");

  // The key as the verifier takes it; the views point into this signer.
  TicketKey key() const { return {public_hex_, key_id_}; }
  const std::string& public_hex() const { return public_hex_; }
  const std::string& key_id() const { return key_id_; }

  // The Base64 signature of `message`.
  std::string sign(const std::string& message) const;
  // The ticket with algo "ed25519", this key's id and the signature over its message filled in.
  Ticket signed_ticket(Ticket ticket) const;

 private:
  std::string seed_;
  std::string public_hex_;
  std::string key_id_;
};

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& bytes);

}  // namespace mavlet::test
