#pragma once
// The tray icon: an item in the desktop's notification area with a tooltip, a picture and a menu.
// A left click (activation) and the menu's items reach the shell through the two callbacks, on the
// main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "platform/app_context.hpp"

namespace mavlet {

struct TrayMenuItem {
  std::string id;    // "show", "quit"
  std::string text;  // shown as written: no mnemonic, no accelerator
};

struct TraySpec {
  std::string id;     // the item's identity towards the desktop
  std::string title;  // the product title
  std::string tooltip;
  // The first picture is the item's icon; further ones are larger renderings of it for hosts that
  // draw the icon bigger.
  std::vector<IconImage> icons;
  std::vector<TrayMenuItem> menu;
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void()> on_activate;
};

struct Tray;
struct TrayDeleter {
  void operator()(Tray* tray) const;
};
using TrayHandle = std::unique_ptr<Tray, TrayDeleter>;

// Creates the icon; the error text says what could not be created.
Result<TrayHandle, std::string> create_tray(TraySpec spec);

// True while a tray host shows items, so the icon is on screen and can bring the window back.
bool tray_has_host(const Tray& tray);

}  // namespace mavlet
