// The strict hexadecimal and Base64 decoders of the download tickets: a text either decoder
// takes is the one spelling its encoder gives for those bytes, and every encoding decodes back.

#include <cctype>

#include "fuzz/fuzz_check.hpp"
#include "lib/byte_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = mavlet::fuzz::as_text(data, size);
  if (auto bytes = mavlet::decode_base64(text)) {
    MAVLET_FUZZ_CHECK(mavlet::encode_base64(*bytes) == text);
  }
  if (auto bytes = mavlet::decode_hex(text)) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    MAVLET_FUZZ_CHECK(mavlet::hex_lower(*bytes) == lower);
  }
  auto base64 = mavlet::decode_base64(mavlet::encode_base64(text));
  MAVLET_FUZZ_CHECK(base64 && *base64 == text);
  auto hex = mavlet::decode_hex(mavlet::hex_lower(text));
  MAVLET_FUZZ_CHECK(hex && *hex == text);
  return 0;
}
