#pragma once
// UTF-8 checks and White_Space trimming. The core trims a few texts (the service address override,
// the sign-in e-mail, the second-factor code) by the Unicode White_Space property, not by ASCII
// blanks alone: a no-break space pasted from a web page must not survive.

#include <string_view>

namespace mavlet {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The 25 code points of the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// `text` without White_Space code points at either end. A byte sequence that is not UTF-8 stops the
// trimming on its side, so invalid input is never cut inside a sequence.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or consists of White_Space code points only.
bool is_blank(std::string_view text);

}  // namespace mavlet
