/*
 * Builds an AssetTable from content supplied by a test, compressing each file with Brotli. The
 * strings live in deques and files_ refers to their bytes; appending to a deque leaves its
 * existing elements in place, so earlier entries stay valid. The adding methods return the
 * fixture, so calls can be chained.
 */
#include "testing/desktop/asset_fixture.hpp"

#include <brotli/encode.h>

#include <stdexcept>

namespace mavlet::testing {
namespace {

std::string compress(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli failed");
  }
  // The encoder has replaced size with the number of bytes it really wrote.
  out.resize(size);
  return out;
}

std::span<const unsigned char> span_of(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

}  // namespace

AssetFixture& AssetFixture::add(std::string key, const std::string& content) {
  const std::string& stored_key = keys_.emplace_back(std::move(key));
  const std::string& stored = compressed_.emplace_back(compress(content));
  files_.push_back({stored_key, span_of(stored), content.size()});
  return *this;
}

AssetFixture& AssetFixture::add_damaged(std::string key, const std::string& content) {
  const std::string& stored_key = keys_.emplace_back(std::move(key));
  std::string bytes = compress(content);
  // Half of the stream is dropped, while the entry below still records the full content size.
  bytes.resize(bytes.size() / 2);
  const std::string& stored = compressed_.emplace_back(std::move(bytes));
  files_.push_back({stored_key, span_of(stored), content.size()});
  return *this;
}

AssetFixture& AssetFixture::hash(std::string source) {
  hashes_.push_back(std::move(source));
  return *this;
}

AssetTable AssetFixture::table() const {
  return AssetTable{files_, hashes_};
}

}  // namespace mavlet::testing
