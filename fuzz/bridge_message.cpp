// The reader of the page's bridge messages: nothing it is given may throw or crash, and a message
// it takes has members of the types the bridge relies on.

#include "fuzz/fuzz_check.hpp"
#include "platform/page_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = mavlet::read_page_message(mavlet::fuzz::as_text(data, size));
  if (!message) {
    MAVLET_FUZZ_CHECK(message.error() == "invalid message");
    return 0;
  }
  MAVLET_FUZZ_CHECK(message->args.is_object());
  if (message->bytes) MAVLET_FUZZ_CHECK(message->args.empty());
  return 0;
}
