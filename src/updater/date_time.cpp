/*
 * Turns an RFC 3339 text into calendar fields and writes such fields out as text, without
 * converting to UTC on the way. The parser moves one index from left to right through the text:
 * the helpers check what stands at the index and advance it only on success, and the first failed
 * step ends the parse with the one error text. The date and time ranges are checked after the
 * whole text is read, the offset's as it is read.
 */
#include "updater/date_time.hpp"

#include <cstdio>

namespace mavlet {
namespace {

bool is_leap_year(int year) {
  // A century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must already be known to lie in 1 to 12.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `at`, moving past them.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
  // This test lets the loop index without further checks. On failure `at` stays put, but `value`
  // may hold part of a number.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += count;
  return true;
}

bool literal(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

}  // namespace

Result<DateTime, std::string> parse_rfc3339(std::string_view text) {
  const auto refuse = [] { return fail(std::string("not an RFC 3339 date-time")); };
  DateTime time;
  std::size_t at = 0;
  if (!digits(text, at, 4, time.year) || !literal(text, at, '-') ||
      !digits(text, at, 2, time.month) || !literal(text, at, '-') ||
      !digits(text, at, 2, time.day)) {
    return refuse();
  }
  if (at >= text.size() || (text[at] != 'T' && text[at] != 't')) return refuse();
  ++at;
  if (!digits(text, at, 2, time.hour) || !literal(text, at, ':') ||
      !digits(text, at, 2, time.minute) || !literal(text, at, ':') ||
      !digits(text, at, 2, time.second)) {
    return refuse();
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t count = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits after the ninth are dropped, not rounded: .1234567891 gives 123456789. Nine digits
      // always fit in 32 bits.
      if (count < 9) time.nanosecond = time.nanosecond * 10 + static_cast<unsigned>(text[at] - '0');
      ++count;
      ++at;
    }
    if (count == 0) return refuse();
    // Scales a short fraction to nanoseconds: .25 is read as 25, and seven more zeros make it
    // 250000000.
    for (; count < 9; ++count) time.nanosecond *= 10;
  }
  if (at >= text.size()) return refuse();
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    int hours = 0;
    int minutes = 0;
    if (!digits(text, at, 2, hours) || !literal(text, at, ':') || !digits(text, at, 2, minutes) ||
        hours > 23 || minutes > 59) {
      return refuse();
    }
    // The sign covers hours and minutes together: -03:30 is -(10800 + 1800) = -12600.
    time.offset_seconds = sign * (hours * 3600 + minutes * 60);
  } else {
    return refuse();
  }
  if (at != text.size()) return refuse();
  // The month is tested before days_in_month uses it as an index. Second 60, which RFC 3339 allows
  // for leap seconds, is refused.
  if (time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > days_in_month(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
      time.second > 59) {
    return refuse();
  }
  return time;
}

std::string date_time_text(const DateTime& time) {
  std::string fraction = "0";
  if (time.nanosecond != 0) {
    char digits_text[16];
    // The padding keeps leading zeros, so 1 becomes 000000001; 250000000 is then trimmed to 25.
    std::snprintf(digits_text, sizeof digits_text, "%09u", time.nanosecond);
    fraction = digits_text;
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  }
  // The sign is printed once, so the parts are taken from the absolute value: -12600 gives 3, 30
  // and 0, written -03:30:00.
  const int offset = time.offset_seconds < 0 ? -time.offset_seconds : time.offset_seconds;
  char out[96];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", time.year,
                time.month, time.day, time.hour, time.minute, time.second, fraction.c_str(),
                time.offset_seconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60, offset % 60);
  return out;
}

}  // namespace mavlet
