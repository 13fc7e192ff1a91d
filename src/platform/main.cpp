// mavlet-launcher: the program a user starts.

#include <malloc.h>

#include "platform/shell.hpp"

int main(int argc, char** argv) {
  // glibc gives each thread that allocates its own arena, and each arena keeps what it freed: the
  // commands' worker threads and GTK's and GLib's own left several megabytes of the window's
  // process idle after a few screens. Two arenas are enough for the few threads that allocate at
  // once.
  mallopt(M_ARENA_MAX, 2);
  return mavlet::run(argc, argv);
}
