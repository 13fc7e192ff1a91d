// The self-update manifest as the update endpoint serves it: a body the reader takes has a
// bundle for some platform, every bundle it names has an absolute URL, and the platform choice
// never throws.

#include "fuzz/fuzz_check.hpp"
#include "lib/url.hpp"
#include "updater/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto manifest = mavlet::parse_update_manifest(mavlet::fuzz::as_text(data, size));
  if (!manifest) return 0;
  MAVLET_FUZZ_CHECK(manifest->platforms.has_value() != manifest->bundle.has_value());
  if (manifest->bundle) MAVLET_FUZZ_CHECK(mavlet::parse_url(manifest->bundle->url).ok());
  if (manifest->platforms) {
    for (const auto& [key, entry] : *manifest->platforms) {
      MAVLET_FUZZ_CHECK(mavlet::parse_url(entry.url).ok());
      auto chosen = mavlet::bundle_for(*manifest, {"no-such-platform", key});
      MAVLET_FUZZ_CHECK(chosen.ok() && *chosen == entry);
    }
  }
  auto chosen = mavlet::bundle_for(*manifest, {"linux-x86_64", "linux"});
  if (manifest->bundle) MAVLET_FUZZ_CHECK(chosen.ok() && *chosen == *manifest->bundle);
  return 0;
}
