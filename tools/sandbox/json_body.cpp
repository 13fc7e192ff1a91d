/*
 * Checks JSON request bodies and takes typed members out of them, giving either the value or a
 * finished error response. The body is read first, with its content type, syntax, nesting,
 * repeated names and outer type checked in that order; the member readers then work on the
 * resulting object. Each of them stops at the first problem, so a caller passes the error on as
 * the reply. The text helpers at the end measure and trim strings.
 */
#include "json_body.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "lib/ascii.hpp"
#include "lib/utf8.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

// Deeper bodies are no request this service knows; refusing them keeps a hostile body from
// costing stack or memory.
constexpr int kMaxDepth = 32;

bool is_json_content_type(const Request& request) {
  auto type = header(request.headers, "Content-Type");
  if (!type) return false;
  // Parameters after ";" are dropped and case is ignored, so "Application/JSON; charset=utf-8"
  // counts as application/json.
  std::string media = ascii_lower(type->substr(0, type->find(';')));
  media.erase(std::remove_if(media.begin(), media.end(),
                             [](unsigned char c) { return c == ' ' || c == '\t'; }),
              media.end());
  return media == "application/json";
}

std::string_view type_word(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "number";
  }
}

// A null `found` means that the member is missing, which changes both the message and the "found"
// detail. A member whose value is JSON null is passed as a real pointer and reported as "null".
Response wrong_member(std::string_view key, std::string_view expected, const json* found) {
  std::string message = found ? "مقدار «" + std::string(key) + "» معتبر نیست."
                              : "مقدار «" + std::string(key) + "» ارسال نشده است.";
  // The details say what was expected, for the developer reading a failed test.
  json details = {{"field", key}, {"expected", expected}};
  details["found"] = found ? type_word(*found) : "missing";
  return api_error(422, codes::validation_failed, message, std::move(details));
}

}  // namespace

Result<json, Response> read_object_body(const Request& request) {
  if (!is_json_content_type(request)) {
    return fail(api_error(
        415, codes::validation_failed,
        "بدنه‌ی درخواست باید JSON با نوع application/json باشد."));
  }
  // nlohmann keeps the last of two equal keys; the service refuses such a body instead, since
  // two readers of it could disagree about which value counts.
  std::vector<std::set<std::string>> seen;
  bool duplicate = false;
  bool too_deep = false;
  auto check = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth > kMaxDepth) too_deep = true;
    if (event == json::parse_event_t::object_start) seen.emplace_back();
    if (event == json::parse_event_t::object_end && !seen.empty()) seen.pop_back();
    if (event == json::parse_event_t::key && !seen.empty()) {
      if (!seen.back().insert(parsed.get<std::string>()).second) duplicate = true;
    }
    // False makes nlohmann drop the value but doesn't end the parse with an error, so the outcome
    // has to be read from the two flags afterwards.
    return !duplicate && !too_deep;
  };
  // The last argument turns exceptions off: a syntax error comes back as a discarded value, tested
  // below.
  json body = json::parse(request.body, check, false);
  // Tested before the general case, because dropped values could otherwise make a repeated name
  // look like a syntax error.
  if (duplicate)
    return fail(validation_failed(
        "", "یک عضو در بدنه‌ی درخواست تکرار شده است.", 400));
  if (too_deep || body.is_discarded()) {
    return fail(
        validation_failed("", "بدنه‌ی درخواست JSON معتبر نیست.", 400));
  }
  if (!body.is_object()) {
    return fail(
        validation_failed("", "بدنه‌ی درخواست باید یک شیء JSON باشد."));
  }
  return body;
}

Result<std::string, Response> required_string(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) return fail(wrong_member(key, "string", nullptr));
  if (!it->is_string()) return fail(wrong_member(key, "string", &*it));
  return it->get<std::string>();
}

Result<bool, Response> required_bool(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) return fail(wrong_member(key, "boolean", nullptr));
  if (!it->is_boolean()) return fail(wrong_member(key, "boolean", &*it));
  return it->get<bool>();
}

Result<long long, Response> required_integer(const json& object, std::string_view key,
                                             long long min, long long max) {
  auto it = object.find(key);
  if (it == object.end()) return fail(wrong_member(key, "integer", nullptr));
  // Goes by how the number was written: nlohmann stores 1.0 and 1e3 as floating point, so both are
  // refused although they're whole.
  if (!it->is_number_integer()) return fail(wrong_member(key, "integer", &*it));
  // Compared as unsigned before the conversion below, which would turn 18446744073709551615 into
  // -1 and could let it pass a range that includes -1.
  if (it->is_number_unsigned() &&
      it->get<unsigned long long>() > static_cast<unsigned long long>(max)) {
    return fail(wrong_member(key, "integer in range", &*it));
  }
  long long value = it->get<long long>();
  if (value < min || value > max) return fail(wrong_member(key, "integer in range", &*it));
  return value;
}

// Each step counts one and moves on by a whole sequence, or by `consumed` bytes when the length is
// 0, so malformed input is counted too. The two bytes of "é" count as one.
size_t code_points(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) {
    size_t consumed = 0;
    const size_t length = utf8_sequence_length(text, at, consumed);
    at += length != 0 ? length : consumed;
  }
  return count;
}

std::string trim_unicode(std::string_view text) {
  return std::string(trim_white_space(text));
}

}  // namespace mavlet::sandbox
