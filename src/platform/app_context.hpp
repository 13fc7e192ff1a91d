#pragma once
// The application context: everything the desktop layer is set up from, fixed when the program is
// built (the configuration, the embedded interface files with their script hashes, the icons).
// The program reads no configuration file of its own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/embedded.hpp"

namespace mavlet {

struct PackageInfo {
  std::string product_name;  // "Mavlet Launcher"
  std::string version;       // "1.2.0"
  std::string identifier;    // "ir.mavlet.launcher": the data folder and the desktop entry's name
  std::string package_name;  // "mavlet-launcher"
  std::string description;
};

struct WindowConfig {
  std::string label;  // "main"
  std::string page;   // "index.html"
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool resizable = true;
  bool decorations = true;
};

struct UpdaterConfig {
  bool dialog = false;
  std::vector<std::string> endpoints;
  std::string pubkey;
};

// An image as RGBA pixels, 4 bytes a pixel, rows from the top.
struct IconImage {
  int width = 0;
  int height = 0;
  std::span<const unsigned char> rgba;
};

// The embedded interface files and their script hashes.
struct AssetTable {
  std::span<const embedded::StoredFile> files;
  std::vector<std::string> script_hashes;
};

struct AppContext {
  PackageInfo package;
  WindowConfig window;
  // The page origin, "mavlet://app": a custom scheme that never changes, since the interface's
  // local storage belongs to it.
  std::string origin;
  // The content-security policy of the configuration (the text of the entry page's meta tag).
  std::string csp;
  // The framework commands ("plugin:event|listen", ...) the page may send.
  std::vector<std::string> permissions;
  UpdaterConfig updater;
  AssetTable assets;
  std::vector<IconImage> window_icons;
  // The tray's picture; empty pixels when the build embedded none.
  IconImage default_icon;
};

// Builds the context from the embedded tables. Cannot fail with the data the build produced; a
// damaged table throws, which start-up reports as a failure of the generated context.
AppContext build_context();

// The policy sent with the interface's pages: `csp` with a `script-src` directive that admits the
// page's own scripts and the given hash sources. An existing `script-src` gets the hashes appended;
// without one, the sources of `default-src` are its start, so nothing else changes.
std::string policy_with_script_hashes(const std::string& csp,
                                      const std::vector<std::string>& hashes);

}  // namespace mavlet
