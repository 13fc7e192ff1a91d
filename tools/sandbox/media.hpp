#pragma once
// Pictures of the demo data: small SVGs drawn from a colour and a caption, so that every screen
// has something real to show without any network or image files.

#include <string>

#include <nlohmann/json.hpp>

#include "catalog_data.hpp"
#include "router.hpp"

namespace mavlet::sandbox {

// A gradient in `color` with a few soft shapes placed by the id and the caption in the middle.
Picture make_picture(std::string id, int width, int height, std::string color, std::string alt,
                     const std::string& caption);

// The contract's `Image`: {id, width, height, color, alt, src, sources}; null for an unknown id.
nlohmann::json image_json(const Catalog& catalog, const std::string& picture_id);
nlohmann::json image_json(const Picture& picture);

// GET /media/{id}.svg
void add_media_routes(Router& router, const Catalog& catalog);

}  // namespace mavlet::sandbox
