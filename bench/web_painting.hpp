#pragma once
// How a WebKitGTK program's web processes paint, read from the outside, for the benchmarks that
// measure the launcher against the trivial page and must know the two were painted alike.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mavlet::bench {

// The processes below `root`, `root` included, from their parent links in /proc.
std::vector<pid_t> process_tree(pid_t root);

// How each web process below `root` paints, one entry per process: its pid, "cpu" or "gpu" (Skia
// on the CPU or through GL, as WebKit reads WEBKIT_SKIA_ENABLE_CPU_RENDERING) and "layers" or
// "flat" (composited layers, or each page in one picture).
struct WebPainting {
  pid_t pid;
  std::string skia;
  std::string compositing;
};
std::vector<WebPainting> web_paintings(pid_t root);

}  // namespace mavlet::bench
