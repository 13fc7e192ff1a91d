#include "lib/url.hpp"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "lib/utf8.hpp"

namespace mavlet {

namespace {

constexpr int kEof = -1;

bool is_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_alphanumeric(int c) {
  return is_alpha(c) || is_digit(c);
}
bool is_hex_digit(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// --- Text ----------------------------------------------------------------------------------------

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && is_hex_digit(in[i + 1]) && is_hex_digit(in[i + 2])) {
      out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Every set holds the C0 controls and everything past U+007E, so a code point's UTF-8 bytes can
// be encoded one by one: each byte of a non-ASCII code point is encoded.
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return in_encode_set(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path:
      return in_encode_set(c, EncodeSet::Query) || c == '?' || c == '^' || c == '`' || c == '{' ||
             c == '}';
    case EncodeSet::Userinfo:
      return in_encode_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || (c >= '[' && c <= ']') || c == '|';
  }
  return true;
}

void percent_encode(char byte, EncodeSet set, std::string& out) {
  const auto c = static_cast<unsigned char>(byte);
  if (!in_encode_set(c, set)) {
    out += byte;
    return;
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

std::string percent_encoded(std::string_view text, EncodeSet set) {
  std::string out;
  for (const char byte : text) percent_encode(byte, set, out);
  return out;
}

// --- Hosts ---------------------------------------------------------------------------------------

bool is_forbidden_host_code_point(char c) {
  constexpr std::string_view kForbidden{"\0\t\n\r #/:<>?@[\\]^|", 17};
  return kForbidden.find(c) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// One label through UTS #46 ToASCII, non-transitional, as libidn2 does it: mapping, NFC, the
// validity checks (joiners and bidi included) and Punycode. `rc` is libidn2's verdict.
std::optional<std::string> idn2_label_to_ascii(const std::string& label, int& rc) {
  uint8_t* output = nullptr;
  rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()), &output,
                      IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::string ascii(reinterpret_cast<const char*>(output));
  idn2_free(output);
  return ascii;
}

std::optional<std::string> idn2_to_unicode(const std::string& ascii) {
  char* output = nullptr;
  if (idn2_to_unicode_8z8z(ascii.c_str(), &output, 0) != IDN2_OK) return std::nullopt;
  std::string unicode(output);
  idn2_free(output);
  return unicode;
}

// libidn2 holds labels to IDNA2008, which is stricter with ASCII than UTS #46 without its STD3
// rules, as the Standard uses it: a hyphen may stand first, last or third and fourth, and every
// symbol that is no forbidden domain code point is allowed ("ä-" is "xn----zfa", "ä&" is
// "xn--&-zfa"). So a label that libidn2 refuses is checked again with each such ASCII character
// stood in for by a letter that, like them, joins nothing, composes with nothing under NFC (no
// other ASCII letter is free of canonical compositions) and belongs to no script that a contextual
// rule looks at; Punycode writes the ASCII of a label in order in front of its last "-", so the
// characters then go back in place of the stand-ins. What stays stricter than the Standard: the
// stand-in is a left-to-right letter, so a right-to-left label with such a character is refused,
// and so is a label that holds the stand-in itself, which could not be told from the others.
constexpr char kStandIn = 'q';

// `label` with the ASCII characters above stood in for; the originals, in order, go to `originals`.
// "=" before U+0338 stays, since NFC composes the two into "≠".
std::string with_stand_ins(std::string_view label, std::string& originals) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    const bool composes = c == '=' && label.substr(i + 1).starts_with("\xCC\xB8");
    if (static_cast<unsigned char>(c) < 0x80 && !is_alphanumeric(c) && !composes) {
      originals += c;
      out += kStandIn;
    } else {
      out += c;
    }
  }
  return out;
}

// Puts the originals back in place of the stand-ins in `text` before `end`, in order.
void put_back(std::string& text, std::size_t end, std::string_view originals) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < end && next < originals.size(); ++i) {
    if (text[i] == kStandIn) text[i] = originals[next++];
  }
}

std::optional<std::string> label_to_ascii_with_stand_ins(const std::string& label) {
  std::string originals;
  const std::string stood_in = with_stand_ins(label, originals);
  if (originals.empty()) return std::nullopt;  // nothing that libidn2 could have refused wrongly
  int rc = IDN2_OK;
  const auto ascii = idn2_label_to_ascii(stood_in, rc);
  if (!ascii) return std::nullopt;
  auto mapped = idn2_to_unicode(*ascii);
  if (!mapped || static_cast<std::size_t>(std::count(mapped->begin(), mapped->end(), kStandIn)) !=
                     originals.size()) {
    return std::nullopt;
  }
  put_back(*mapped, mapped->size(), originals);
  // A label that maps to "xn--" and more is an error of its own ("ｘｎ--ä").
  if (mapped->starts_with("xn--")) return std::nullopt;
  std::string result = *ascii;
  put_back(result, result.starts_with("xn--") ? result.rfind('-') : result.size(), originals);
  return result;
}

// The U-label of an A-label, unchecked. libidn2 decodes only letters, digits and hyphens, so the
// other ASCII before the last "-" is stood in for while it decodes; the ASCII of the result is
// that part again, in order.
std::optional<std::string> decode_a_label(const std::string& label) {
  const std::size_t delimiter = label.rfind('-');
  const std::string basic = delimiter > 3 ? label.substr(4, delimiter - 4) : "";
  std::string originals;
  const std::string stood_in = "xn--" + with_stand_ins(basic, originals) +
                               (delimiter > 3 ? label.substr(delimiter) : label.substr(4));
  auto unicode = idn2_to_unicode(stood_in);
  if (!unicode) return std::nullopt;
  std::size_t next = 0;
  for (char& c : *unicode) {
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    if (next == basic.size()) return std::nullopt;
    c = basic[next++];
  }
  if (next != basic.size()) return std::nullopt;
  return unicode;
}

// A label through ToASCII as the Standard runs it (CheckHyphens and UseSTD3ASCIIRules false). An
// ASCII label comes lower-cased and starts with "xn--": every other ASCII label is only
// lower-cased.
std::optional<std::string> label_to_ascii(const std::string& label) {
  int rc = IDN2_OK;
  if (auto ascii = idn2_label_to_ascii(label, rc)) return ascii;
  if (!is_ascii(label)) return label_to_ascii_with_stand_ins(label);
  // An A-label that libidn2 refused: its U-label is checked, and it must be that U-label's A-label.
  const auto unicode = decode_a_label(label);
  if (!unicode || is_ascii(*unicode)) return std::nullopt;  // "xn--ASCII-" is an error too
  auto ascii = label_to_ascii(*unicode);
  if (ascii != label) return std::nullopt;
  return ascii;
}

// The Standard's domain to ASCII with beStrict false.
//
// Labels go to libidn2 one at a time, and only those that need it: an ASCII label that is not
// "xn--" is only lower-cased (all that UTS #46 does to it here), so a long or hyphenated ASCII
// name never meets libidn2's DNS length limit or its IDNA2008 hyphen rules, neither of which the
// Standard applies. The three other full stops that UTS #46 maps to "." are mapped first so that
// the labels are split where ToASCII would split them.
Result<std::string, UrlFailure> domain_to_ascii(std::string domain) {
  // Every forbidden domain code point is ASCII, and UTS #46 leaves ASCII as it is but for case:
  // one in the input stays in the result and fails it below. Failing here instead keeps a NUL away
  // from libidn2, which would read it as the end of the label.
  if (std::any_of(domain.begin(), domain.end(), is_forbidden_domain_code_point)) {
    return fail(UrlFailure::DomainInvalidCodePoint);
  }
  for (const std::string_view stop : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
    for (auto at = domain.find(stop); at != std::string::npos; at = domain.find(stop, at + 1)) {
      domain.replace(at, stop.size(), ".");
    }
  }
  std::string result;
  bool first = true;
  for (const std::string_view label : split(domain, '.')) {
    if (!first) result += '.';
    first = false;
    const bool punycode = label.size() >= 4 && equals_ignoring_case(label.substr(0, 4), "xn--");
    if (is_ascii(label) && !punycode) {
      result += lowered(label);
      continue;
    }
    const auto ascii = label_to_ascii(is_ascii(label) ? lowered(label) : std::string(label));
    if (!ascii) return fail(UrlFailure::DomainToAscii);
    result += *ascii;
  }
  if (result.empty()) return fail(UrlFailure::DomainToAscii);
  if (std::any_of(result.begin(), result.end(), is_forbidden_domain_code_point)) {
    return fail(UrlFailure::DomainInvalidCodePoint);
  }
  return result;
}

// Any value of 2^32 or more fails an IPv4 address, so larger ones are held at 2^32 and long digit
// strings cannot overflow.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 32;

// One part of an IPv4 address: decimal, octal after a leading "0", hexadecimal after "0x".
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : input) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kIpv4NumberCap);
  }
  return value;
}

bool ends_in_number(std::string_view input) {
  auto parts = split(input, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const auto last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

Result<std::string, UrlFailure> parse_ipv4(std::string_view input) {
  auto parts = split(input, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail(UrlFailure::Ipv4TooManyParts);
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return fail(UrlFailure::Ipv4NonNumericPart);
    numbers.push_back(*number);
  }
  const std::size_t count = numbers.size();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return fail(UrlFailure::Ipv4OutOfRangePart);
  }
  // The last part fills all the bytes the others leave: "127.1" is 127.0.0.1.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - count)))) {
    return fail(UrlFailure::Ipv4OutOfRangePart);
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  // The first longest run of two or more zero pieces becomes "::".
  std::size_t compress = pieces.size();
  std::size_t longest = 1;
  for (std::size_t i = 0; i < pieces.size();) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < pieces.size() && pieces[end] == 0) ++end;
    if (end - i > longest) {
      compress = i;
      longest = end - i;
    }
    i = end;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == compress) {
      out += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const auto digit = (pieces[i] >> shift) & 0xF;
      if (leading && digit == 0 && shift != 0) continue;
      leading = false;
      out += kHex[digit];
    }
    if (i != 7) out += ':';
  }
  return out;
}

Result<std::string, UrlFailure> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t p) {
    return p < input.size() ? static_cast<unsigned char>(input[p]) : kEof;
  };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return fail(UrlFailure::Ipv6InvalidCompression);
    pointer += 2;
    compress = ++piece_index;
  }
  while (at(pointer) != kEof) {
    if (piece_index == 8) return fail(UrlFailure::Ipv6TooManyPieces);
    if (at(pointer) == ':') {
      if (compress) return fail(UrlFailure::Ipv6MultipleCompression);
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_hex_digit(at(pointer))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last 32 bits: "::ffff:192.0.2.1".
      if (length == 0) return fail(UrlFailure::Ipv4InIpv6InvalidCodePoint);
      pointer -= length;
      if (piece_index > 6) return fail(UrlFailure::Ipv4InIpv6TooManyPieces);
      int numbers_seen = 0;
      while (at(pointer) != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) {
            return fail(UrlFailure::Ipv4InIpv6InvalidCodePoint);
          }
          ++pointer;
        }
        if (!is_digit(at(pointer))) return fail(UrlFailure::Ipv4InIpv6InvalidCodePoint);
        while (is_digit(at(pointer))) {
          const auto number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return fail(UrlFailure::Ipv4InIpv6InvalidCodePoint);  // a leading zero
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return fail(UrlFailure::Ipv4InIpv6OutOfRangePart);
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return fail(UrlFailure::Ipv4InIpv6TooFewParts);
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == kEof) return fail(UrlFailure::Ipv6InvalidCodePoint);
    } else if (at(pointer) != kEof) {
      return fail(UrlFailure::Ipv6InvalidCodePoint);
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Move the pieces after "::" to the end.
    std::size_t swaps = piece_index - *compress;
    for (std::size_t i = 7; i != 0 && swaps > 0; --i, --swaps) {
      std::swap(address[i], address[*compress + swaps - 1]);
    }
  } else if (piece_index != 8) {
    return fail(UrlFailure::Ipv6TooFewPieces);
  }
  return serialize_ipv6(address);
}

Result<std::string, UrlFailure> parse_opaque_host(std::string_view input) {
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
    return fail(UrlFailure::HostInvalidCodePoint);
  }
  return percent_encoded(input, EncodeSet::C0Control);
}

// The host parser; the result is the serialised host.
Result<std::string, UrlFailure> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail(UrlFailure::Ipv6Unclosed);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return fail(address.error());
    return "[" + *address + "]";
  }
  if (is_opaque) return parse_opaque_host(input);
  auto ascii = domain_to_ascii(utf8_lossy(percent_decode(input)));
  if (!ascii) return ascii;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// --- URLs ----------------------------------------------------------------------------------------

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") ||
         equals_ignoring_case(segment, "%2e.") || equals_ignoring_case(segment, "%2e%2e");
}

void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && url.path[0].size() == 2 &&
      is_alpha(url.path[0][0]) && url.path[0][1] == ':') {
    return;  // "file:///C:/.." stays on the drive
  }
  if (!url.path.empty()) url.path.pop_back();
}

// The input as the Standard reads it: scalar values, without the C0 controls and spaces at both
// ends, and without any tab or newline anywhere (they are dropped, not encoded).
std::string clean_input(std::string_view raw) {
  const std::string text = utf8_lossy(raw);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
  }
  return out;
}

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

}  // namespace

std::string_view url_failure_name(UrlFailure failure) {
  // In the order of the enumeration.
  constexpr std::array<std::string_view, 20> kNames = {
      "missing-scheme-non-relative-URL",
      "host-missing",
      "port-out-of-range",
      "port-invalid",
      "domain-to-ASCII",
      "domain-invalid-code-point",
      "host-invalid-code-point",
      "IPv4-too-many-parts",
      "IPv4-non-numeric-part",
      "IPv4-out-of-range-part",
      "IPv6-unclosed",
      "IPv6-invalid-compression",
      "IPv6-too-many-pieces",
      "IPv6-multiple-compression",
      "IPv6-invalid-code-point",
      "IPv6-too-few-pieces",
      "IPv4-in-IPv6-too-many-pieces",
      "IPv4-in-IPv6-invalid-code-point",
      "IPv4-in-IPv6-out-of-range-part",
      "IPv4-in-IPv6-too-few-parts",
  };
  static_assert(kNames.size() == static_cast<std::size_t>(UrlFailure::Ipv4InIpv6TooFewParts) + 1);
  return kNames.at(static_cast<std::size_t>(failure));
}

Result<Url, UrlFailure> parse_url(std::string_view raw) {
  const std::string input = clean_input(raw);
  const auto size = static_cast<std::ptrdiff_t>(input.size());
  Url url;
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  bool special = false;

  // What follows the code point at `pointer`.
  const auto remaining_starts_with = [&](std::ptrdiff_t pointer, std::string_view prefix) {
    return std::string_view(input)
        .substr(static_cast<std::size_t>(pointer) + 1)
        .starts_with(prefix);
  };

  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    const int c = pointer < size
                      ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)])
                      : kEof;
    switch (state) {
      case State::SchemeStart:
        if (!is_alpha(c)) return fail(UrlFailure::MissingScheme);
        buffer += lower(static_cast<char>(c));
        state = State::Scheme;
        break;

      case State::Scheme:
        if (is_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer += lower(static_cast<char>(c));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          special = is_special_scheme(url.scheme);
          if (url.scheme == "file") {
            state = State::File;
          } else if (special) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining_starts_with(pointer, "/")) {
            state = State::PathOrAuthority;
            ++pointer;
          } else {
            url.opaque_path.emplace();
            state = State::OpaquePath;
          }
        } else {
          // A relative reference ("example.com/x", "//host"); without a base it has no meaning.
          return fail(UrlFailure::MissingScheme);
        }
        break;

      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining_starts_with(pointer, "/")) {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        // Any number of slashes and backslashes: "https:\\\\example.com" is https://example.com/.
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // The last "@" ends the user information; earlier ones belong to it.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (const char byte : buffer) {
            if (byte == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode(byte, EncodeSet::Userinfo,
                           password_token_seen ? url.password : url.username);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return fail(UrlFailure::HostMissing);
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return fail(UrlFailure::HostMissing);
          auto host = parse_host(buffer, !special);
          if (!host) return fail(host.error());
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return fail(UrlFailure::HostMissing);
          auto host = parse_host(buffer, !special);
          if (!host) return fail(host.error());
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case State::Port:
        if (is_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            // Checked digit by digit, so that a port of any length cannot overflow; leading zeros
            // are allowed ("https://a:000443" is port 443).
            std::uint32_t port = 0;
            for (const char digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 65535) return fail(UrlFailure::PortOutOfRange);
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --pointer;
        } else {
          return fail(UrlFailure::PortInvalid);
        }
        break;

      case State::File:
        url.host = "";
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/x" names a drive, not a host: the buffer becomes the first segment.
            state = State::Path;
          } else if (buffer.empty()) {
            url.host = "";
            state = State::PathStart;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return fail(host.error());
            url.host = *host == "localhost" ? "" : std::move(*host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --pointer;
        }
        break;

      case State::Path:
        if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten_path(url);
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot_segment(buffer)) {
            if (!slash) url.path.emplace_back();
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(std::move(buffer));
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          percent_encode(static_cast<char>(c), EncodeSet::Path, buffer);
        }
        break;

      case State::OpaquePath:
        if (c == '?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c == ' ') {
          // A space right before "?" or "#" is encoded, so that the path does not end in a space
          // that would be lost when the query or fragment is taken away.
          const bool before_query_or_fragment =
              remaining_starts_with(pointer, "?") || remaining_starts_with(pointer, "#");
          *url.opaque_path += before_query_or_fragment ? "%20" : " ";
        } else if (c != kEof) {
          percent_encode(static_cast<char>(c), EncodeSet::C0Control, *url.opaque_path);
        }
        break;

      case State::Query:
        if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          percent_encode(static_cast<char>(c), special ? EncodeSet::SpecialQuery : EncodeSet::Query,
                         *url.query);
        }
        break;

      case State::Fragment:
        if (c != kEof) percent_encode(static_cast<char>(c), EncodeSet::Fragment, *url.fragment);
        break;
    }
    if (pointer >= size) break;
  }
  return url;
}

std::string serialize_path(const Url& url) {
  if (url.opaque_path) return *url.opaque_path;
  std::string out;
  for (const auto& segment : url.path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string serialize_url(const Url& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += '@';
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  } else if (!url.opaque_path && url.path.size() > 1 && url.path[0].empty()) {
    // Without it "web+demo:/.//not-a-host/" would come back as a URL with the host "not-a-host".
    out += "/.";
  }
  out += serialize_path(url);
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

std::string serialize_origin(const Url& url) {
  if (url.scheme == "blob") {
    const auto inner = parse_url(serialize_path(url));
    if (inner && (inner->scheme == "http" || inner->scheme == "https" || inner->scheme == "file")) {
      return serialize_origin(*inner);
    }
    return "null";
  }
  if (!is_special_scheme(url.scheme) || url.scheme == "file" || !url.host) return "null";
  std::string out = url.scheme + "://" + *url.host;
  if (url.port) out += ":" + std::to_string(*url.port);
  return out;
}

UrlFields url_fields(const Url& url) {
  UrlFields fields;
  fields.href = serialize_url(url);
  fields.origin = serialize_origin(url);
  fields.protocol = url.scheme + ":";
  fields.username = url.username;
  fields.password = url.password;
  fields.hostname = url.host.value_or("");
  fields.port = url.port ? std::to_string(*url.port) : "";
  fields.host = url.host && url.port ? fields.hostname + ":" + fields.port : fields.hostname;
  fields.pathname = serialize_path(url);
  fields.search = url.query && !url.query->empty() ? "?" + *url.query : "";
  fields.hash = url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
  return fields;
}

}  // namespace mavlet
