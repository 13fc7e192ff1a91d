#include "trailer.hpp"

#include <gtest/gtest.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mavlet::sandbox {
namespace {

// Just enough of an EBML reader to walk the clip the way a player's demuxer does.
struct Reader {
  const std::string& bytes;
  size_t at = 0;

  uint64_t vint(bool keep_marker) {
    const auto first = static_cast<unsigned char>(bytes.at(at));
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
    uint64_t value = keep_marker ? first : first & (0xFF >> length);
    for (int i = 1; i < length; ++i)
      value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    at += static_cast<size_t>(length);
    return value;
  }
};

struct Parsed {
  std::string doc_type;
  std::string codec;
  uint64_t width = 0, height = 0;
  std::vector<std::string> blocks;  // SimpleBlock bodies
};

void walk(const std::string& bytes, size_t begin, size_t end, Parsed& out) {
  Reader r{bytes, begin};
  while (r.at < end) {
    const uint64_t id = r.vint(true);
    const uint64_t size = r.vint(false);
    const size_t body = r.at;
    const std::string content = bytes.substr(body, size);
    switch (id) {
      case 0x1A45DFA3:  // EBML header
      case 0x18538067:  // Segment
      case 0x1654AE6B:  // Tracks
      case 0xAE:        // TrackEntry
      case 0xE0:        // Video
      case 0x1F43B675:  // Cluster
        walk(bytes, body, body + size, out);
        break;
      case 0x4282:
        out.doc_type = content;
        break;
      case 0x86:
        out.codec = content;
        break;
      case 0xB0:
      case 0xBA: {
        uint64_t v = 0;
        for (unsigned char c : content) v = (v << 8) | c;
        (id == 0xB0 ? out.width : out.height) = v;
        break;
      }
      case 0xA3:
        out.blocks.push_back(content);
        break;
      default:
        break;
    }
    r.at = body + size;
  }
}

TEST(Trailer, IsAWebmClipOfVp8FramesThatDecodeAndMove) {
  TrailerShape shape;
  const std::string clip = make_trailer_webm(shape);
  ASSERT_FALSE(clip.empty());
  Parsed parsed;
  walk(clip, 0, clip.size(), parsed);
  EXPECT_EQ(parsed.doc_type, "webm");
  EXPECT_EQ(parsed.codec, "V_VP8");
  EXPECT_EQ(parsed.width, static_cast<uint64_t>(shape.width));
  EXPECT_EQ(parsed.height, static_cast<uint64_t>(shape.height));
  ASSERT_EQ(parsed.blocks.size(), static_cast<size_t>(shape.frames));
  // Track 1, and the first frame is a key frame a player can start from.
  EXPECT_EQ(static_cast<unsigned char>(parsed.blocks[0][0]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(parsed.blocks[0][3]) & 0x80, 0x80);

  vpx_codec_ctx_t codec;
  ASSERT_EQ(vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), nullptr, 0), VPX_CODEC_OK);
  std::vector<int> brightest;  // the column of the light band, frame by frame
  for (const std::string& block : parsed.blocks) {
    const std::string frame = block.substr(4);
    ASSERT_EQ(vpx_codec_decode(&codec, reinterpret_cast<const uint8_t*>(frame.data()),
                               static_cast<unsigned>(frame.size()), nullptr, 0),
              VPX_CODEC_OK);
    vpx_codec_iter_t iter = nullptr;
    vpx_image_t* img = vpx_codec_get_frame(&codec, &iter);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->d_w, static_cast<unsigned>(shape.width));
    const uint8_t* row = img->planes[VPX_PLANE_Y] + (shape.height / 2) * img->stride[VPX_PLANE_Y];
    int best = 0;
    for (int x = 1; x < shape.width; ++x) {
      if (row[x] > row[best]) best = x;
    }
    brightest.push_back(best);
  }
  vpx_codec_destroy(&codec);
  // The band sweeps from one side to the other.
  EXPECT_LT(brightest[shape.frames / 4], brightest[shape.frames / 2]);
  EXPECT_LT(brightest[shape.frames / 2], brightest[shape.frames * 3 / 4]);
  // The same clip on every run: the catalogue's bytes never change between starts.
  EXPECT_EQ(make_trailer_webm(shape), clip);
}

}  // namespace
}  // namespace mavlet::sandbox
