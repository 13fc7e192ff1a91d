#pragma once
// The webview of the window "main": it shows the embedded interface under the app's own origin and
// carries the page's commands and the core's events through the bridge. Only the app's pages may
// be shown: navigation to any other address, new windows, downloads and device permissions are
// refused, since every program command runs unchecked and foreign content would own the account.
// A page whose web process dies (a crash, the memory limit) is loaded again at its address, so the
// window never stays blank.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app_context.hpp"
#include "platform/bridge.hpp"
#include "platform/painting.hpp"

namespace mavlet {

struct WebviewSpec {
  const AppContext* context = nullptr;  // origin, policy, permissions, assets; outlives the view
  // The persistent website data (the interface's local storage); empty keeps it for this run only.
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
  bool developer_tools = false;
  // The view is created controlled by automation and lets a WebDriver session drive it (only
  // builds for tests; see automation.hpp).
  bool automation = false;
  // Painting::Software composites no layers through GL (see painting.hpp).
  Painting painting = Painting::Gpu;
};

struct Webview;
struct WebviewDeleter {
  void operator()(Webview* webview) const;
};
using WebviewHandle = std::unique_ptr<Webview, WebviewDeleter>;

// Creates the view with the bridge wired in; nothing is loaded yet. Main thread.
WebviewHandle create_webview(const WebviewSpec& spec, Bridge& bridge);

// Loads `page` of the app's origin: "" for the origin's root, which the interface starts from.
void webview_load_page(Webview& webview, const std::string& page);

void webview_set_visible(Webview& webview, bool visible);

// Navigations, new windows and downloads refused so far; a diagnosis for tests.
std::size_t webview_refusals(const Webview& webview);

// The running WebKitGTK's version, "MAJOR.MINOR.MICRO".
std::string webview_engine_version();

}  // namespace mavlet
