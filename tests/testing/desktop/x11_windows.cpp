/*
 * Looks at the windows of the X server over its own connection, as another client would: it walks
 * the tree below the root, finds windows by title, reads their state and asks one to close. A
 * window can vanish between any two requests, so the constructor installs a handler that swallows
 * X errors, and failures show in the return values instead. Xlib keeps one such handler per
 * process, so it applies to other displays opened there too.
 */
#include "testing/desktop/x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace mavlet::testing {
namespace {

Display* as_display(void* display) {
  return static_cast<Display*>(display);
}

// Windows come and go while we walk the tree (the launcher makes and drops helper windows); a
// request about one that has just gone fails, and Xlib's default answer to that ends the process.
int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}

// Reads up to 4096 units of four bytes, so text past 16384 bytes is cut off. A missing property,
// or one of another type, gives an empty string.
std::string text_property(Display* display, Window window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Atom property = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

// Adds each window before its own children and leaves out the starting window. The full depth is
// needed because a window manager may place an application's window inside a frame, so it need not
// be a direct child of the root.
void collect(Display* display, Window window, std::vector<Window>& out) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    collect(display, children[i], out);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

XWindows::XWindows() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("cannot open the X display");
  XSetErrorHandler(ignore_x_errors);
}

XWindows::~XWindows() {
  XCloseDisplay(as_display(display_));
}

std::vector<unsigned long> XWindows::titled(const std::string& title) {
  Display* display = as_display(display_);
  std::vector<Window> all;
  collect(display, DefaultRootWindow(display), all);
  std::vector<unsigned long> found;
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (Window window : all) {
    std::string name = text_property(display, window, "_NET_WM_NAME", utf8);
    // Some windows set only the older title property.
    if (name.empty()) name = text_property(display, window, "WM_NAME", XA_STRING);
    if (name == title) found.push_back(window);
  }
  return found;
}

std::optional<XWindowState> XWindows::state(unsigned long id) {
  Display* display = as_display(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, id, &attributes)) return std::nullopt;
  XWindowState state;
  state.id = id;
  // Viewable also requires that all ancestors are mapped, so a window inside a hidden frame does
  // not count.
  state.mapped = attributes.map_state == IsViewable;
  Window child = 0;
  // The attributes hold a position relative to the parent, which may be a frame. Translating the
  // window's own origin to the root gives the position on the screen.
  XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &state.x, &state.y, &child);
  state.width = attributes.width;
  state.height = attributes.height;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display, id, &hints, &supplied) && (hints.flags & PMinSize) != 0) {
    state.min_width = hints.min_width;
    state.min_height = hints.min_height;
  }
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 22,
                         False, XA_CARDINAL, &actual, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // 32-bit properties come as longs: width, height, then width * height pixels, repeated.
    auto* values = reinterpret_cast<unsigned long*>(data);
    // With icons of 16x16 and 32x32, count is 2 + 256 + 2 + 1024 = 1284; i goes from 0 to 258 to
    // 1284, and the sizes are 16 and 32. Only the width is kept.
    for (unsigned long i = 0; i + 2 <= count;) {
      unsigned long width = values[i];
      unsigned long height = values[i + 1];
      state.icon_sizes.push_back(static_cast<int>(width));
      i += 2 + width * height;
    }
    XFree(data);
  }
  XClassHint hint{};
  if (XGetClassHint(display, id, &hint)) {
    // Instance name first, then class: "app" and "App" give "app/App".
    state.wm_class = std::string(hint.res_name ? hint.res_name : "") + "/" +
                     (hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return state;
}

// Sends the message a window manager sends for its close button, so the program can run its own
// close handling, which destroying the window would bypass.
void XWindows::request_close(unsigned long id) {
  Display* display = as_display(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, id, False, NoEventMask, &event);
  // Xlib queues requests; without the flush this one could stay unsent until a later call.
  XFlush(display);
}

int XWindows::screen_width() {
  return DisplayWidth(as_display(display_), DefaultScreen(as_display(display_)));
}
int XWindows::screen_height() {
  return DisplayHeight(as_display(display_), DefaultScreen(as_display(display_)));
}

}  // namespace mavlet::testing
