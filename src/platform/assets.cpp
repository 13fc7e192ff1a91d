/*
 * Answers a request path with an embedded file: the path becomes a table key, the lookup picks an
 * entry, and the entry is decompressed with Brotli and given a content type. Key and type come
 * from the entry found, not from the path asked for, so an unknown path yields the entry page as
 * HTML. Nothing is cached; each request unpacks its file again.
 */
#include "platform/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <utility>

namespace mavlet {
namespace {

const embedded::StoredFile* find_exact(const AssetTable& table, std::string_view key) {
  for (const auto& file : table.files) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path part of a request target: up to "?" or "#", with %XX escapes decoded (a malformed escape
// stays as written, so it simply finds no entry).
std::string request_key(std::string_view path) {
  // The cut comes before decoding, so an escaped "%3F" ends up as a "?" inside the key and does
  // not start a query.
  path = path.substr(0, path.find_first_of("?#"));
  std::string key;
  key.reserve(path.size() + 1);
  if (path.empty() || path.front() != '/') key += '/';
  for (size_t i = 0; i < path.size(); ++i) {
    // An escape needs two more characters: "/a%20b" becomes "/a b", while a trailing "%4" is
    // copied as it is.
    if (path[i] == '%' && i + 2 < path.size()) {
      int high = hex_value(path[i + 1]);
      int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        key += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    key += path[i];
  }
  return key;
}

}  // namespace

// The order sets the priority: the exact key, then the key as a page, then the folder's index,
// then the entry page. The result is null only when the table has no "/index.html".
const embedded::StoredFile* find_asset(const AssetTable& table, std::string_view path) {
  std::string key(path);
  if (const auto* file = find_exact(table, key)) return file;
  if (const auto* file = find_exact(table, key + ".html")) return file;
  // "/library/" and "/library" both try "/library/index.html".
  std::string folder = key;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (const auto* file = find_exact(table, folder + "/index.html")) return file;
  return find_exact(table, "/index.html");
}

std::optional<std::string> unpack(const embedded::StoredFile& file) {
  std::string bytes(file.size, '\0');
  // Goes in as the room in the buffer and comes back as the bytes written. Data that unpacks to
  // more than file.size fails in the decoder, and data that unpacks to less is caught by the size
  // comparison.
  size_t size = file.size;
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  BrotliDecoderResult result =
      BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size, out);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
  return bytes;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path) {
  const embedded::StoredFile* file = find_asset(table, request_key(path));
  if (file == nullptr) return std::nullopt;
  auto bytes = unpack(*file);
  if (!bytes) return std::nullopt;
  return ServedAsset{std::string(file->key), std::move(*bytes), content_type_for(file->key)};
}

std::string content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // The dot is part of each extension, so "/a.mjs" does not match ".js" and the table's order
    // does not matter. Case does: "/a.PNG" gets the generic type below.
    if (key.size() > extension.size() && key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace mavlet
