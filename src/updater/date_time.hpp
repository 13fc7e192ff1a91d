#pragma once
// The publication time of an update manifest: an RFC 3339 date-time, kept in its own offset and
// written in the text form the interface receives.

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace mavlet {

struct DateTime {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;
  int offset_seconds = 0;  // east of UTC

  bool operator==(const DateTime&) const = default;
};

// "2025-03-09T18:05:00.250+03:30" (RFC 3339, section 5.6: "T" and "Z" in either case, a fraction
// of any length of which nine digits are kept, the days of each month and leap years checked).
Result<DateTime, std::string> parse_rfc3339(std::string_view text);

// "2025-03-09 18:05:00.25 +03:30:00": the date, the hour without leading zero, the fraction with
// the fewest digits that lose nothing ("0" for none), the offset with its seconds.
std::string date_time_text(const DateTime& time);

}  // namespace mavlet
