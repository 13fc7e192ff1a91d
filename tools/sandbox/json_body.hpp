#pragma once
// Reading the JSON bodies that the service accepts. The real service refuses what it cannot use,
// and so does this one: a body that is not one JSON object sent as application/json, a member
// given twice, a member of the wrong type or a required member that is missing each get the error
// envelope, so that a client which builds its bodies wrongly fails its tests here.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http.hpp"
#include "lib/result.hpp"

namespace mavlet::sandbox {

using nlohmann::json;

// The body as one JSON object: 415 without a JSON content type, 400 for text that is not JSON
// (or nests deeper than a sane limit, or repeats a member), 422 for JSON that is not an object.
Result<json, Response> read_object_body(const Request& request);

// A member that must be a JSON string: 422 naming the member when it is missing or not a string.
Result<std::string, Response> required_string(const json& object, std::string_view key);

// A member that must be a JSON boolean.
Result<bool, Response> required_bool(const json& object, std::string_view key);

// A member that must be an integer (no fraction, no exponent) within [min, max].
Result<long long, Response> required_integer(const json& object, std::string_view key,
                                             long long min, long long max);

// Number of Unicode code points of valid UTF-8 text (the length a user means by "8 characters").
size_t code_points(std::string_view text);

// The text without Unicode white space at both ends (what a form field means).
std::string trim_unicode(std::string_view text);

}  // namespace mavlet::sandbox
