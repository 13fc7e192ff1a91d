/*
 * Turns passwords into salted hashes and checks them again, and builds random tokens, keyed
 * digests and Base64 text, with OpenSSL doing the cryptographic work. Random bytes come from one
 * helper that feeds both tokens and salts, and one derivation serves hashing and checking, so the
 * two agree on iterations and length. The functions share no state, and a failed random read or
 * key derivation ends the process.
 */
#include "crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mavlet::sandbox {

namespace {

// Enough to make the stored hashes a real key-stretching function, few enough that signing in
// during a test costs a millisecond or two.
constexpr int kPbkdf2Iterations = 20000;
// As long as one SHA-256 output, so PBKDF2 derives a single block for each hash.
constexpr size_t kHashBytes = 32;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::string random_bytes(size_t count) {
  std::string out(count, '\0');
  // Without randomness every token would be guessable; a test tool that cannot get it must stop.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    std::abort();
  }
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps bytes from 0x80 up positive, so both indexes stay within 0 to 15: 0xAF
  // gives "af".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string pbkdf2(std::string_view password, std::string_view salt) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), bytes_of(salt),
                        static_cast<int>(salt.size()), kPbkdf2Iterations, EVP_sha256(),
                        static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    std::abort();
  }
  return out;
}

}  // namespace

// Each byte becomes two digits, so the default of 24 bytes adds 48 characters to the prefix.
std::string random_token(std::string_view prefix, size_t bytes) {
  return std::string(prefix) + hex(random_bytes(bytes));
}

PasswordHash hash_password(std::string_view password) {
  PasswordHash stored;
  stored.salt = random_bytes(16);
  stored.hash = pbkdf2(password, stored.salt);
  return stored;
}

bool verify_password(const PasswordHash& stored, std::string_view password) {
  return constant_time_equal(pbkdf2(password, stored.salt), stored.hash);
}

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(message), message.size(),
       digest, &length);
  return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
bool constant_time_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // appends but leaves out of its result: 4 bytes need 9 places and give length 8.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int length = EVP_EncodeBlock(out.data(), bytes_of(bytes), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

}  // namespace mavlet::sandbox
