/*
 * Decodes catalogue filters from JSON and flattens them into query pairs. Pairs come out in the
 * order written here, whatever the order of the argument's keys, and repeated terms stay repeated
 * because each entry gets its own pair.
 */
#include "commands/catalog_query.hpp"

#include "lib/utf8.hpp"

namespace mavlet {

Result<Terms, std::string> JsonCustom<Terms>::from_json(const nlohmann::json& value) {
  if (value.is_string()) return Terms{{value.get<std::string>()}};
  if (value.is_array()) {
    Terms terms;
    for (const auto& entry : value) {
      if (!entry.is_string()) break;
      terms.entries.push_back(entry.get<std::string>());
    }
    // A non-text entry ends the loop early, so the sizes differ: ["a",1] gives 1 against 2 and the
    // whole list fails. An empty list gives 0 and 0 and is accepted.
    if (terms.entries.size() == value.size()) return terms;
  }
  // Neither form matched; the reasons of the two attempts are not worth telling apart.
  return fail(std::string("data did not match any variant of untagged enum Terms"));
}

namespace {

void add_terms(std::vector<QueryPair>& pairs, const char* key, const std::optional<Terms>& terms) {
  if (!terms) return;
  for (const std::string& entry : terms->entries) {
    if (!is_blank(entry)) pairs.push_back({key, entry});
  }
}

}  // namespace

std::vector<QueryPair> catalog_query_pairs(const CatalogQuery& query) {
  std::vector<QueryPair> pairs = {{"search", query.search.value_or("")},
                                  {"category", query.category.value_or("")},
                                  {"price", query.price.value_or("")}};
  add_terms(pairs, "genre", query.genre);
  add_terms(pairs, "tag", query.tag);
  add_terms(pairs, "platform", query.platform);
  return pairs;
}

std::vector<QueryPair> timeline_query_pairs(const TimelineQuery& query) {
  std::vector<QueryPair> pairs;
  if (query.kind) {
    // An absent kind and a blank one both give no pair; " x " gives kind=x.
    const std::string_view kind = trim_white_space(*query.kind);
    if (!kind.empty()) pairs.push_back({"kind", std::string(kind)});
  }
  if (query.page) pairs.push_back({"page", std::to_string(*query.page)});
  if (query.pageSize) pairs.push_back({"pageSize", std::to_string(*query.pageSize)});
  return pairs;
}

}  // namespace mavlet
