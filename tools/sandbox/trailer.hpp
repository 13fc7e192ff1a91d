#pragma once
// The demo trailer of the gallery: a short WebM (VP8) clip made at start, so the product page's
// video player has a real video to play. The interface's content policy admits media only from
// the app itself and as data URLs, so the catalogue hands it out as a data URL.

#include <string>

namespace mavlet::sandbox {

struct TrailerShape {
  int width = 160;
  int height = 90;
  int fps = 16;
  int frames = 48;  // three seconds
  std::string color = "#7c3aed";
};

// The clip's bytes: a WebM file with one VP8 track of a gradient in `color` and a light band
// that sweeps across it. Empty when the encoder fails (the catalogue then offers no video).
std::string make_trailer_webm(const TrailerShape& shape = {});

}  // namespace mavlet::sandbox
