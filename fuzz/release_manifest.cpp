// The release manifest as the service sends it, bare and in its envelope: decoded strictly,
// written back to the same record, and its check-file paths through the path rule as detection
// takes them.

#include "detect/path_safety.hpp"
#include "fuzz/fuzz_check.hpp"
#include "lib/json_envelope.hpp"
#include "lib/pack_records.hpp"

namespace {

void check(const mavlet::ReleaseManifest& manifest) {
  auto again =
      mavlet::decode_json_text<mavlet::ReleaseManifest>(mavlet::write_record_json(manifest));
  MAVLET_FUZZ_CHECK(again.ok() && *again == manifest);
  for (const mavlet::CheckFile& file : manifest.checkFiles) {
    auto path = mavlet::normalize_pack_path(file.path);
    if (path) MAVLET_FUZZ_CHECK(mavlet::is_normal_pack_path(*path));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = mavlet::fuzz::as_text(data, size);
  if (auto manifest = mavlet::decode_json_text<mavlet::ReleaseManifest>(text)) check(*manifest);
  if (auto reply = mavlet::decode_json_text<mavlet::Envelope<mavlet::ReleaseManifest>>(text)) {
    check(reply->data);
  }
  return 0;
}
