#pragma once
// The service's own pages and feeds: /install-terms, /about, /install-guides, /announcements.

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

void add_content_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
