// mavlet-window-probe: watches the window of a running program on the current X display, as the X
// server receives its pictures, for the benchmarks of the launcher's window.
//
//   mavlet-window-probe PID frames SECONDS
//   mavlet-window-probe PID keys COUNT X Y WIDTH HEIGHT
//   mavlet-window-probe PID close
//   mavlet-window-probe PID painting
//
// PID is the program whose top-level window is watched (its _NET_WM_PID, the largest mapped one).
//
//   frames   counts the pictures the window receives over SECONDS: every batch of damage the
//            server reports, gathered until it has been quiet for a millisecond, is one picture.
//            Prints "frames N SECONDS SHARE", SHARE the mean part of the window (0 to 1) that a
//            picture covered.
//   keys     types COUNT letters into the window through the XTEST extension, one at a time, and
//            times each from the key's release to the first picture in which the rectangle X Y
//            WIDTH HEIGHT (window coordinates, the field that shows the letter) has changed.
//            Prints "key MS" for each, or "key lost" when nothing changed within two seconds.
//            The window gets the input focus first, and the field a click.
//   close    asks the window to close, as a window manager does for its close button (the
//            WM_DELETE_WINDOW message of the ICCCM).
//   painting prints "painting WEBPID cpu|gpu layers|flat" for each web process below PID, as
//            mavlet-paint-probe does: how the page was painted, to compare with an anchor's.
//
// A change of the rectangle is a pixel that moved by more than a glyph's edge does against the
// backdrop: what shows through a translucent field (an animated background) is not a key.

#include "web_painting.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A pixel whose channel moved by more than this (0 to 255) is part of a new glyph; an animated
// background seen through a field at a few percent moves by far less.
constexpr int kGlyphStep = 64;
// How many such pixels make a change: one can be a dithered edge.
constexpr int kGlyphPixels = 4;
constexpr double kKeyTimeoutMs = 2000;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int usage() {
  std::fputs(
      "usage: mavlet-window-probe PID frames SECONDS\n"
      "       mavlet-window-probe PID keys COUNT X Y WIDTH HEIGHT\n"
      "       mavlet-window-probe PID close\n",
      stderr);
  return 2;
}

long window_pid(Display* display, Window window) {
  static const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && items == 1) {
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

// The largest mapped top-level window of the program, or 0.
Window find_window(Display* display, long pid) {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window best = 0;
  long best_area = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    return 0;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || window_pid(display, children[i]) != pid) continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > best_area) {
      best = children[i];
      best_area = area;
    }
  }
  if (children != nullptr) XFree(children);
  return best;
}

struct Watch {
  Display* display = nullptr;
  Window window = 0;
  Damage damage = 0;
  int damage_event = 0;
  int width = 0;
  int height = 0;
};

// Waits up to `timeout_ms` for the next picture: the damage events until a millisecond without
// any. Returns false on a timeout; `covered` gets the damaged area in pixels (overlaps counted
// twice, which a picture of the window's usual few rectangles rarely has).
bool next_picture(Watch& watch, double timeout_ms, long* covered) {
  const auto start = Clock::now();
  const int fd = ConnectionNumber(watch.display);
  bool any = false;
  long area = 0;
  for (;;) {
    while (XPending(watch.display) > 0) {
      XEvent event;
      XNextEvent(watch.display, &event);
      if (event.type == watch.damage_event + XDamageNotify) {
        const auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
        area += static_cast<long>(notify->area.width) * notify->area.height;
        any = true;
      }
    }
    const double left = any ? 1 : timeout_ms - ms_since(start);
    if (left <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left < 1 ? 1 : left)) == 0 && any) break;
  }
  if (covered != nullptr) *covered = area;
  return true;
}

int count_frames(Watch& watch, double seconds) {
  const auto start = Clock::now();
  long frames = 0;
  double share = 0;
  // Whatever the window had drawn before the count began is not part of it.
  XSync(watch.display, False);
  while (next_picture(watch, 0, nullptr)) {
  }
  for (;;) {
    const double left = seconds * 1000 - ms_since(start);
    if (left <= 0) break;
    long area = 0;
    if (!next_picture(watch, left, &area)) break;
    ++frames;
    share += static_cast<double>(area) / (static_cast<double>(watch.width) * watch.height);
  }
  std::printf("frames %ld %.3f %.3f\n", frames, ms_since(start) / 1000,
              frames > 0 ? share / static_cast<double>(frames) : 0.0);
  return 0;
}

std::vector<unsigned long> pixels_of(Watch& watch, int x, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(watch.display, watch.window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row));
  }
  XDestroyImage(image);
  return pixels;
}

bool glyph_changed(const std::vector<unsigned long>& before,
                   const std::vector<unsigned long>& after) {
  if (before.size() != after.size()) return true;
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>((before[i] >> shift) & 0xff);
      const int b = static_cast<int>((after[i] >> shift) & 0xff);
      if (std::abs(a - b) > kGlyphStep) {
        if (++changed >= kGlyphPixels) return true;
        break;
      }
    }
  }
  return false;
}

int type_keys(Watch& watch, int count, int x, int y, int width, int height) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(watch.display, &event, &error, &major, &minor)) {
    std::fputs("mavlet-window-probe: the display has no XTEST extension\n", stderr);
    return 1;
  }
  XSetInputFocus(watch.display, watch.window, RevertToParent, CurrentTime);
  XWarpPointer(watch.display, None, watch.window, 0, 0, 0, 0, x + width / 2, y + height / 2);
  // A click into the field, as a user starts typing: it takes the focus if it had not.
  XTestFakeButtonEvent(watch.display, 1, True, CurrentTime);
  XTestFakeButtonEvent(watch.display, 1, False, CurrentTime);
  XSync(watch.display, False);
  usleep(500 * 1000);
  for (int i = 0; i < count; ++i) {
    // Let the last key's work settle: a new key while the page is still busy with the previous
    // one would time the queue, not the key.
    usleep(150 * 1000);
    while (next_picture(watch, 0, nullptr)) {
    }
    const std::vector<unsigned long> before = pixels_of(watch, x, y, width, height);
    const KeyCode key = XKeysymToKeycode(watch.display, XK_a + (i % 26));
    XTestFakeKeyEvent(watch.display, key, True, CurrentTime);
    XTestFakeKeyEvent(watch.display, key, False, CurrentTime);
    XFlush(watch.display);
    const auto sent = Clock::now();
    bool seen = false;
    while (!seen) {
      const double left = kKeyTimeoutMs - ms_since(sent);
      if (left <= 0 || !next_picture(watch, left, nullptr)) break;
      seen = glyph_changed(before, pixels_of(watch, x, y, width, height));
    }
    if (seen) {
      std::printf("key %.1f\n", ms_since(sent));
    } else {
      std::printf("key lost\n");
    }
    std::fflush(stdout);
  }
  return 0;
}

int close_window(Watch& watch) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = watch.window;
  event.xclient.message_type = XInternAtom(watch.display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(watch.display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(watch.display, watch.window, False, NoEventMask, &event);
  XSync(watch.display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const long pid = std::atol(argv[1]);
  const std::string command = argv[2];
  if (command == "painting" && argc == 3) {
    for (const mavlet::bench::WebPainting& web :
         mavlet::bench::web_paintings(static_cast<pid_t>(pid))) {
      std::printf("painting %d %s %s\n", web.pid, web.skia.c_str(), web.compositing.c_str());
    }
    return 0;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("mavlet-window-probe: cannot open the display\n", stderr);
    return 1;
  }
  Watch watch;
  watch.display = display;
  int damage_error = 0;
  if (!XDamageQueryExtension(display, &watch.damage_event, &damage_error)) {
    std::fputs("mavlet-window-probe: the display has no DAMAGE extension\n", stderr);
    return 1;
  }
  watch.window = find_window(display, pid);
  if (watch.window == 0) {
    std::fprintf(stderr, "mavlet-window-probe: no mapped window of process %ld\n", pid);
    return 1;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, watch.window, &attributes);
  watch.width = attributes.width;
  watch.height = attributes.height;
  watch.damage = XDamageCreate(display, watch.window, XDamageReportRawRectangles);

  int status = usage();
  if (command == "close" && argc == 3) {
    status = close_window(watch);
  } else if (command == "frames" && argc == 4) {
    status = count_frames(watch, std::atof(argv[3]));
  } else if (command == "keys" && argc == 8) {
    status = type_keys(watch, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       std::atoi(argv[6]), std::atoi(argv[7]));
  }
  XDamageDestroy(display, watch.damage);
  XCloseDisplay(display);
  return status;
}
