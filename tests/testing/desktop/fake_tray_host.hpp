#pragma once
// A tray host for the desktop tests: it owns org.kde.StatusNotifierWatcher on the session bus of
// the test, over a connection of its own, records the items that register, and calls them the way
// a panel does (Activate on a left click, the exported menu's GetLayout and Event).

#include <gio/gio.h>

#include <string>
#include <vector>

namespace mavlet::testing {

struct TrayItemRef {
  std::string bus_name;
  std::string path;
};

struct MenuEntry {
  int id = 0;
  std::string label;
  bool enabled = false;
  bool visible = false;
};

class FakeTrayHost {
 public:
  // `host_registered`: what IsStatusNotifierHostRegistered answers (a watcher without a host is
  // what a desktop without a panel that shows items looks like).
  explicit FakeTrayHost(bool host_registered = true);
  ~FakeTrayHost();
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  bool wait_for_item();
  // Waits until an item has registered and asked whether a host shows items: from then on the
  // item knows that its window may hide to the tray.
  bool wait_for_item_and_host_query();
  const std::vector<TrayItemRef>& items() const { return items_; }

  // Calls on the last registered item; null with `error` set when the call failed. The main
  // context runs while the call is under way, so an item in this very process can answer.
  GVariant* call_item(const char* method, GVariant* parameters);
  GVariant* item_property(const char* name);
  GVariant* call_menu(const char* method, GVariant* parameters);
  GVariant* menu_property(const char* name);
  std::vector<MenuEntry> menu();
  // A click on the menu entry, as the host sends it.
  bool click(int id);

  std::string error;

 private:
  GVariant* call(const std::string& path, const char* interface, const char* method,
                 GVariant* parameters);
  std::string menu_path();

  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
  bool owned_ = false;
  bool host_registered_ = true;
  int host_queries_ = 0;
  std::vector<TrayItemRef> items_;

  friend struct FakeTrayHostAccess;
};

}  // namespace mavlet::testing
