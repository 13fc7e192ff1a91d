#pragma once
// The release manifest of one product version, fetched on the bearer road. Both the detection and
// the download job start from it.

#include <optional>
#include <string>

#include "commands/client/client.hpp"
#include "lib/app_error.hpp"
#include "lib/pack_records.hpp"

namespace mavlet {

// A real release lists a handful of check files and packs in a few KiB. A manifest far past this
// is refused whole (Upstream): every check file it lists would be held, hashed in the game folder
// and written into release.json.
inline constexpr std::size_t kReleaseManifestCap = 1024 * 1024;

// GET {base}/api/v1/downloads/{productId}/manifest, with "?version=" when a version is given (even
// an empty one). Failed replies through map_api_error with the context "release manifest".
Outcome<ReleaseManifest> fetch_release_manifest(Credentials credentials,
                                                const std::string& product_id,
                                                const std::optional<std::string>& version);

}  // namespace mavlet
