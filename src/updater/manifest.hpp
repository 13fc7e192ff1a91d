#pragma once
// The update manifest that the service's update endpoint serves, read from its bytes alone (no
// I/O), so that every rule is tested, and fuzzed, on text.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "updater/date_time.hpp"
#include "updater/version.hpp"

namespace mavlet {

// Where the bundle of one platform is, and its signature (the Base64 of a minisign signature
// file).
struct BundleEntry {
  std::string url;
  std::string signature;

  bool operator==(const BundleEntry&) const = default;
};

struct UpdateManifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  // "platforms" when present and not null; the top-level "url" and "signature" otherwise.
  std::optional<std::map<std::string, BundleEntry>> platforms;
  std::optional<BundleEntry> bundle;
};

// The manifest in a reply body. The error says which rule the body breaks: not JSON, not an
// object, no "version" (or "name", never both), a version that is not a semantic version, a
// "pub_date" that is not RFC 3339, a member of the wrong type, a platform entry without "url" or
// "signature" or with a "url" that is no absolute URL, and, without "platforms", a missing "url"
// or "signature".
Result<UpdateManifest, std::string> parse_update_manifest(std::string_view body);

// The bundle for this platform: the first of `keys` that "platforms" holds, or the top-level one.
Result<BundleEntry, std::string> bundle_for(const UpdateManifest& manifest,
                                            const std::vector<std::string>& keys);

}  // namespace mavlet
