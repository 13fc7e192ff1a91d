/*
 * Turns each interface command into one authenticated GET. A command reads its arguments, then
 * hands a path and its query pairs to get_data, which sends them through the client's authed_data;
 * commands that name a product go through get_product_data first. A bad argument therefore returns
 * before the session is looked at or a request is sent. The failure mapping each command passes
 * decides whether a failed reply can show the service's own error or just its status.
 */
#include "commands/catalog.hpp"

#include "commands/catalog_query.hpp"
#include "commands/client/client.hpp"

namespace mavlet {
namespace {

// The mapping also governs reading: for this one, read_for limits body reads to success statuses.
constexpr auto kStatusOnly = FailureMapping::StatusOnly;
constexpr auto kServiceError = FailureMapping::ServiceError;

CommandReply get_data(CommandCall& call, const std::string& path, std::string_view context,
                      FailureMapping mapping, std::vector<QueryPair> query = {}) {
  auto data = authed_data(credentials_of(call.services),
                          get_request(api_url(path), std::move(query)), context, mapping);
  if (!data) return data.error();
  return CommandReply::success(to_json_text(*data));
}

// GET {prefix}{productId}{suffix}, the id filling exactly one path segment.
CommandReply get_product_data(CommandCall& call, const std::string& prefix,
                              const std::string& suffix, std::string_view context,
                              FailureMapping mapping) {
  auto id = call.args.text("productId");
  if (!id) return id.error();
  // Encoding keeps the id from changing the path: "a/b" becomes "a%2Fb" and ".." becomes "%2E%2E".
  // An empty id is not refused here and leaves an empty segment.
  return get_data(call, prefix + encode_path_segment(*id) + suffix, context, mapping);
}

}  // namespace

CommandReply api_get_catalog(CommandCall& call) {
  auto query = call.args.get<CatalogQuery>("query");
  if (!query) return query.error();
  std::vector<QueryPair> pairs = catalog_query_pairs(*query);
  // These three follow the filters and are sent even when absent, as an empty sort, page 1 and
  // pageSize 20. Only absence brings a default, so a given page of 0 goes out as 0.
  pairs.push_back({"sort", query->sort.value_or("")});
  pairs.push_back({"page", std::to_string(query->page.value_or(1))});
  pairs.push_back({"pageSize", std::to_string(query->pageSize.value_or(20))});
  return get_data(call, "/catalog", "catalog", kStatusOnly, std::move(pairs));
}

CommandReply api_get_catalog_facets(CommandCall& call) {
  auto query = call.args.get<CatalogQuery>("query");
  if (!query) return query.error();
  // The whole CatalogQuery is decoded, so a malformed page fails the command although sort, page
  // and pageSize are not sent.
  return get_data(call, "/catalog/facets", "catalog facets", kStatusOnly,
                  catalog_query_pairs(*query));
}

CommandReply api_get_timeline(CommandCall& call) {
  auto query = call.args.get<TimelineQuery>("query");
  if (!query) return query.error();
  return get_data(call, "/catalog/timeline", "timeline", kStatusOnly, timeline_query_pairs(*query));
}

CommandReply api_get_product(CommandCall& call) {
  return get_product_data(call, "/catalog/", "", "product", kStatusOnly);
}

CommandReply api_get_collections(CommandCall& call) {
  return get_data(call, "/catalog/collections", "collections", kStatusOnly);
}

CommandReply api_get_library(CommandCall& call) {
  return get_data(call, "/library", "library", kServiceError);
}

CommandReply api_get_entitlement(CommandCall& call) {
  return get_product_data(call, "/entitlements/", "", "entitlement", kServiceError);
}

CommandReply api_get_download_links(CommandCall& call) {
  return get_product_data(call, "/downloads/", "/links", "download links", kServiceError);
}

CommandReply api_get_hero_slides(CommandCall& call) {
  return get_data(call, "/hero-slides", "hero slides", kStatusOnly);
}

CommandReply api_get_genres(CommandCall& call) {
  return get_data(call, "/catalog/genres", "genres", kStatusOnly);
}

CommandReply api_get_install_terms(CommandCall& call) {
  return get_data(call, "/install-terms", "install terms", kServiceError);
}

CommandReply api_get_about_page(CommandCall& call) {
  return get_data(call, "/about", "about page", kServiceError);
}

CommandReply api_get_install_guides(CommandCall& call) {
  return get_data(call, "/install-guides", "install guides", kServiceError);
}

CommandReply api_get_announcements(CommandCall& call) {
  return get_data(call, "/announcements", "announcements", kServiceError);
}

}  // namespace mavlet
