#pragma once
// Bytes as text and back: hexadecimal and standard Base64 (RFC 4648, section 4). The decoders are
// strict, so that one signature or key has exactly one accepted spelling.

#include <optional>
#include <string>
#include <string_view>

namespace mavlet {

// Two lower-case hexadecimal digits per byte, most significant nibble first.
std::string hex_lower(std::string_view bytes);

// An even number of hexadecimal digits in either case; nullopt for anything else.
std::optional<std::string> decode_hex(std::string_view text);

// Standard Base64 with "=" padding to a multiple of four characters.
std::string encode_base64(std::string_view bytes);

// The inverse of encode_base64 and nothing more: only the standard alphabet, padding required and
// only at the end, the unused low bits of the last character zero, no blanks or line breaks.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace mavlet
