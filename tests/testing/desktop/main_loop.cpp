/*
 * Turns the default main context without blocking, checks a condition between turns and sleeps 2
 * ms whenever nothing was ready.
 */
#include "testing/desktop/main_loop.hpp"

#include <glib.h>

namespace mavlet::testing {

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  GMainContext* context = g_main_context_default();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Never block for long: the condition may change on another thread.
    if (!g_main_context_iteration(context, FALSE)) g_usleep(2000);
  }
  return true;
}

void run_for(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The limit lies past the deadline, so elapsed time ends the wait; the default would cut
  // durations over 60 s short.
  run_until([&] { return std::chrono::steady_clock::now() >= deadline; }, duration * 2);
}

}  // namespace mavlet::testing
