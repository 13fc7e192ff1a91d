/*
 * Builds multipart/form-data bodies in memory. The caller draws a boundary, declares it in the
 * request header and passes the same one to form_body, which frames the parts in the order given.
 */
#include "support/multipart.hpp"

#include <cstdint>
#include <random>

namespace mavlet {

std::string new_form_boundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::string boundary;
  for (int number = 0; number < 4; ++number) {
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const std::uint64_t value = (static_cast<std::uint64_t>(source()) << 32) | source();
    if (number > 0) boundary += '-';
    // Starting at the top digit keeps leading zeros, so a group always has 16 digits.
    for (int shift = 60; shift >= 0; shift -= 4) boundary += kHex[(value >> shift) & 0xF];
  }
  return boundary;
}

std::string escape_form_parameter(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"':
        escaped += "%22";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string form_body(std::string_view boundary, const std::vector<FormPart>& parts) {
  std::string body;
  for (const FormPart& part : parts) {
    body += "--";
    body += boundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + escape_form_parameter(part.name) + '"';
    if (part.filename) body += "; filename=\"" + escape_form_parameter(*part.filename) + '"';
    body += "\r\n\r\n";
    // Copied unescaped, so the boundary must not occur in it.
    body += part.content;
    body += "\r\n";
  }
  body += "--";
  body += boundary;
  body += "--\r\n";
  return body;
}

}  // namespace mavlet
