#pragma once
// Short forms for table-driven JSON decoding tests: the outcome of a decoding as one text.

#include <string>
#include <string_view>

#include "lib/json.hpp"

namespace mavlet::testing {

// "ok", or the error text with its position.
template <class T>
std::string decode_text_outcome(std::string_view text) {
  const auto decoded = decode_json_text<T>(text);
  return decoded.ok() ? "ok" : decoded.error().text();
}

// "ok", or the error text.
template <class T>
std::string decode_value_outcome(const nlohmann::json& value) {
  const auto decoded = decode_json_value<T>(value);
  return decoded.ok() ? "ok" : decoded.error().text();
}

}  // namespace mavlet::testing
