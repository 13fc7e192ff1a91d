/*
 * Plays the signing side of download tickets: the constructor makes a random Ed25519 key, and
 * messages or whole tickets are then signed with it. Only the 32-byte seed is kept, and the
 * OpenSSL key is built from it again for each signature.
 */
#include "testing/ticket_signer.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "lib/byte_text.hpp"

namespace mavlet::test {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

const unsigned char* bytes_of(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// A raw Ed25519 private key is its seed, so 32 random bytes are enough; OpenSSL refuses another
// length.
std::unique_ptr<EVP_PKEY, PkeyFree> private_key(const std::string& seed) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes_of(seed), seed.size()));
  if (!key) throw std::runtime_error("ed25519 key");
  return key;
}

}  // namespace

TicketSigner::TicketSigner(std::string key_id) : seed_(32, '\0'), key_id_(std::move(key_id)) {
  if (RAND_bytes(reinterpret_cast<unsigned char*>(seed_.data()), 32) != 1) {
    throw std::runtime_error("random seed");
  }
  auto key = private_key(seed_);
  std::string raw(32, '\0');
  // Goes in as the room in raw and comes back as the bytes written.
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                  &length) != 1) {
    throw std::runtime_error("ed25519 public key");
  }
  public_hex_ = hex_lower(raw);
}

std::string TicketSigner::sign(const std::string& message) const {
  auto key = private_key(seed_);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // The digest is null because Ed25519 does its own hashing, and the message goes in whole with
  // one call. The signature takes 64 bytes.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     bytes_of(message), message.size()) != 1) {
    throw std::runtime_error("ed25519 signing");
  }
  return encode_base64(signature);
}

Ticket TicketSigner::signed_ticket(Ticket ticket) const {
  // Filled in before ticket_message() reads the ticket, so the message is built with the final
  // algorithm and key id; value still holds what the caller passed.
  ticket.signature.algo = "ed25519";
  ticket.signature.keyId = key_id_;
  ticket.signature.value = sign(ticket_message(ticket));
  return ticket;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("sha256");
  }
  // The buffer has room for the largest digest; only the 32 bytes that SHA-256 filled are used.
  return hex_lower(std::string(reinterpret_cast<const char*>(digest), length));
}

}  // namespace mavlet::test
