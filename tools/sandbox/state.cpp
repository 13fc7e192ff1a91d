/*
 * Fills the state for a run from the options, and supplies the adjustable clock and the UTC text
 * form that timestamps use.
 */
#include "state.hpp"

#include <chrono>
#include <ctime>

#include "activity.hpp"
#include "auth.hpp"
#include "library.hpp"

namespace mavlet::sandbox {

State make_state(const Options& options) {
  State state;
  state.options = options;
  state.catalog = make_catalog(options.seed);
  // The accounts come before the library because seed_library is given them, and the activity
  // comes last because it receives the whole state.
  seed_accounts(state.auth);
  seed_library(state.library, state.auth);
  seed_activity(state);
  return state;
}

long long now_seconds(const State& state) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() + state.clock_offset;
}

std::string iso_time(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace mavlet::sandbox
