#pragma once
// The filters of the catalogue commands, read from their argument "query", and the query pairs
// they become.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/client/http_text.hpp"
#include "lib/json.hpp"

namespace mavlet {

// One text or a list of texts; each entry is a filter value.
struct Terms {
  std::vector<std::string> entries;
};

struct CatalogQuery {
  std::optional<std::string> search;
  std::optional<std::string> category;
  std::optional<Terms> genre;
  std::optional<Terms> tag;
  std::optional<Terms> platform;
  std::optional<std::string> price;
  std::optional<std::string> sort;
  std::optional<std::uint32_t> page;
  std::optional<std::uint32_t> pageSize;
};

struct TimelineQuery {
  std::optional<std::string> kind;
  std::optional<std::uint32_t> page;
  std::optional<std::uint32_t> pageSize;
};

template <>
struct JsonCustom<Terms> {
  static Result<Terms, std::string> from_json(const nlohmann::json& value);
  static nlohmann::json to_json(const Terms& terms) { return terms.entries; }
};

template <>
struct JsonRecord<CatalogQuery> {
  static constexpr std::string_view name = "CatalogQuery";
  static constexpr auto fields =
      std::make_tuple(optional("search", &CatalogQuery::search).required_in_array_form(),
                      optional("category", &CatalogQuery::category).required_in_array_form(),
                      optional("genre", &CatalogQuery::genre).required_in_array_form(),
                      optional("tag", &CatalogQuery::tag).required_in_array_form(),
                      optional("platform", &CatalogQuery::platform).required_in_array_form(),
                      optional("price", &CatalogQuery::price).required_in_array_form(),
                      optional("sort", &CatalogQuery::sort).required_in_array_form(),
                      optional("page", &CatalogQuery::page).required_in_array_form(),
                      optional("pageSize", &CatalogQuery::pageSize).required_in_array_form());
};

template <>
struct JsonRecord<TimelineQuery> {
  static constexpr std::string_view name = "TimelineQuery";
  static constexpr auto fields =
      std::make_tuple(optional("kind", &TimelineQuery::kind).required_in_array_form(),
                      optional("page", &TimelineQuery::page).required_in_array_form(),
                      optional("pageSize", &TimelineQuery::pageSize).required_in_array_form());
};

// search, category and price (always, empty when absent), then one pair per non-blank entry of
// genre, tag and platform, entries sent untrimmed.
std::vector<QueryPair> catalog_query_pairs(const CatalogQuery& query);

// The pairs of the timeline: kind (trimmed) when not blank, page and pageSize when given.
std::vector<QueryPair> timeline_query_pairs(const TimelineQuery& query);

}  // namespace mavlet
