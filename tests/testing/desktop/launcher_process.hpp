#pragma once
// The launcher as a process of its own, started by a desktop test in the test's desktop.

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mavlet::testing {

class LauncherProcess {
 public:
  struct Options {
    std::vector<std::string> args;   // after the program path
    std::vector<std::string> unset;  // environment variables the launcher must not see
    std::vector<std::pair<std::string, std::string>> set;  // and ones it sees otherwise
    bool capture_stderr = false;
  };

  LauncherProcess();
  explicit LauncherProcess(const Options& options);
  ~LauncherProcess();  // ends a launcher that is still running
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  // The exit code once the process has exited by itself within `timeout`; nullopt while it runs
  // or when a signal ended it. The main context runs meanwhile. The limit only turns a launcher
  // that never ends into a failure: the sanitizer build on a busy machine takes over 13 s to start
  // and end.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool running();
  // What it wrote to standard error, once it has exited (with `capture_stderr`).
  std::string stderr_text();

 private:
  GSubprocess* process_ = nullptr;
  bool exited_ = false;
};

}  // namespace mavlet::testing
