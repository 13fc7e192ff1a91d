#include "downloads/ticket_check.hpp"

// Set by the build from the cache variables of the same names; see CMakeLists.txt.
#ifndef MAVLET_TICKET_PUBKEY
#error "MAVLET_TICKET_PUBKEY must be defined by the build"
#endif
#ifndef MAVLET_TICKET_KEY_ID
#error "MAVLET_TICKET_KEY_ID must be defined by the build"
#endif

namespace mavlet {

TicketKey pinned_ticket_key() {
  return {MAVLET_TICKET_PUBKEY, MAVLET_TICKET_KEY_ID};
}

}  // namespace mavlet
