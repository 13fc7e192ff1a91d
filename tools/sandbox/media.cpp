/*
 * Draws pictures as SVG text and hands them out in two ways: inside JSON as a base64 data URL, and
 * over HTTP as the SVG itself. make_picture does all the drawing, so serving a picture is a lookup
 * by id in the catalog. The shapes depend on a hash of the id, which gives the same id and size
 * the same layout on each run.
 */
#include "media.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "crypto.hpp"
#include "json_body.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

// 32-bit FNV-1a; the multiplication is meant to wrap. Reading the bytes as unsigned char keeps
// those above 127 from being sign-extended, so the result does not vary with the platform's char
// type. Empty text returns the starting value.
uint32_t fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The colour at a third of its brightness, for the far end of the gradient.
std::string darker(const std::string& color) {
  unsigned int r = 0, g = 0, b = 0;
  // Only the seven-character "#rrggbb" form is darkened; other input gets a fixed dark colour. For
  // example "#1f6feb" is 31, 111, 235, which divides to 10, 37, 78 and gives "#0a254e".
  if (color.size() != 7 || std::sscanf(color.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) {
    return "#111827";
  }
  char out[16];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", (r / 3) & 0xFF, (g / 3) & 0xFF, (b / 3) & 0xFF);
  return out;
}

std::string xml_escape(const std::string& text) {
  std::string out;
  // Works byte by byte, which leaves UTF-8 intact because its multi-byte sequences contain no
  // ASCII bytes. Each input character is replaced once, so an "&" written here is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

Picture make_picture(std::string id, int width, int height, std::string color, std::string alt,
                     const std::string& caption) {
  uint32_t hash = fnv1a(id);
  std::string w = std::to_string(width);
  std::string h = std::to_string(height);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\">";
  svg +=
      "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" "
      "stop-color=\"" +
      color + "\"/><stop offset=\"1\" stop-color=\"" + darker(color) +
      "\"/></linearGradient></defs>";
  svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"url(#g)\"/>";
  for (int i = 0; i < 3; ++i) {
    // Each circle reads the hash from a different shift (0, 9, 18). Its centre falls at 0 to 99
    // percent of the width and height, its radius at 15 to 39 percent of the shorter side: at most
    // 140 for a 640x360 picture.
    uint32_t bits = hash >> (i * 9);
    int cx = static_cast<int>(bits % 100) * width / 100;
    int cy = static_cast<int>((bits / 7) % 100) * height / 100;
    int r = (15 + static_cast<int>((bits / 3) % 25)) * std::min(width, height) / 100;
    svg += "<circle cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\" r=\"" +
           std::to_string(r) + "\" fill=\"#ffffff\" fill-opacity=\"0.1" + std::to_string(i) +
           "\"/>";
  }
  // Sized to fit the caption across 85% of the width, a bold glyph being about 0.62 em wide.
  int length = static_cast<int>(std::max<size_t>(1, code_points(caption)));
  // For 640x360 and 20 characters the candidates are 53, 72 and 54400 / 1240 = 43, so 43 is used.
  // The floor of 12 wins over the fit for very long captions.
  int font = std::max(12, std::min({width / 12, height / 5, width * 85 / (62 * length)}));
  svg +=
      "<text x=\"50%\" y=\"54%\" text-anchor=\"middle\" font-family=\"sans-serif\" "
      "font-weight=\"700\" font-size=\"" +
      std::to_string(font) + "\" fill=\"#ffffff\" fill-opacity=\"0.9\">" + xml_escape(caption) +
      "</text></svg>";
  Picture picture{std::move(id),  width,          height, std::move(color),
                  std::move(alt), std::move(svg), ""};
  // Encoded from the member, because the local `svg` has been moved from by now.
  picture.data_url = "data:image/svg+xml;base64," + base64(picture.svg);
  return picture;
}

nlohmann::json image_json(const Catalog& catalog, const std::string& picture_id) {
  auto it = catalog.pictures.find(picture_id);
  return it == catalog.pictures.end() ? nlohmann::json(nullptr) : image_json(it->second);
}

nlohmann::json image_json(const Picture& picture) {
  // No avif or webp variants exist for a generated SVG, so `sources` stays empty.
  return {{"id", picture.id},
          {"width", picture.width},
          {"height", picture.height},
          {"color", picture.color},
          {"alt", picture.alt},
          {"src", picture.data_url},
          {"sources", nlohmann::json::array()}};
}

void add_media_routes(Router& router, const Catalog& catalog) {
  // The handler keeps a reference to the catalog, which therefore has to outlive the router.
  add_route(router, "GET", "/media/{file}", [&catalog](const Request&, const Params& params) {
    const std::string& file = params.at("file");
    constexpr std::string_view suffix = ".svg";
    // The length test comes first so that the subtraction cannot wrap around, and it also refuses
    // a bare ".svg", which has no id.
    if (file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return not_found("تصویر پیدا نشد.");
    }
    auto it = catalog.pictures.find(file.substr(0, file.size() - suffix.size()));
    if (it == catalog.pictures.end()) return not_found("تصویر پیدا نشد.");
    Response response;
    response.headers = {{"Content-Type", "image/svg+xml"},
                        {"Cache-Control", "public, max-age=3600"},
                        {"X-Content-Type-Options", "nosniff"}};
    response.body = it->second.svg;
    return response;
  });
}

}  // namespace mavlet::sandbox
