/*
 * Runs the program named by MAVLET_LAUNCHER and follows its life through one asynchronous wait
 * that sets exited_. That flag changes only while the main context runs, so wait_exit and running
 * turn the context themselves before they report. The destructor kills a process still marked as
 * running and gives the context up to 5 s to deliver the exit.
 */
#include "testing/desktop/launcher_process.hpp"

#include <stdexcept>

#include "testing/desktop/main_loop.hpp"

namespace mavlet::testing {

LauncherProcess::LauncherProcess() : LauncherProcess(Options{}) {}

LauncherProcess::LauncherProcess(const Options& options) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      options.capture_stderr ? G_SUBPROCESS_FLAGS_STDERR_PIPE : G_SUBPROCESS_FLAGS_NONE);
  for (const auto& name : options.unset) g_subprocess_launcher_unsetenv(launcher, name.c_str());
  for (const auto& [name, value] : options.set) {
    // TRUE lets the value replace an inherited one. As this comes after the unset loop, a variable
    // in both lists ends up set.
    g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  }
  std::vector<const gchar*> argv{MAVLET_LAUNCHER};
  for (const auto& arg : options.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  if (process_ == nullptr) {
    std::string text = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start the launcher: " + text);
  }
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; }, &exited_);
}

LauncherProcess::~LauncherProcess() {
  if (!exited_) {
    g_subprocess_force_exit(process_);
    run_until([this] { return exited_; }, std::chrono::seconds(5));
  }
  g_object_unref(process_);
}

std::optional<int> LauncherProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (!run_until([this] { return exited_; }, timeout)) return std::nullopt;
  if (!g_subprocess_get_if_exited(process_)) return std::nullopt;
  return g_subprocess_get_exit_status(process_);
}

bool LauncherProcess::running() {
  g_main_context_iteration(nullptr, FALSE);
  return !exited_;
}

std::string LauncherProcess::stderr_text() {
  GInputStream* stream = g_subprocess_get_stderr_pipe(process_);
  if (stream == nullptr) return {};
  std::string text;
  char buffer[4096];
  gssize n;
  // Each read blocks until there is data or the last writer has closed the pipe, and the main
  // context does not run meanwhile.
  while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace mavlet::testing
