#pragma once
// Pieces shared by the areas of the API where users act (support, community, store): the bearer
// wrapper of their routes, the refusal of a body where none belongs, query numbers, ids, money.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"
#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

// The demo data of the areas for the demo accounts.
void seed_activity(State& state);
void seed_support(State& state);
void seed_community(State& state);
void seed_poll(State& state);
void seed_wallet(State& state);

// The contract's `Money`.
nlohmann::json money_json(long long amount);

// `{items, page, pageSize, total}`: the 1-based page `page` of `all`, `size` items long.
nlohmann::json page_json(std::vector<nlohmann::json> all, long long page, long long size);

// "{prefix}{counter}", counting on.
std::string next_id(std::string_view prefix, long long& counter);

using AccountHandler = std::function<Response(const Request&, const Params&, const Account&)>;
// The handler behind the bearer check: a 401 envelope without a usable token.
RouteHandler signed_in(State& state, AccountHandler handler);

// 400 for a request that carries a body, or a content type, where the endpoint takes none: a
// client that sends one builds its requests wrongly.
std::optional<Response> refuse_body(const Request& request);

// The query pair `key` as an integer within [min, max]; `fallback` when it is absent (nullopt:
// required). 422 naming the key for a value given twice, not a plain decimal or out of range.
Result<long long, Response> query_integer(const Request& request, std::string_view key,
                                          long long min, long long max,
                                          std::optional<long long> fallback);

// The single value of a query key ("" when absent); 422 when it is given twice.
Result<std::string, Response> query_text(const Request& request, std::string_view key);

}  // namespace mavlet::sandbox
