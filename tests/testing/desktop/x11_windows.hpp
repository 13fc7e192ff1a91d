#pragma once
// What another X client sees of the launcher's windows, read from the X server itself.

#include <optional>
#include <string>
#include <vector>

namespace mavlet::testing {

struct XWindowState {
  unsigned long id = 0;
  bool mapped = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int min_width = 0;  // from the window's size hints; 0 when it gives none
  int min_height = 0;
  std::vector<int> icon_sizes;  // widths of the pictures in _NET_WM_ICON
  std::string wm_class;         // "name/class"
};

class XWindows {
 public:
  XWindows();  // connects to $DISPLAY
  ~XWindows();
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;

  // Top-level client windows whose title (_NET_WM_NAME, else WM_NAME) is `title`.
  std::vector<unsigned long> titled(const std::string& title);
  std::optional<XWindowState> state(unsigned long window);
  // What a window manager sends for the close button: WM_PROTOCOLS / WM_DELETE_WINDOW.
  void request_close(unsigned long window);
  int screen_width();
  int screen_height();

 private:
  void* display_;
};

}  // namespace mavlet::testing
