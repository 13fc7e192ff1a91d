#pragma once
// The system opener of the Linux desktop: GIO hands an address to the default application that the
// desktop's settings name for its scheme (x-scheme-handler/https for a web address).

#include <string>

#include "lib/services.hpp"

namespace mavlet {

class GioSystemOpener final : public SystemOpener {
 public:
  // Starts the handler directly, with the address as one argument of its command line, never
  // through a shell, and returns once it has started. Io with GIO's message when no handler is
  // known or it cannot be started.
  Outcome<Done> open(const std::string& url) override;
};

}  // namespace mavlet
