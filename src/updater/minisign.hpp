#pragma once
// minisign public keys and signatures (the formats of the `minisign` tool), read from their text
// alone (no I/O), and the verification `minisign -V` does: the key id, the signature of the
// bundle (prehashed "ED" over its BLAKE2b-512 digest, or legacy "Ed" over the bytes), and the
// global signature over the signature and the trusted comment.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace mavlet {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"; false: the legacy "Ed"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// A public-key file: "untrusted comment: ..." and the Base64 of "Ed", the key id and the key.
Result<MinisignKey, std::string> parse_minisign_key(std::string_view file_text);

// A signature file: "untrusted comment: ...", the Base64 of the algorithm, the key id and the
// signature, "trusted comment: ...", and the Base64 of the global signature.
Result<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text);

// The same from the Base64 of the whole file, the form the build setting and the update manifest
// carry.
Result<MinisignKey, std::string> parse_minisign_key_base64(std::string_view base64);
Result<MinisignSignature, std::string> parse_minisign_signature_base64(std::string_view base64);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& key_id);

// Whether `message` carries a valid signature of `key`; the error says what does not match.
Result<Done, std::string> verify_minisign(const MinisignKey& key,
                                          const MinisignSignature& signature,
                                          std::string_view message);

// The check every update bundle passes before anything is installed: `bytes` against the key
// setting's Base64 (`key_base64`) and the manifest's Base64 of the signature file.
Result<Done, std::string> verify_bundle_signature(std::string_view key_base64,
                                                  std::string_view signature_base64,
                                                  std::string_view bytes);

}  // namespace mavlet
