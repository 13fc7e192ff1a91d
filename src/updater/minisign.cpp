/*
 * Decodes minisign key and signature files into fixed-size arrays and verifies a message against
 * them. Parsing checks form: the number of lines, the comment prefixes, the decoded sizes, the
 * algorithm letters and that a key is a point of the curve. Verification compares the key ids,
 * then checks the signature over the message, then the global one, and stops at the first
 * mismatch. verify_bundle_signature joins the two halves, starting from texts in which a whole
 * file is wrapped in one more layer of Base64.
 */
#include "updater/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "lib/byte_text.hpp"
#include "lib/ed25519.hpp"

namespace mavlet {
namespace {

// The space at the end of each prefix is part of the match. The trusted comment starts right after
// it, so a change of length here would alter the text that the global signature is checked over.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// A view, not a copy: the bytes must outlive it.
std::string_view as_text(const std::uint8_t* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

// The lines of a file, each without its "\n" or "\r\n"; a final line break ends the last line
// rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The lines are views into `text` and must not be used after it is gone.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further "\n", `end` is npos and substr takes all that remains.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Needed to end the loop: npos + 1 wraps round to 0, so the next step would remove nothing and
    // read the same line again.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// N comes from the array, and the length of `bytes` is not looked at, so callers must have checked
// that at least N bytes are there.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

}  // namespace

Result<MinisignKey, std::string> parse_minisign_key(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  // The count is tested first, so that both lines exist when they are read.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return fail(std::string("not a minisign public key file"));
  }
  const auto bytes = decode_base64(lines[1]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the offsets
  // 2 and 10 below.
  if (!bytes || bytes->size() != 42) return fail(std::string("the public key is not minisign's"));
  if (bytes->substr(0, 2) != "Ed") return fail(std::string("the public key is not an Ed25519 key"));
  MinisignKey key;
  copy_into(key.key_id, std::string_view(*bytes).substr(2, 8));
  copy_into(key.public_key, std::string_view(*bytes).substr(10, 32));
  // A bad key is reported here as such, before it could show up as a signature that does not
  // match.
  if (!is_ed25519_public_key(as_text(key.public_key.data(), key.public_key.size()))) {
    return fail(std::string("the public key is not a point of Ed25519"));
  }
  return key;
}

Result<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail(std::string("not a minisign signature file"));
  }
  const auto bytes = decode_base64(lines[1]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
  if (!bytes || bytes->size() != 74) return fail(std::string("the signature is not minisign's"));
  MinisignSignature signature;
  const std::string_view algorithm = std::string_view(*bytes).substr(0, 2);
  // The case of the second letter decides what was signed: the digest for "ED", the message itself
  // for "Ed".
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm == "Ed") {
    signature.prehashed = false;
  } else {
    return fail(std::string("the signature algorithm is neither ED nor Ed"));
  }
  copy_into(signature.key_id, std::string_view(*bytes).substr(2, 8));
  copy_into(signature.signature, std::string_view(*bytes).substr(10, 64));
  // Kept exactly, trailing spaces included, because the global signature covers this text.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) {
    return fail(std::string("the global signature is not minisign's"));
  }
  copy_into(signature.global_signature, *global);
  return signature;
}

Result<MinisignKey, std::string> parse_minisign_key_base64(std::string_view base64) {
  const auto text = decode_base64(base64);
  if (!text) return fail(std::string("the public key is not Base64"));
  // The decoded text lives only until this function returns; the key holds copies of its bytes,
  // not views.
  return parse_minisign_key(*text);
}

Result<MinisignSignature, std::string> parse_minisign_signature_base64(std::string_view base64) {
  const auto text = decode_base64(base64);
  if (!text) return fail(std::string("the signature is not Base64"));
  return parse_minisign_signature(*text);
}

std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  // minisign reads the eight bytes as a little-endian number and prints it in hexadecimal.
  std::array<std::uint8_t, 8> big_endian = key_id;
  // The last byte supplies the first two digits: D1 3D D6 8A 35 0F D8 46 prints as
  // 46D80F358AD63DD1.
  std::reverse(big_endian.begin(), big_endian.end());
  std::string text = hex_lower(as_text(big_endian.data(), big_endian.size()));
  // toupper is defined only for values of unsigned char (and EOF), hence the inner cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

Result<Done, std::string> verify_minisign(const MinisignKey& key,
                                          const MinisignSignature& signature,
                                          std::string_view message) {
  // Neither signature covers the key id, so a match proves nothing yet; a mismatch gives a clearer
  // error than a failed signature would.
  if (signature.key_id != key.key_id) {
    return fail("the signature was made with another key (key id " +
                minisign_key_id_text(signature.key_id) + ", expected " +
                minisign_key_id_text(key.key_id) + ")");
  }
  const std::string_view public_key = as_text(key.public_key.data(), key.public_key.size());
  const std::string_view signed_bytes =
      as_text(signature.signature.data(), signature.signature.size());
  // Declared outside the branch because signed_message may point into it until the signature is
  // verified.
  std::string digest;
  std::string_view signed_message = message;
  if (signature.prehashed) {
    // EVP_Digest writes straight into the string, so it needs its 64 bytes beforehand.
    digest.resize(64);
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, EVP_blake2b512(), nullptr) != 1 ||
        length != 64) {
      return fail(std::string("BLAKE2b-512 is not available"));
    }
    signed_message = digest;
  }
  if (!ed25519_verify(public_key, signed_bytes, signed_message)) {
    return fail(std::string("the signature does not match the bundle"));
  }
  // The trusted comment is signed together with the signature itself, so neither can be swapped
  // for that of another release.
  std::string global_message(signed_bytes);
  // The signed text is the 64 raw signature bytes followed directly by the comment, without its
  // prefix or a line break.
  global_message += signature.trusted_comment;
  if (!ed25519_verify(public_key,
                      as_text(signature.global_signature.data(), signature.global_signature.size()),
                      global_message)) {
    return fail(std::string("the global signature does not match the trusted comment"));
  }
  return Done{};
}

Result<Done, std::string> verify_bundle_signature(std::string_view key_base64,
                                                  std::string_view signature_base64,
                                                  std::string_view bytes) {
  // A missing key refuses the bundle; it does not switch the check off.
  if (key_base64.empty()) return fail(std::string("no update key is configured"));
  auto key = parse_minisign_key_base64(key_base64);
  if (!key) return fail("the configured update key is unusable: " + key.error());
  auto signature = parse_minisign_signature_base64(signature_base64);
  if (!signature) return fail("the bundle's signature is unusable: " + signature.error());
  return verify_minisign(*key, *signature, bytes);
}

}  // namespace mavlet
