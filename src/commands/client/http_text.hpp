#pragma once
// The texts of the HTTP road: status texts for failure messages, the one path-segment encoder and
// the one query encoder of the core. Request bodies are `to_json_text` (lib/json.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace mavlet {

inline constexpr std::string_view kJsonContentType = "application/json";

struct QueryPair {
  std::string key;
  std::string value;
  bool operator==(const QueryPair&) const = default;
};

// The standard reason phrase of `code`, or nullopt when the code has none.
std::optional<std::string_view> reason_phrase(int code);

// "{code} {phrase}", or "{code} <unknown status code>": the {status} of "{ctx} failed: {status}".
std::string status_text(int code);

// One URL path segment: every byte of `id` but the RFC 3986 unreserved characters as "%XX"
// (upper-case hex). "." and ".." come out as "%2E" and "%2E%2E", so an id can never step out of
// its place in the path.
std::string encode_path_segment(std::string_view id);

// "k=v&k=v" in the caller's order, form-URL-encoded: letters, digits and "*-._" kept, a blank as
// "+", every other byte as "%XX". A pair with an empty value still goes out as "k=".
std::string encode_query(const std::vector<QueryPair>& pairs);

}  // namespace mavlet
