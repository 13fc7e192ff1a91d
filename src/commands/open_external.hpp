#pragma once
// `open_external`: opens an https address from the interface in the user's default browser. The
// page may not open anything itself, so this is the one way out of the launcher to the web, and
// its checks decide what can leave: only https, only with a host, never with credentials.

#include <cstddef>
#include <string>

#include "lib/app_error.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The longest address accepted, in UTF-8 bytes.
inline constexpr std::size_t kMaxExternalUrlBytes = 2048;

// Checks `url` and hands its normalised form (never the text as it came) to `opener`. Fails with
// `AppError::Upstream` and one of "url too long", "invalid url", "refused to open non-https url",
// "url has no host", "refused to open url with credentials" or "open failed: {error}"; nothing is
// opened on any failure but the last.
Outcome<Done> open_external(const std::string& url, SystemOpener& opener);

}  // namespace mavlet
