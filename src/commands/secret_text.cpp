#include "commands/secret_text.hpp"

namespace mavlet {

std::optional<std::size_t> utf16_length(std::string_view text) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++units;
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;  // below this the sequence is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
      smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      smallest = 0x10000;
    } else {
      return std::nullopt;  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    units += code >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

Outcome<Done> check_secret_to_write(std::string_view key, std::string_view secret) {
  const auto units = utf16_length(secret);
  if (!units) {
    return fail(AppError::secure_store("secret for " + std::string(key) + " is not valid UTF-8"));
  }
  if (*units > kMaxSecretUtf16Units) {
    return fail(AppError::secure_store("secret for " + std::string(key) + " takes " +
                                       std::to_string(*units) + " UTF-16 units, more than " +
                                       std::to_string(kMaxSecretUtf16Units)));
  }
  return Done{};
}

Outcome<std::string> secret_from_stored(std::string_view key, std::string_view bytes) {
  if (!utf16_length(bytes)) {
    return fail(
        AppError::secure_store("stored secret of " + std::string(key) + " is not valid UTF-8"));
  }
  return std::string(bytes);
}

}  // namespace mavlet
