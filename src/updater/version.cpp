/*
 * Parses version text into numbers and identifier lists, writes it back, orders two parsed
 * versions and escapes version text for a URL path. Parsing first cuts the text into core,
 * pre-release and build views, then checks each piece and returns the first fault as an error
 * string. Comparison works on the parsed fields alone, and since parsing admits only ASCII
 * letters, digits and "-" into identifiers, comparing their bytes gives ASCII order. The functions
 * share no state.
 */
#include "updater/version.hpp"

#include <algorithm>

namespace mavlet {
namespace {

// Plain range checks do not depend on the locale and also take a negative char, for which
// std::isdigit is undefined.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// std::all_of holds for an empty range, so the emptiness test is what keeps "" from counting as a
// number; read_number relies on it to refuse the missing part in "1..2".
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

Result<std::uint64_t, std::string> read_number(std::string_view text, std::string_view what) {
  if (!all_digits(text)) return fail("the " + std::string(what) + " is not a number");
  if (text.size() > 1 && text.front() == '0') {
    return fail("the " + std::string(what) + " has a leading zero");
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, a last digit 5 gives the limit 1844674407370955161 and passes, while 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) {
      return fail("the " + std::string(what) + " does not fit 64 bits");
    }
    value = value * 10 + digit;
  }
  return value;
}

Result<std::vector<std::string>, std::string> read_identifiers(std::string_view text,
                                                               bool numeric_without_zeros,
                                                               std::string_view what) {
  std::vector<std::string> identifiers;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view piece =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches empty text, doubled dots and a trailing dot: after "a." start equals the text's
    // length, where substr still returns an empty view instead of throwing.
    if (piece.empty()) return fail("an identifier of the " + std::string(what) + " is empty");
    if (!std::all_of(piece.begin(), piece.end(), is_identifier_char)) {
      return fail("the " + std::string(what) + " holds a character outside [0-9A-Za-z-]");
    }
    // "01" is refused, but a lone "0" passes by its size and "0a" because it is not all digits.
    if (numeric_without_zeros && all_digits(piece) && piece.size() > 1 && piece.front() == '0') {
      return fail("a numeric identifier of the " + std::string(what) + " has a leading zero");
    }
    identifiers.emplace_back(piece);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return identifiers;
}

int compare_numbers(std::uint64_t a, std::uint64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Numeric identifiers rank below alphanumeric ones and compare by value; alphanumeric ones
// compare by their ASCII bytes. (Leading zeros occur only in build metadata; of two equal values
// the shorter spelling ranks first, so that the order stays total.)
int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  // The digits are compared as text and never converted, so identifiers too long for 64 bits still
  // order correctly.
  if (a_numeric && b_numeric) {
    // Strips leading zeros but keeps one digit: for "000" find_first_not_of returns npos and the
    // minimum picks index 2, leaving "0". The subtraction cannot wrap, since a numeric identifier
    // is not empty.
    const std::string_view a_value =
        std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size() - 1));
    const std::string_view b_value =
        std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size() - 1));
    // Without leading zeros, more digits means a larger value, so "9" ranks below "10"; at equal
    // length, byte order is numeric order.
    if (a_value.size() != b_value.size()) return a_value.size() < b_value.size() ? -1 : 1;
    if (const int order = a_value.compare(b_value); order != 0) return order < 0 ? -1 : 1;
    // Reached for equal values such as "7" and "007": lengths 1 and 3 put "7" first, and only
    // identical spellings give 0.
    return compare_numbers(a.size(), b.size());
  }
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The first differing pair decides; if the shared positions all match, the shorter list ranks
// lower, so "alpha" comes before "alpha.1".
int compare_identifier_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int order = compare_identifier(a[i], b[i]); order != 0) return order;
  }
  return compare_numbers(a.size(), b.size());
}

// An empty list adds nothing, not even the lead character, so a plain "1.2.0" gets no dangling "-"
// or "+".
void append_identifiers(std::string& out, char lead, const std::vector<std::string>& identifiers) {
  if (identifiers.empty()) return;
  out += lead;
  for (std::size_t i = 0; i < identifiers.size(); ++i) {
    if (i > 0) out += '.';
    out += identifiers[i];
  }
}

}  // namespace

Result<Version, std::string> parse_version(std::string_view text) {
  if (text.empty()) return fail(std::string("the version is empty"));
  std::string_view core = text;
  std::string_view pre;
  std::string_view build;
  bool has_pre = false;
  bool has_build = false;
  // The "+" must be cut off before the search for "-", because build metadata may itself hold a
  // "-": in "1.2.0+a-b" the dash belongs to the build. A second "+" stays in the build part and
  // fails the character check.
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  // Only the first "-" separates, so "1.2.0-rc-1.x" has the pre-release "rc-1.x". The flag
  // remembers that a separator was seen, which lets "1.2.0-" be refused instead of read as
  // "1.2.0".
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  const std::size_t first_dot = core.find('.');
  const std::size_t second_dot =
      first_dot == std::string_view::npos ? first_dot : core.find('.', first_dot + 1);
  // Exactly two dots may remain in the core; dots inside the pre-release and build were already
  // cut away with them.
  if (second_dot == std::string_view::npos ||
      core.find('.', second_dot + 1) != std::string_view::npos) {
    return fail(std::string("the version is not MAJOR.MINOR.PATCH"));
  }
  Version version;
  auto major = read_number(core.substr(0, first_dot), "major version");
  if (!major) return fail(std::move(major).error());
  auto minor = read_number(core.substr(first_dot + 1, second_dot - first_dot - 1), "minor version");
  if (!minor) return fail(std::move(minor).error());
  auto patch = read_number(core.substr(second_dot + 1), "patch version");
  if (!patch) return fail(std::move(patch).error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  if (has_pre) {
    auto identifiers = read_identifiers(pre, true, "pre-release");
    if (!identifiers) return fail(std::move(identifiers).error());
    version.pre_release = std::move(identifiers).value();
  }
  if (has_build) {
    auto identifiers = read_identifiers(build, false, "build metadata");
    if (!identifiers) return fail(std::move(identifiers).error());
    version.build = std::move(identifiers).value();
  }
  return version;
}

// Text made up only of "v" becomes an empty view, which parse_version refuses as an empty version.
Result<Version, std::string> parse_offered_version(std::string_view text) {
  const std::size_t start = text.find_first_not_of('v');
  return parse_version(start == std::string_view::npos ? std::string_view() : text.substr(start));
}

std::string version_text(const Version& version) {
  std::string out = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                    std::to_string(version.patch);
  append_identifiers(out, '-', version.pre_release);
  append_identifiers(out, '+', version.build);
  return out;
}

int compare_versions(const Version& a, const Version& b) {
  if (const int order = compare_numbers(a.major, b.major); order != 0) return order;
  if (const int order = compare_numbers(a.minor, b.minor); order != 0) return order;
  if (const int order = compare_numbers(a.patch, b.patch); order != 0) return order;
  // This must come before the list comparison, which would rank the empty list lowest and so put
  // "1.2.0" below "1.2.0-rc.1".
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  if (const int order = compare_identifier_lists(a.pre_release, b.pre_release); order != 0) {
    return order;
  }
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
  return compare_identifier_lists(a.build, b.build);
}

std::string version_path_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Where char is signed, a byte such as 0xC3 is negative; the conversion keeps the range tests
    // right and both table indexes within 0 to 15. "+" is 0x2B and becomes "%2B".
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '+' || c > 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace mavlet
