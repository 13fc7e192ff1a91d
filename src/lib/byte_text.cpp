/*
 * Converts bytes to hexadecimal or Base64 text and back, without state between calls. The encoders
 * accept any bytes; the decoders build their result as they go and drop it for nullopt at the
 * first fault. Both Base64 directions pack three bytes into a 24-bit group read as four 6-bit
 * values, and base64_values inverts the same alphabet the encoder indexes, so the two cannot drift
 * apart.
 */
#include "lib/byte_text.hpp"

#include <array>
#include <cstdint>

namespace mavlet {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 6-bit value of each alphabet character; -1 for every other byte ("=" included).
constexpr std::array<int, 256> base64_values() {
  std::array<int, 256> values{};
  for (int& v : values) v = -1;
  for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i) {
    // The cast keeps the index in 0 to 255 where char is signed.
    values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int>(i);
  }
  return values;
}

constexpr auto kBase64Values = base64_values();

}  // namespace

std::string hex_lower(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // Without the unsigned cast a byte such as 0xA5 could be negative, and its shifted value would
    // index outside the digits.
    const auto byte = static_cast<unsigned char>(ch);
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
  }
  return text;
}

std::optional<std::string> decode_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_value(text[i]);
    const int low = hex_value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "A5" gives 10 and 5, so 10 << 4 | 5 = 165, the byte 0xA5.
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
        static_cast<unsigned char>(bytes[i + 2]);
    text.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
    text.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
    text.push_back(kBase64Alphabet[group >> 6 & 0x3F]);
    text.push_back(kBase64Alphabet[group & 0x3F]);
  }
  const std::size_t rest = bytes.size() - i;
  // One or two bytes remain, padded with zero bits. "f" is 0x66, so the group 0x660000 yields the
  // values 25 and 32: "Zg==".
  if (rest > 0) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) {
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    }
    text.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
    text.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
    text.push_back(rest == 2 ? kBase64Alphabet[group >> 6 & 0x3F] : '=');
    text.push_back('=');
  }
  return text;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  // A "=" here before some other last character also counts as padding, but the loop then meets it
  // as a data character and refuses the text.
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t data_chars = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding places count as zero bits, so "Zm8=" gives the group 0x666F00, and only its first
      // two bytes, "fo", are kept.
      int value = 0;
      if (k < data_chars) {
        value = kBase64Values[static_cast<unsigned char>(text[i + k])];
        // "=" anywhere but in the last one or two places, or any byte outside the alphabet.
        if (value < 0) return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<char>(group >> 16 & 0xFF));
    if (data_chars >= 3) bytes.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (data_chars == 4) bytes.push_back(static_cast<char>(group & 0xFF));
    // Canonical form: the bits that fall beyond the last byte must be zero, or "QQ==" and "QR=="
    // would both decode to "A".
    if (data_chars == 2 && (group & 0xFFFF) != 0) return std::nullopt;
    if (data_chars == 3 && (group & 0xFF) != 0) return std::nullopt;
  }
  return bytes;
}

}  // namespace mavlet
