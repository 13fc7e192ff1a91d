#pragma once
// An asset table made by the test: its files are compressed here the way the build stores them.

#include <deque>
#include <string>
#include <vector>

#include "platform/app_context.hpp"

namespace mavlet::testing {

class AssetFixture {
 public:
  AssetFixture() = default;
  // The table points into the fixture's own strings.
  AssetFixture(const AssetFixture&) = delete;
  AssetFixture& operator=(const AssetFixture&) = delete;

  AssetFixture& add(std::string key, const std::string& content);
  // A file whose stored bytes are cut short, as a damaged table would hold it.
  AssetFixture& add_damaged(std::string key, const std::string& content);
  AssetFixture& hash(std::string source);
  AssetTable table() const;

 private:
  std::deque<std::string> keys_;
  std::deque<std::string> compressed_;
  std::vector<embedded::StoredFile> files_;
  std::vector<std::string> hashes_;
};

}  // namespace mavlet::testing
