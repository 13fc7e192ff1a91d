/*
 * Draws a moving picture frame by frame, encodes it as VP8 with libvpx and wraps the packets in a
 * WebM container built in memory. The encoder yields a list of frames with their times and key
 * flags, and the writer groups them into clusters that each begin at a key frame. Container
 * elements are strings nested from the inside out, so every size is known before its header is
 * written. If encoding fails at any step the result is an empty string, never a partial clip.
 */
#include "trailer.hpp"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mavlet::sandbox {

namespace {

// ---- the few EBML pieces a WebM file of one video track needs ----

std::string size_vint(uint64_t n) {
  // Each length byte adds seven value bits. A value of all ones is reserved for "unknown size",
  // hence the minus one: 126 fits one byte as FE, but 127 takes two, 40 7F. The first byte's
  // highest set bit tells the reader the length.
  int length = 1;
  while (length < 8 && n >= (uint64_t{1} << (7 * length)) - 1) ++length;
  std::string out(static_cast<size_t>(length), '\0');
  for (int i = length - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>(n & 0xFF);
    n >>= 8;
  }
  out[0] = static_cast<char>(static_cast<unsigned char>(out[0]) | (0x80 >> (length - 1)));
  return out;
}

// An EBML id already contains its own length marker, so it is written as it stands without its
// leading zero bytes: 0x4286 becomes 42 86.
std::string id_bytes(uint32_t id) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (out.empty() && ((id >> shift) & 0xFF) == 0) continue;
    out.push_back(static_cast<char>((id >> shift) & 0xFF));
  }
  return out;
}

std::string element(uint32_t id, const std::string& body) {
  return id_bytes(id) + size_vint(body.size()) + body;
}

// The body is big-endian and as short as possible; the do-while still gives zero one byte.
std::string uint_element(uint32_t id, uint64_t value) {
  std::string body;
  do {
    body.insert(body.begin(), static_cast<char>(value & 0xFF));
    value >>= 8;
  } while (value != 0);
  return element(id, body);
}

// Taking the low byte first and filling from the end gives big-endian order whatever the host's
// byte order.
std::string float_element(uint32_t id, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string body(8, '\0');
  for (int i = 7; i >= 0; --i) {
    body[static_cast<size_t>(i)] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return element(id, body);
}

struct Frame {
  std::string bytes;
  int64_t pts = 0;  // in frames
  bool key = false;
};

// A colour that is not seven characters long, or has no hex digit at this place, gives the mid
// value 128 instead of an error.
int hex_channel(const std::string& color, size_t at) {
  unsigned value = 0;
  if (color.size() != 7 || std::sscanf(color.c_str() + at, "%2x", &value) != 1) return 128;
  return static_cast<int>(value);
}

uint8_t clamp_byte(double v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// One picture of the clip: the colour darkening towards one side, and a band of light whose
// place moves with the frame number.
void draw(vpx_image_t& img, const TrailerShape& shape, int frame) {
  const double r = hex_channel(shape.color, 1), g = hex_channel(shape.color, 3),
               b = hex_channel(shape.color, 5);
  // BT.601 conversion to limited-range YUV. The default #7c3aed (124, 58, 237) gives about Y 100,
  // U 197 and V 144.
  const double y0 = 0.257 * r + 0.504 * g + 0.098 * b + 16;
  const double u0 = -0.148 * r - 0.291 * g + 0.439 * b + 128;
  const double v0 = 0.439 * r - 0.368 * g - 0.071 * b + 128;
  // The band starts and ends outside the picture, so it glides in and out. With 48 frames, frame 0
  // is at -0.3 and frame 24 at 0.5, the middle.
  const double band = std::fmod(frame * 1.6 / shape.frames, 1.6) - 0.3;  // from -0.3 to 1.3
  for (int y = 0; y < shape.height; ++y) {
    uint8_t* row = img.planes[VPX_PLANE_Y] + static_cast<ptrdiff_t>(y) * img.stride[VPX_PLANE_Y];
    for (int x = 0; x < shape.width; ++x) {
      const double across = static_cast<double>(x) / shape.width;
      const double light = std::exp(-std::pow((across - band) / 0.08, 2)) * 90;
      row[x] = clamp_byte(y0 * (0.55 + 0.45 * (1 - across)) + light);
    }
  }
  // I420 chroma planes have half the width and height, rounded up so that an odd size still covers
  // its last column and row. Rows are addressed by stride, which may exceed the width.
  for (int plane : {VPX_PLANE_U, VPX_PLANE_V}) {
    const uint8_t value = clamp_byte(plane == VPX_PLANE_U ? u0 : v0);
    for (int y = 0; y < (shape.height + 1) / 2; ++y) {
      std::memset(img.planes[plane] + static_cast<ptrdiff_t>(y) * img.stride[plane], value,
                  static_cast<size_t>((shape.width + 1) / 2));
    }
  }
}

// Copies each packet's bytes, because the buffer belongs to the codec and is valid only until its
// next call.
bool drain(vpx_codec_ctx_t& codec, std::vector<Frame>& frames) {
  vpx_codec_iter_t iter = nullptr;
  while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter)) {
    if (pkt->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    frames.push_back(
        {std::string(static_cast<const char*>(pkt->data.frame.buf), pkt->data.frame.sz),
         pkt->data.frame.pts, (pkt->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
  }
  return true;
}

std::vector<Frame> encode(const TrailerShape& shape) {
  vpx_codec_enc_cfg_t cfg;
  if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return {};
  cfg.g_w = static_cast<unsigned>(shape.width);
  cfg.g_h = static_cast<unsigned>(shape.height);
  // One tick is one frame, so the loop index below serves directly as the timestamp.
  cfg.g_timebase = {1, shape.fps};
  cfg.rc_target_bitrate = 120;
  // Without lookahead the encoder does not hold frames back to study later ones.
  cfg.g_lag_in_frames = 0;
  cfg.g_threads = 1;  // one thread: the same bytes on every run
  // Forces a key frame at least once per second of video, which bounds the length of a cluster.
  cfg.kf_max_dist = static_cast<unsigned>(shape.fps);
  vpx_codec_ctx_t codec;
  if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return {};
  vpx_image_t img;
  std::vector<Frame> frames;
  if (vpx_img_alloc(&img, VPX_IMG_FMT_I420, cfg.g_w, cfg.g_h, 1) == nullptr) {
    vpx_codec_destroy(&codec);
    return {};
  }
  bool ok = true;
  for (int i = 0; ok && i < shape.frames; ++i) {
    draw(img, shape, i);
    ok = vpx_codec_encode(&codec, &img, i, 1, 0, VPX_DL_GOOD_QUALITY) == VPX_CODEC_OK &&
         drain(codec, frames);
  }
  // A null image flushes whatever the encoder still holds.
  ok = ok && vpx_codec_encode(&codec, nullptr, -1, 1, 0, VPX_DL_GOOD_QUALITY) == VPX_CODEC_OK &&
       drain(codec, frames);
  vpx_img_free(&img);
  vpx_codec_destroy(&codec);
  // Decoding can only begin at a key frame, so a clip that starts with another kind is useless.
  if (!ok || frames.empty() || !frames.front().key) return {};
  return frames;
}

}  // namespace

std::string make_trailer_webm(const TrailerShape& shape) {
  const std::vector<Frame> frames = encode(shape);
  if (frames.empty()) return {};
  const double frame_ms = 1000.0 / shape.fps;

  const std::string header = element(
      0x1A45DFA3, uint_element(0x4286, 1) + uint_element(0x42F7, 1) + uint_element(0x42F2, 4) +
                      uint_element(0x42F3, 8) + element(0x4282, "webm") + uint_element(0x4287, 2) +
                      uint_element(0x4285, 2));
  const std::string info =
      element(0x1549A966, uint_element(0x2AD7B1, 1'000'000) + element(0x4D80, "mavlet-sandbox") +
                              element(0x5741, "mavlet-sandbox") +
                              float_element(0x4489, shape.frames * frame_ms));
  const std::string video =
      element(0xE0, uint_element(0xB0, static_cast<uint64_t>(shape.width)) +
                        uint_element(0xBA, static_cast<uint64_t>(shape.height)));
  const std::string tracks = element(
      0x1654AE6B, element(0xAE, uint_element(0xD7, 1) + uint_element(0x73C5, 1) +
                                    uint_element(0x83, 1) + element(0x86, "V_VP8") + video));
  // One cluster per key frame, so that a player can seek to any second of the clip.
  std::string clusters;
  // Each pass takes one key frame and the frames up to the next. The inner do-while consumes at
  // least one frame, so the loop always advances.
  for (size_t i = 0; i < frames.size();) {
    const auto start = static_cast<int64_t>(std::lround(frames[i].pts * frame_ms));
    std::string body = uint_element(0xE7, static_cast<uint64_t>(start));
    do {
      // Block times are relative to their cluster and must fit a signed 16-bit field. At 16 fps a
      // frame lasts 62.5 ms: in a cluster starting at 1000 ms, frame 17 falls at 1063 ms and is
      // stored as 63.
      const auto at = static_cast<int64_t>(std::lround(frames[i].pts * frame_ms)) - start;
      std::string block = "\x81";
      block.push_back(static_cast<char>((at >> 8) & 0xFF));
      block.push_back(static_cast<char>(at & 0xFF));
      block.push_back(static_cast<char>(frames[i].key ? 0x80 : 0x00));
      body += element(0xA3, block + frames[i].bytes);
      ++i;
    } while (i < frames.size() && !frames[i].key);
    clusters += element(0x1F43B675, body);
  }
  return header + element(0x18538067, info + tracks + clusters);
}

}  // namespace mavlet::sandbox
