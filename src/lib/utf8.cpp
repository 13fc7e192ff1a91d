/*
 * Validates, repairs, measures and trims UTF-8 text on top of one judge, the sequence-length
 * function, which rules on the bytes at an offset. The forward loops advance by the length it
 * reports, so a position sits on the start of a sequence or, in the lossy conversion, on the first
 * byte not yet consumed. Trimming returns a view into the caller's bytes, which must outlive it.
 */
#include "lib/utf8.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace mavlet {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes the sequence that starts at `text[at]`; nullopt when it is not well-formed UTF-8.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
  std::size_t consumed = 0;
  const std::size_t length = utf8_sequence_length(text, at, consumed);
  if (length == 0) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For E2 80 A8 the value goes 0x2, 0x80, 0x2028. A one-byte lead skips the mask, which
  // would drop its bit 6.
  char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3Fu);
  }
  return Decoded{value, length};
}

// The start of the sequence that ends right before `end`, if that sequence is well-formed.
std::optional<Decoded> decode_before(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
    const std::size_t start = end - length;
    // Steps back over continuation bytes until a possible lead byte turns up, four bytes at most.
    if ((static_cast<std::uint8_t>(text[start]) & 0xC0u) == 0x80u) continue;
    const auto decoded = decode_at(text, start);
    // The sequence must end exactly at `end`: in "a\x80" the walk reaches "a" at length 2, but it
    // decodes with length 1, so the stray byte yields nullopt.
    if (decoded && decoded->length == length) return decoded;
    return std::nullopt;
  }
  return std::nullopt;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& consumed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Read without a bounds check, so `at` must be below text.size().
  const unsigned char lead = byte(at);
  consumed = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Second bytes below A0 after E0, or below 90 after F0, would spell a value that fits a
    // shorter sequence.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return 0;
    const unsigned char next = byte(at + i);
    const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
    if (!fits) return 0;
    // Counts only accepted bytes. For E2 80 41 it reaches 2 before 41 is refused, so the lossy
    // conversion writes one U+FFFD and goes on at "A".
    consumed = i + 1;
  }
  return length;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = utf8_sequence_length(bytes, at, consumed);
    if (length == 0) {
      text += kReplacement;
      at += consumed;
    } else {
      text += bytes.substr(at, length);
      at += length;
    }
  }
  return text;
}

std::optional<std::size_t> utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = decode_at(text, at);
    if (!decoded) return std::nullopt;
    units += decoded->code_point >= 0x10000 ? 2 : 1;
    at += decoded->length;
  }
  return units;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = decode_at(text, at);
    if (!decoded) return false;
    at += decoded->length;
  }
  return true;
}

bool is_white_space(char32_t c) {
  static constexpr char32_t kWhiteSpace[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085,
                                             0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                             0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                             0x2029, 0x202F, 0x205F, 0x3000};
  for (const char32_t w : kWhiteSpace) {
    if (c == w) return true;
  }
  return false;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto decoded = decode_at(text, begin);
    if (!decoded || !is_white_space(decoded->code_point)) break;
    begin += decoded->length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto decoded = decode_before(text, end);
    // The backward decode sees the whole text, so the length test keeps `end` from dropping below
    // `begin`, where the final subtraction would wrap.
    if (!decoded || decoded->length > end - begin || !is_white_space(decoded->code_point)) break;
    end -= decoded->length;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

}  // namespace mavlet
