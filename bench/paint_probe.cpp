// mavlet-paint-probe: starts a windowed program on the current X display and reports when its
// window's picture changed, and how much memory the program's processes hold once it has settled.
//
//   mavlet-paint-probe [--settle SECONDS] [--dump DIR] -- PROGRAM [ARGS...]
//
// It watches the display for the program's top-level window and takes the window's picture at
// every damage the X server reports, keeping a coarse copy of each (one average colour per cell of
// 20 x 20 pixels). After SECONDS (default 10) from the start it reads the proportional set size of
// the program and every process below it, ends the program, and prints, times in milliseconds
// since just before the program was started:
//
//   frame MS STEP REST FLAT COVER
//                            every picture: STEP its mean distance (0 to 255 per channel) from
//                            the picture before it, REST from the last picture of the run, FLAT 1
//                            when it is all one colour (a window not drawn yet), COVER the share
//                            of it (0 to 1) drawn in another colour than its corner's
//   window MS                when the window was mapped
//   pss PID NAME KIB ANON    each process of the program, ANON the anonymous part of KIB
//   pss-total KIB
//   painting PID cpu|gpu layers|flat
//                            each web process: whether Skia paints its pages on the CPU or
//                            through GL, as WebKit reads WEBKIT_SKIA_ENABLE_CPU_RENDERING, and
//                            whether it composites layers (its compositor's threads run) or
//                            paints each page into one picture
//
// With --dump every picture is also written as DIR/frame-MS.ppm, to look at what a figure means.

#include "web_painting.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCell = 20;

struct Frame {
  double ms = 0;
  int columns = 0;
  int rows = 0;
  std::vector<unsigned char> cells;  // RGB per cell, rows from the top
};

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int usage() {
  std::fputs("usage: mavlet-paint-probe [--settle SECONDS] [--dump DIR] -- PROGRAM [ARGS...]\n",
             stderr);
  return 2;
}

Frame coarse_copy(XImage* image, double ms) {
  Frame frame;
  frame.ms = ms;
  frame.columns = (image->width + kCell - 1) / kCell;
  frame.rows = (image->height + kCell - 1) / kCell;
  std::vector<unsigned long> sums(static_cast<size_t>(frame.columns) * frame.rows * 3, 0);
  std::vector<unsigned long> counts(static_cast<size_t>(frame.columns) * frame.rows, 0);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      size_t cell = static_cast<size_t>(y / kCell) * frame.columns + x / kCell;
      sums[cell * 3] += (pixel >> 16) & 0xff;
      sums[cell * 3 + 1] += (pixel >> 8) & 0xff;
      sums[cell * 3 + 2] += pixel & 0xff;
      ++counts[cell];
    }
  }
  frame.cells.resize(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    frame.cells[i] = static_cast<unsigned char>(sums[i] / counts[i / 3]);
  }
  return frame;
}

double distance(const Frame& a, const Frame& b) {
  if (a.cells.size() != b.cells.size() || a.cells.empty()) return 255;
  double total = 0;
  for (size_t i = 0; i < a.cells.size(); ++i) total += std::abs(a.cells[i] - b.cells[i]);
  return total / static_cast<double>(a.cells.size());
}

// The share of the cells (0 to 1) whose colour is not the first cell's, the window's background
// in its corner; a frame covering none is all one colour (a window not drawn yet).
double cover(const Frame& frame) {
  const size_t cells = frame.cells.size() / 3;
  if (cells == 0) return 0;
  size_t drawn = 0;
  for (size_t cell = 1; cell < cells; ++cell) {
    for (size_t channel = 0; channel < 3; ++channel) {
      if (std::abs(frame.cells[cell * 3 + channel] - frame.cells[channel]) > 4) {
        ++drawn;
        break;
      }
    }
  }
  return static_cast<double>(drawn) / static_cast<double>(cells);
}

void dump(XImage* image, const std::string& dir, double ms) {
  std::ofstream out(dir + "/frame-" + std::to_string(static_cast<long>(ms)) + ".ppm",
                    std::ios::binary);
  out << "P6\n" << image->width << " " << image->height << "\n255\n";
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff),
                           static_cast<char>((pixel >> 8) & 0xff), static_cast<char>(pixel & 0xff)};
      out.write(rgb, 3);
    }
  }
}

struct Memory {
  std::string name;
  long pss_kib = 0;
  long anonymous_kib = 0;  // the part no other program shares: heaps, JIT, textures
};

Memory memory_of(pid_t pid) {
  Memory memory;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::getline(comm, memory.name);
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) memory.pss_kib = std::atol(line.c_str() + 4);
    if (line.rfind("Pss_Anon:", 0) == 0) memory.anonymous_kib = std::atol(line.c_str() + 9);
  }
  return memory;
}

}  // namespace

int main(int argc, char** argv) {
  double settle_s = 10;
  std::string dump_dir;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--settle" && first + 1 < argc) {
      settle_s = std::atof(argv[++first]);
    } else if (arg == "--dump" && first + 1 < argc) {
      dump_dir = argv[++first];
    } else if (arg == "--") {
      ++first;
      break;
    } else {
      return usage();
    }
  }
  if (first >= argc) return usage();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("mavlet-paint-probe: cannot open the display\n", stderr);
    return 1;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fputs("mavlet-paint-probe: the display has no DAMAGE extension\n", stderr);
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
    std::perror(argv[first]);
    return 1;
  }

  Window window = 0;
  Damage damage = 0;
  std::vector<Frame> frames;
  const double settle_ms = settle_s * 1000;
  const int fd = ConnectionNumber(display);
  while (since(start) < settle_ms) {
    bool damaged = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && window == 0 && event.xmap.event == root &&
          !event.xmap.override_redirect) {
        window = event.xmap.window;
        damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        std::printf("window %.1f\n", since(start));
      } else if (event.type == damage_event + XDamageNotify) {
        damaged = true;
      }
    }
    if (damaged && window != 0) {
      XDamageSubtract(display, damage, None, None);
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes) &&
          attributes.map_state == IsViewable) {
        const double ms = since(start);
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (image != nullptr) {
          frames.push_back(coarse_copy(image, ms));
          if (!dump_dir.empty()) dump(image, dump_dir, ms);
          XDestroyImage(image);
        }
      }
      XFlush(display);
    }
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, 5);
  }

  long total = 0;
  for (pid_t pid : mavlet::bench::process_tree(child)) {
    const Memory memory = memory_of(pid);
    total += memory.pss_kib;
    std::printf("pss %d %s %ld %ld\n", pid, memory.name.c_str(), memory.pss_kib,
                memory.anonymous_kib);
  }
  for (const mavlet::bench::WebPainting& web : mavlet::bench::web_paintings(child)) {
    std::printf("painting %d %s %s\n", web.pid, web.skia.c_str(), web.compositing.c_str());
  }
  std::printf("pss-total %ld\n", total);

  kill(child, SIGTERM);
  for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(20000);
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }

  for (size_t i = 0; i < frames.size(); ++i) {
    const double step = i == 0 ? 255 : distance(frames[i], frames[i - 1]);
    const double drawn = cover(frames[i]);
    std::printf("frame %.1f %.2f %.2f %d %.4f\n", frames[i].ms, step,
                distance(frames[i], frames.back()), drawn == 0 ? 1 : 0, drawn);
  }
  XCloseDisplay(display);
  return 0;
}
