#pragma once
// UTF-8 checks and White_Space trimming. The core trims a few texts (the service address override,
// the sign-in e-mail, the second-factor code) by the Unicode White_Space property, not by ASCII
// blanks alone: a no-break space pasted from a web page must not survive.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mavlet {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The length of the well-formed sequence at `text[at]`, or 0 with `consumed` set to the bytes of
// its maximal ill-formed prefix (at least 1), so one U+FFFD can stand for each such prefix.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& consumed);

// `bytes` as UTF-8, each maximal ill-formed part replaced by one U+FFFD, as the URL Standard
// and the Unicode Standard's recommended practice do (a Linux file name is any bytes but "/" and
// NUL).
std::string utf8_lossy(std::string_view bytes);

// The number of UTF-16 code units `text` takes (two for each character beyond U+FFFF), or nullopt
// when `text` is not well-formed UTF-8.
std::optional<std::size_t> utf16_length(std::string_view text);

// The 25 code points of the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// `text` without White_Space code points at either end. A byte sequence that is not UTF-8 stops the
// trimming on its side, so invalid input is never cut inside a sequence.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or consists of White_Space code points only.
bool is_blank(std::string_view text);

}  // namespace mavlet
