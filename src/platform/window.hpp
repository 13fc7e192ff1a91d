#pragma once
// The window "main": a native, resizable window that holds the webview. Its close button and its
// minimising are reported to the shell, which decides what they do (main_window.hpp).

#include <functional>
#include <memory>
#include <vector>

#include "platform/app_context.hpp"
#include "platform/main_window.hpp"
#include "platform/webview.hpp"

namespace mavlet {

struct MainWindowEvents {
  // The user asked to close the window; the window stays open unless the shell hides it.
  std::function<void()> close_requested;
  // The window was minimised or restored.
  std::function<void()> size_changed;
};

struct MainWindow;
struct MainWindowDeleter {
  void operator()(MainWindow* window) const;
};
using MainWindowHandle = std::unique_ptr<MainWindow, MainWindowDeleter>;

// Creates the window from the configuration (title, size, minimum size, centred), not shown yet.
MainWindowHandle create_main_window(const WindowConfig& config, MainWindowEvents events);

// Gives the window its icons, every size the build embedded; the desktop picks the size it needs.
void set_window_icons(MainWindow& window, const std::vector<IconImage>& icons);

// Puts the webview into the window, and shows both.
void show_window_with(MainWindow& window, Webview& webview);

// The window's operations for the shell's handlers.
WindowOps window_ops(MainWindow& window, Webview& webview, std::function<bool()> tray_has_host);

}  // namespace mavlet
