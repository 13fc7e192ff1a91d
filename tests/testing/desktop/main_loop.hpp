#pragma once
// Waiting in desktop tests: the default main context runs while the test waits, so D-Bus calls,
// the webview's answers and the posted work of the desktop layer go on meanwhile.

#include <chrono>
#include <functional>

namespace mavlet::testing {

// Runs the main context until `done` holds or `timeout` has passed; true when it holds. The
// limit is for what never comes: the sanitizer build of the launcher took over 15 s to put its
// tray item up beside a second test stream.
bool run_until(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs the main context for `duration`, for checks that something does NOT happen.
void run_for(std::chrono::milliseconds duration);

}  // namespace mavlet::testing
