#pragma once
// The tables that the build generates from the interface's build output and config/ (the generator
// is tools/embed/main.cpp). Everything here is constant data compiled into the program.

#include <cstddef>
#include <span>
#include <string_view>

namespace mavlet::embedded {

// One interface file: its request path ("/index.html", "/assets/..."), its bytes compressed with
// Brotli, and its size once decompressed.
struct StoredFile {
  std::string_view key;
  std::span<const unsigned char> brotli;
  std::size_t size;
};

// One picture of the application icon: RGBA pixels, 4 bytes a pixel, rows from the top.
struct StoredImage {
  std::string_view name;  // the configuration's file name, "icons/16x16.png"
  int width;
  int height;
  std::span<const unsigned char> rgba;
};

std::span<const StoredFile> files();

// "'sha256-<base64>'" of every script file's served bytes: the command bridge module, the event
// bridge module, then the other scripts in key order.
std::span<const std::string_view> script_hashes();

// The application configuration (config/launcher.json with the build's settings filled in).
std::string_view config_json();

// The window icons, in the order the configuration lists them, and the default window icon.
std::span<const StoredImage> window_icons();
StoredImage default_icon();

}  // namespace mavlet::embedded
