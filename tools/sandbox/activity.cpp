/*
 * Puts account routes behind a token check and turns raw query pairs, counters and amounts into
 * checked values or JSON. A refusal travels as a return value: the helper builds the whole error
 * Response and its caller passes that on. Integer reading builds on text reading, so a repeated
 * key is refused before its digits are looked at.
 */
#include "activity.hpp"

#include <algorithm>

#include "auth.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

void seed_activity(State& state) {
  seed_support(state);
  seed_community(state);
  seed_poll(state);
  seed_wallet(state);
}

nlohmann::json money_json(long long amount) {
  return {{"amount", amount}, {"currency", "IRT"}};
}

nlohmann::json page_json(std::vector<nlohmann::json> all, long long page, long long size) {
  nlohmann::json items = nlohmann::json::array();
  // Needs page and size of at least 1, as the product is cast to unsigned. With 45 entries, page 3
  // of size 20 begins at 40 and takes 40 to 44; page 4 has no items but still reports total 45.
  const std::size_t begin = static_cast<std::size_t>((page - 1) * size);
  for (std::size_t i = begin; i < all.size() && i < begin + static_cast<std::size_t>(size); ++i) {
    items.push_back(std::move(all[i]));
  }
  return {{"items", std::move(items)}, {"page", page}, {"pageSize", size}, {"total", all.size()}};
}

std::string next_id(std::string_view prefix, long long& counter) {
  return std::string(prefix) + std::to_string(counter++);
}

RouteHandler signed_in(State& state, AccountHandler handler) {
  // Holds state by reference, so state must outlive the route.
  return [&state, handler = std::move(handler)](const Request& request,
                                                const Params& params) -> Response {
    auto account = authenticate(state, request);
    if (!account) return account.error();
    return handler(request, params, **account);
  };
}

std::optional<Response> refuse_body(const Request& request) {
  if (request.body.empty() && !header(request.headers, "Content-Type")) return std::nullopt;
  return api_error(400, codes::validation_failed, "این درخواست بدنه نمی\u200cپذیرد.",
                   {{"field", "body"}});
}

Result<std::string, Response> query_text(const Request& request, std::string_view key) {
  auto values = query_values(request.query, key);
  if (values.size() > 1) {
    return fail(validation_failed(key, "پارامتر «" + std::string(key) + "» تکرار شده است."));
  }
  return values.empty() ? std::string() : values.front();
}

Result<long long, Response> query_integer(const Request& request, std::string_view key,
                                          long long min, long long max,
                                          std::optional<long long> fallback) {
  auto text = query_text(request, key);
  if (!text) return fail(std::move(text).error());
  const auto refused = [&] {
    return validation_failed(key, "مقدار «" + std::string(key) + "» معتبر نیست.");
  };
  if (text->empty()) {
    // An absent key and `page=` both read as "", so the pairs are looked up again: only the absent
    // key gets the fallback.
    if (fallback && query_values(request.query, key).empty()) return *fallback;
    return fail(refused());
  }
  // At most 12 digits keeps std::stoll within range; a sign fails the digit test.
  if (text->size() > 12 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return fail(refused());
  }
  const long long value = std::stoll(*text);
  if (value < min || value > max) return fail(refused());
  return value;
}

}  // namespace mavlet::sandbox
