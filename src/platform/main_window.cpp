#include "platform/main_window.hpp"

namespace mavlet {

std::atomic<bool>& main_webview_visible() {
  static std::atomic<bool> visible{true};
  return visible;
}

void set_main_webview_visible(const WindowOps* window, bool visible) {
  // One exchange, so the check and the change cannot be split by another caller.
  bool previous = main_webview_visible().exchange(visible);
  if (previous == visible || window == nullptr) return;
  if (window->set_webview_visible) window->set_webview_visible(visible);
}

void reveal_main_window(const WindowOps* window) {
  if (window == nullptr) return;
  set_main_webview_visible(window, true);
  if (window->show) window->show();
  if (window->unminimise) window->unminimise();
  if (window->focus) window->focus();
}

void on_window_size_change(const WindowOps& window) {
  std::optional<bool> minimised = window.is_minimised ? window.is_minimised() : std::nullopt;
  if (!minimised) return;
  std::optional<bool> visible = window.is_visible ? window.is_visible() : std::nullopt;
  if (!visible || !*visible) return;
  set_main_webview_visible(&window, !*minimised);
}

void on_window_close_request(const WindowOps& window) {
  if (window.tray_has_host && !window.tray_has_host()) {
    // Minimising reports a size change of its own, which hides the webview.
    if (window.minimise) window.minimise();
    return;
  }
  set_main_webview_visible(&window, false);
  if (window.hide) window.hide();
}

}  // namespace mavlet
