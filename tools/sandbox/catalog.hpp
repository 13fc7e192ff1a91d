#pragma once
// The catalogue: /catalog (filtered and paged products), /catalog/facets, /catalog/timeline,
// /catalog/{productId}, /catalog/collections, /catalog/genres and /hero-slides, in the shapes the
// interface validates its data with.
//
// Query pairs as the launcher sends them: search, category and price always (empty means no
// filter), one genre, tag or platform pair per chosen term, and for the catalogue sort, page and
// pageSize. Terms of one kind must all match (two genres: products of both), except platforms,
// of which a product has one, so any of them may match. A term is matched by its slug or by its
// Persian label, since the interface links both.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"
#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

struct CatalogFilter {
  std::string search;
  std::string category;
  std::string price;  // "", "all", "free" or "paid"
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  std::vector<std::string> platforms;
};

// The filter pairs of a catalogue or facets request; 422 for a price the service does not know
// or a filter key given twice.
Result<CatalogFilter, Response> read_filter(const Pairs& query);

// Products of the catalogue that pass the filter, in the service's default order. With
// `ignore_platforms` the platform terms are left out (for the platform facet's counts).
std::vector<const Product*> filter_products(const Catalog& catalog, const CatalogFilter& filter,
                                            bool ignore_platforms = false);

// How text is compared for search and term matching: ASCII lower case, Arabic yeh and kaf as
// their Persian forms, the zero-width non-joiner and direction marks as blanks, white space runs
// as one blank, trimmed. A query typed with an Arabic keyboard layout then finds Persian titles.
std::string fold_text(std::string_view text);

// The contract's `Product` and `ProductDetail`.
nlohmann::json product_json(const Catalog& catalog, const Product& product);
nlohmann::json product_detail_json(const State& state, const Product& product,
                                   const Account& viewer);

// Why an owned copy of the product cannot be installed by the launcher: "platform",
// "unreleased", "legacy", or "" when it can.
std::string install_block_reason(const Product& product);

void add_catalog_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
