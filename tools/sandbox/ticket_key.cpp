/*
 * Produces Ed25519 signatures as Base64 text with either of two keys, using OpenSSL. The
 * constructor loads one key from the fixed seed and generates the other, so signatures by the
 * first repeat from run to run and those by the second do not verify with its public key. Both
 * public methods go through one helper and differ only in the key they pass.
 */
#include "ticket_key.hpp"

#include <openssl/evp.h>

#include <cstdlib>

#include "crypto.hpp"

namespace mavlet::sandbox {

namespace {

// The private seed of the test key (RFC 8032 private key, 32 bytes).
constexpr unsigned char kTestSeed[32] = {
    0xb6, 0xd3, 0x03, 0x4e, 0x41, 0x1c, 0x5a, 0x2c, 0x7a, 0xc8, 0x5c, 0x1d, 0xfc, 0x10, 0xa4, 0xd9,
    0xbb, 0x4a, 0x52, 0x5a, 0x16, 0x1c, 0xb9, 0xa8, 0x3a, 0x4c, 0xab, 0xca, 0xfc, 0x14, 0x11, 0x52};

// Ed25519 hashes internally, so the digest argument stays null and the whole message is signed in
// one call. The 64 raw bytes become 88 Base64 characters.
std::string sign_with(EVP_PKEY* key, std::string_view message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  size_t length = signature.size();
  // A service that cannot sign cannot hand out tickets at all; as a test tool it stops.
  if (ctx == nullptr || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    std::abort();
  }
  EVP_MD_CTX_free(ctx);
  return base64(signature);
}

}  // namespace

struct TicketKeys::Keys {
  EVP_PKEY* service = nullptr;
  EVP_PKEY* other = nullptr;
  ~Keys() {
    EVP_PKEY_free(service);
    EVP_PKEY_free(other);
  }
};

TicketKeys::TicketKeys() : keys_(std::make_unique<Keys>()) {
  keys_->service =
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kTestSeed, sizeof kTestSeed);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 ||
      EVP_PKEY_keygen(ctx, &keys_->other) != 1 || keys_->service == nullptr) {
    std::abort();
  }
  EVP_PKEY_CTX_free(ctx);
}

// Defined here, where Keys is a complete type that unique_ptr can delete.
TicketKeys::~TicketKeys() = default;

std::string TicketKeys::sign(std::string_view message) const {
  return sign_with(keys_->service, message);
}

std::string TicketKeys::sign_with_other_key(std::string_view message) const {
  return sign_with(keys_->other, message);
}

}  // namespace mavlet::sandbox
