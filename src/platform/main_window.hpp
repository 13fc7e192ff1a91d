#pragma once
// What the shell does with the window "main": closing hides it to the tray, minimising switches its
// webview off, and every way back (the tray, a second start) goes through reveal_main_window.
// The window itself is reached through WindowOps, so these rules hold whatever draws the window.

#include <atomic>
#include <functional>
#include <optional>

namespace mavlet {

// The window "main" and its webview, as the handlers see them. A question answers nullopt when
// it cannot be answered; an operation that fails does nothing and reports nothing.
struct WindowOps {
  std::function<std::optional<bool>()> is_minimised;
  std::function<std::optional<bool>()> is_visible;
  std::function<void()> show;
  std::function<void()> hide;
  std::function<void()> minimise;
  std::function<void()> unminimise;
  std::function<void()> focus;
  std::function<void(bool)> set_webview_visible;
  // True when a tray host shows our icon, so a hidden window can be brought back from it.
  std::function<bool()> tray_has_host;
};

// MAIN_WEBVIEW_VISIBLE: the visibility last requested for the webview of the window "main";
// starts true, like the window, which opens shown. Changed only by set_main_webview_visible.
std::atomic<bool>& main_webview_visible();

// Shows or hides the webview when `visible` differs from the last request. `window` is null when
// the window "main" does not exist; the flag still takes the new value.
void set_main_webview_visible(const WindowOps* window, bool visible);

// Makes the window "main" visible, restored and focused, with its webview shown. Every step is
// requested even when the one before failed. Nothing at all when the window does not exist.
void reveal_main_window(const WindowOps* window);

// The window was minimised, restored or resized: a visible window's webview follows the minimised
// state; a window that is not visible changes nothing.
void on_window_size_change(const WindowOps& window);

// The user asked to close the window: it hides to the tray and stays alive. When no tray host is
// on the bus nothing could bring a hidden window back, so it is minimised instead.
void on_window_close_request(const WindowOps& window);

}  // namespace mavlet
