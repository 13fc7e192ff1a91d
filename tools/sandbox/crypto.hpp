#pragma once
// The few cryptographic pieces of the local service, all from OpenSSL: unguessable tokens,
// salted password hashes, signed download addresses and Base64 for data URLs.

#include <string>
#include <string_view>

namespace mavlet::sandbox {

// `bytes` random bytes from the system's generator, as lower-case hexadecimal, after `prefix`.
std::string random_token(std::string_view prefix, size_t bytes = 24);

struct PasswordHash {
  std::string salt;  // raw bytes
  std::string hash;  // raw bytes
};

// PBKDF2-HMAC-SHA256 with a fresh salt: the accounts of a run keep no password in clear.
PasswordHash hash_password(std::string_view password);
// Constant-time comparison, so the reply time says nothing about how much of a guess was right.
bool verify_password(const PasswordHash& stored, std::string_view password);

// HMAC-SHA256 of `message` under `key`, as lower-case hexadecimal.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);
bool constant_time_equal(std::string_view a, std::string_view b);

std::string base64(std::string_view bytes);

}  // namespace mavlet::sandbox
