#pragma once
// Finding and unpacking the embedded interface files for the webview's requests.

#include <optional>
#include <string>
#include <string_view>

#include "platform/app_context.hpp"

namespace mavlet {

struct ServedAsset {
  std::string key;  // the table entry that answers, "/index.html" for every unknown path
  std::string bytes;
  std::string content_type;
};

// The entry that answers a request path: the exact key, else the key with ".html", else with
// "/index.html", else the entry page, so an outdated or mistyped interface address still shows the
// interface (which then routes by the path). Null only when the table has no entry page.
const embedded::StoredFile* find_asset(const AssetTable& table, std::string_view path);

// The request's path (percent-decoded, without query or fragment) answered from the table, or
// nullopt when the table has no entry page or an entry does not unpack.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path);

// The decompressed bytes of one entry; nullopt when the Brotli data is damaged or its size differs
// from the recorded one.
std::optional<std::string> unpack(const embedded::StoredFile& file);

// The content type for a key, by its extension ("text/html; charset=utf-8", "text/javascript",
// ...).
std::string content_type_for(std::string_view key);

}  // namespace mavlet
