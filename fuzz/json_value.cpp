// The strict JSON reader, untyped road: whatever it takes, the writer writes back as text that
// reads as the same value.

#include "fuzz/fuzz_check.hpp"
#include "lib/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = mavlet::parse_json(mavlet::fuzz::as_text(data, size));
  if (!parsed) return 0;
  const std::string written = mavlet::to_json_text(*parsed);
  auto again = mavlet::parse_json(written);
  MAVLET_FUZZ_CHECK(again.ok());
  MAVLET_FUZZ_CHECK(*again == *parsed);
  MAVLET_FUZZ_CHECK(mavlet::to_json_text(*again) == written);
  return 0;
}
