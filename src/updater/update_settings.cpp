#include "updater/update_settings.hpp"

// Set by the build from the cache variables of the same names; see CMakeLists.txt.
#ifndef MAVLET_UPDATE_PUBKEY
#error "MAVLET_UPDATE_PUBKEY must be defined by the build"
#endif
#ifndef MAVLET_INSTALL_KIND
#error "MAVLET_INSTALL_KIND must be defined by the build"
#endif

namespace mavlet {

std::string_view pinned_update_key() {
  return MAVLET_UPDATE_PUBKEY;
}

std::string_view pinned_install_kind() {
  return MAVLET_INSTALL_KIND;
}

}  // namespace mavlet
