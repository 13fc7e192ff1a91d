#pragma once
// The rule every credential store applies to the secret text of an item, so that the system's
// store and the one in memory accept and refuse the same secrets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/utf8.hpp"

namespace mavlet {

// The Windows Credential Manager holds at most 2,560 bytes of UTF-16 per secret. Every platform
// keeps that limit, so a token that one build of the launcher stores is stored by all of them.
inline constexpr std::size_t kMaxSecretUtf16Units = 1280;

// Done when `secret` may be written under `key`; SecureStore when it is not valid UTF-8 or longer
// than the limit. Checked before anything is written, so the earlier secret stays. The error names
// the key, never the secret.
Outcome<Done> check_secret_to_write(std::string_view key, std::string_view secret);

// The secret text of the bytes stored under `key`; SecureStore when they are not valid UTF-8 (an
// item another program wrote), which the core must not take for a token.
Outcome<std::string> secret_from_stored(std::string_view key, std::string_view bytes);

}  // namespace mavlet
