#pragma once
// Ed25519 signatures (RFC 8032, pure Ed25519) on OpenSSL: download tickets and update bundles.

#include <string_view>

namespace mavlet {

// Whether 32 bytes are the encoding of a point of edwards25519, decoded as RFC 8032 (5.1.3) says:
// y below p, and x^2 = (y^2 - 1) / (d y^2 + 1) a square with x = 0 only for the sign bit 0.
// OpenSSL takes any 32 bytes as a raw public key and only fails the verification later, which
// could not be told apart from a bad signature.
bool is_ed25519_public_key(std::string_view key);

// Whether the 64-byte `signature` of `message` verifies under the 32-byte `key`. OpenSSL refuses
// S at or above the group order and checks the cofactorless equation, as RFC 8032 asks.
bool ed25519_verify(std::string_view key, std::string_view signature, std::string_view message);

}  // namespace mavlet
