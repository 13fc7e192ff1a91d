// mavlet-tray-host: a tray host on the session bus for as long as it runs, for the benchmarks: with
// one, closing the launcher's window hides it to the tray, as on a desktop whose panel shows tray
// items (without one the launcher only minimises its window, which needs a window manager).
//
//   mavlet-tray-host      prints "ready" once it owns the watcher's name; ends on SIGTERM

#include <glib-unix.h>

#include <cstdio>
#include <exception>

#include "testing/desktop/fake_tray_host.hpp"

int main() {
  try {
    mavlet::testing::FakeTrayHost host(true);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop);
    std::puts("ready");
    std::fflush(stdout);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mavlet-tray-host: %s\n", error.what());
    return 1;
  }
  return 0;
}
