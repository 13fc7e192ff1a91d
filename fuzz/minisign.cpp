// minisign signature and key files as an update manifest and the build carry them. The input is a
// file, optionally followed by a NUL byte and the message it is checked against: the text and the
// Base64 forms agree, and a signature the reader takes is checked against the pinned key (and the
// message) without a fault; one made with another key id never verifies.

#include <string>

#include "fuzz/fuzz_check.hpp"
#include "lib/byte_text.hpp"
#include "updater/minisign.hpp"
#include "updater/update_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = mavlet::fuzz::as_text(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view file = input.substr(0, nul);
  const std::string_view message = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  const std::string base64 = mavlet::encode_base64(file);

  auto signature = mavlet::parse_minisign_signature(file);
  MAVLET_FUZZ_CHECK(signature.ok() == mavlet::parse_minisign_signature_base64(base64).ok());
  auto key = mavlet::parse_minisign_key(file);
  MAVLET_FUZZ_CHECK(key.ok() == mavlet::parse_minisign_key_base64(base64).ok());
  MAVLET_FUZZ_CHECK(!(key.ok() && signature.ok()));
  if (key) MAVLET_FUZZ_CHECK(mavlet::minisign_key_id_text(key->key_id).size() == 16);

  if (signature) {
    static const mavlet::MinisignKey pinned =
        mavlet::parse_minisign_key_base64(mavlet::pinned_update_key()).value();
    const bool verified = mavlet::verify_minisign(pinned, *signature, message).ok();
    if (signature->key_id != pinned.key_id) MAVLET_FUZZ_CHECK(!verified);
  }
  return 0;
}
