// The strict JSON reader, typed road, over the records read from the service and from our own
// files: a record it takes is written back as text that decodes to the same record.

#include "downloads/download_files.hpp"
#include "fuzz/fuzz_check.hpp"
#include "installer/install_record.hpp"
#include "installer/journal.hpp"
#include "lib/json_envelope.hpp"
#include "lib/pack_records.hpp"

namespace {

template <class T>
void round_trip(std::string_view text) {
  auto record = mavlet::decode_json_text<T>(text);
  if (!record) {
    MAVLET_FUZZ_CHECK(!record.error().text().empty());
    return;
  }
  auto again = mavlet::decode_json_text<T>(mavlet::write_record_json(*record));
  MAVLET_FUZZ_CHECK(again.ok());
  MAVLET_FUZZ_CHECK(*again == *record);
  auto pretty = mavlet::decode_json_text<T>(mavlet::write_pretty_json(*record));
  MAVLET_FUZZ_CHECK(pretty.ok() && *pretty == *record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = mavlet::fuzz::as_text(data, size);
  round_trip<mavlet::Ticket>(text);
  round_trip<mavlet::Envelope<mavlet::Ticket>>(text);
  round_trip<mavlet::ErrEnvelope>(text);
  round_trip<mavlet::ReleaseSidecar>(text);
  round_trip<mavlet::PackDescription>(text);
  round_trip<mavlet::InstallRecord>(text);
  round_trip<mavlet::InstallJournal>(text);
  (void)mavlet::parse_install_record(text);
  (void)mavlet::parse_install_journal(text);
  return 0;
}
