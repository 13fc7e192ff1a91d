// The URL parser: a URL it takes serialises to text that parses as the same URL and serialises
// to the same text again, as its header promises.

#include "lib/url.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto url = mavlet::parse_url(mavlet::fuzz::as_text(data, size));
  if (!url) return 0;
  const std::string href = mavlet::serialize_url(*url);
  auto again = mavlet::parse_url(href);
  MAVLET_FUZZ_CHECK(again.ok());
  MAVLET_FUZZ_CHECK(*again == *url);
  MAVLET_FUZZ_CHECK(mavlet::serialize_url(*again) == href);
  (void)mavlet::serialize_origin(*url);
  (void)mavlet::url_fields(*url);
  return 0;
}
