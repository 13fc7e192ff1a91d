/*
 * Answers the sandbox's read-only catalogue requests with JSON built from the catalogue held in
 * State. Each route first identifies the caller's account, then reads its query through helpers
 * whose error value is already a complete Response, so a handler returns it as it stands. The
 * list, facet and timeline handlers collect pointers into the catalogue, order them, and cut out a
 * page or count terms. Nothing is copied until the JSON is built, so the catalogue's products must
 * stay in place while a request is answered. Text is compared in the folded form made by
 * fold_text, so a filter accepts a slug or a label in several spellings.
 */
#include "catalog.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "auth.hpp"
#include "lib/ascii.hpp"
#include "library.hpp"
#include "media.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

// These two limits also bound the arithmetic in slice: the largest offset is (100000 - 1) * 100 =
// 9999900, which cannot overflow.
constexpr long long kMaxPageSize = 100;
constexpr long long kMaxPage = 100000;
constexpr long long kDefaultTimelinePageSize = 20;

// The sort names a client may send. The empty one stands for an absent key and keeps catalogue
// order. Each other name needs a branch in sort_products, since a name added only here would be
// accepted and then leave the list unsorted.
const std::set<std::string>& sorts() {
  static const std::set<std::string> known = {"",           "newest",   "updated", "bestselling",
                                              "price-desc", "price-asc"};
  return known;
}

json money(long long amount) {
  return {{"amount", amount}, {"currency", "IRT"}};
}

// Optional texts are held as empty strings; the client gets null for them instead of "".
json text_or_null(const std::string& text) {
  return text.empty() ? json(nullptr) : json(text);
}

// Falls back to the raw category when the catalogue has no term for it, so the label is missing
// only if the category is.
std::string platform_label(const Catalog& catalog, const std::string& category) {
  const Term* term = find_term(catalog.platforms, category);
  return term ? term->label : category;
}

// Gives one label for each slug, in the same order; a slug without a term stands for itself.
// Starting from json::array() makes an empty list come out as [] and not null.
json labels(const std::vector<Term>& terms, const std::vector<std::string>& slugs) {
  json out = json::array();
  for (const auto& slug : slugs) {
    const Term* term = find_term(terms, slug);
    out.push_back(term ? term->label : slug);
  }
  return out;
}

// The one value a scalar query key may have; a key sent twice is refused, since the two values
// could be read either way.
Result<std::string, Response> single(const Pairs& query, std::string_view key) {
  auto values = query_values(query, key);
  if (values.size() > 1) {
    return fail(validation_failed(key, "پارامتر «" + std::string(key) + "» تکرار شده است."));
  }
  // An absent key and a key sent without a value both end up as the empty string here. A caller
  // that must tell them apart has to look at query_values itself, as read_count does.
  return values.empty() ? std::string{} : values.front();
}

// A positive decimal number of at most `max`; `fallback` when the key is absent. Only digits
// count: "1e2", "+3" or " 4" are refused rather than guessed at.
Result<long long, Response> read_count(const Pairs& query, std::string_view key, long long fallback,
                                       long long max) {
  auto text = single(query, key);
  if (!text) return fail(std::move(text.error()));
  // Only a key that is really absent takes the fallback. "page=" also reads as empty text, but it
  // goes on to the next check and is refused.
  if (query_values(query, key).empty()) return fallback;
  // The empty test is needed because all_of is true for an empty range. Nine digits give at most
  // 999999999, so stoll below cannot throw; the length counts leading zeros too, so "0000000001"
  // is refused.
  if (text->empty() || text->size() > 9 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return fail(validation_failed(key, "مقدار «" + std::string(key) + "» باید عدد مثبت باشد."));
  }
  long long value = std::stoll(*text);
  // Zero passes the digit check and is turned away here, which gives slice the page of at least 1
  // that it relies on.
  if (value < 1 || value > max) {
    return fail(validation_failed(key, "مقدار «" + std::string(key) + "» خارج از محدوده است."));
  }
  return value;
}

// Tells whether `wanted` names the term `slug`, by slug or by label, after folding both sides. A
// blank `wanted` matches any slug, so callers for whom a blank must not count as a choice test for
// it first. A slug unknown to `terms` can still match by its own text.
bool term_matches(const std::vector<Term>& terms, const std::string& slug,
                  const std::string& wanted) {
  std::string folded = fold_text(wanted);
  if (folded.empty()) return true;
  if (fold_text(slug) == folded) return true;
  const Term* term = find_term(terms, slug);
  return term && fold_text(term->label) == folded;
}

// One matching slug is enough. A product without slugs never matches, not even a blank `wanted`,
// which is why passes skips blanks before calling this.
bool has_term(const std::vector<Term>& terms, const std::vector<std::string>& slugs,
              const std::string& wanted) {
  return std::any_of(slugs.begin(), slugs.end(),
                     [&](const std::string& slug) { return term_matches(terms, slug, wanted); });
}

// Uses the folded form, so text made only of white space, zero-width non-joiners or direction
// marks is blank too.
bool blank(const std::string& text) {
  return fold_text(text).empty();
}

// Decides whether a product meets the whole filter; the criteria are joined by "and". A product
// must carry every chosen genre and every chosen tag, but needs only one of the chosen platforms,
// since it has a single category. Blank values count as not given. `ignore_platforms` drops only
// the platform list; the category criterion still applies.
bool passes(const Catalog& catalog, const Product& p, const CatalogFilter& filter,
            bool ignore_platforms) {
  if (!blank(filter.search)) {
    // Each word of the search must occur somewhere in the titles or the id, as part of a word if
    // need be, in any order and across fields. The blanks between the fields keep a word from
    // matching over the seam of two of them.
    std::string haystack = fold_text(p.title + " " + p.title_en + " " + p.id);
    std::string query = fold_text(filter.search);
    size_t start = 0;
    while (start <= query.size()) {
      size_t space = query.find(' ', start);
      // Folding leaves single blanks between words. For "half life" the first round finds the
      // blank at 4 and takes "half", the next starts at 5, finds none, takes "life" to the end and
      // leaves the loop.
      std::string word = query.substr(start, space == std::string::npos ? space : space - start);
      if (!word.empty() && haystack.find(word) == std::string::npos) return false;
      if (space == std::string::npos) break;
      start = space + 1;
    }
  }
  if (!blank(filter.category) && !term_matches(catalog.platforms, p.category, filter.category)) {
    return false;
  }
  // An empty price filter and "all" meet neither test, so they let both kinds through.
  if (filter.price == "free" && p.price != 0) return false;
  if (filter.price == "paid" && p.price == 0) return false;
  for (const auto& genre : filter.genres) {
    if (!blank(genre) && !has_term(catalog.genres, p.genres, genre)) return false;
  }
  for (const auto& tag : filter.tags) {
    if (!blank(tag) && !has_term(catalog.tags, p.tags, tag)) return false;
  }
  if (!ignore_platforms) {
    bool any = false;
    // Kept apart from `any` so that a list holding only blanks, as from "platform=", does not shut
    // out every product.
    bool asked = false;
    for (const auto& platform : filter.platforms) {
      if (blank(platform)) continue;
      asked = true;
      any = any || term_matches(catalog.platforms, p.category, platform);
    }
    if (asked && !any) return false;
  }
  return true;
}

// A product that was never updated counts as updated on its release; the result is empty only when
// both dates are.
std::string updated_or_released(const Product& p) {
  return p.last_updated_at.empty() ? p.released_at : p.last_updated_at;
}

// Newest first by a date text; products without the date come last. ISO 8601 texts of one form
// sort as their bytes do.
bool later(const std::string& a, const std::string& b) {
  if (a.empty() != b.empty()) return !a.empty();
  return a > b;
}

// Orders the list in place. The sort is stable, so products that tie keep their catalogue order
// and successive pages of one listing fit together. An empty or unknown name leaves the list as it
// is.
void sort_products(std::vector<const Product*>& list, const std::string& sort) {
  auto by = [&](auto less) { std::stable_sort(list.begin(), list.end(), less); };
  if (sort == "newest") {
    by([](const Product* a, const Product* b) { return later(a->released_at, b->released_at); });
  } else if (sort == "updated") {
    by([](const Product* a, const Product* b) {
      return later(updated_or_released(*a), updated_or_released(*b));
    });
  } else if (sort == "bestselling") {
    by([](const Product* a, const Product* b) { return a->sales > b->sales; });
  } else if (sort == "price-desc") {
    by([](const Product* a, const Product* b) { return a->price > b->price; });
  } else if (sort == "price-asc") {
    by([](const Product* a, const Product* b) { return a->price < b->price; });
  }
}

// Wraps one page of items. `total` is the number of matches before paging, from which a client can
// work out how many pages there are.
json page_of(json items, long long page, long long page_size, size_t total) {
  return {{"items", std::move(items)},
          {"page", page},
          {"pageSize", page_size},
          {"total", static_cast<long long>(total)}};
}

// Cuts one page out of a list and converts only that part. Pages count from 1: page 3 with a size
// of 20 covers indexes 40 to 59. A page past the end yields an empty array, not an error. `page`
// must be at least 1, since 0 would give a negative offset that turns into a huge size_t.
template <class T, class ToJson>
json slice(const std::vector<T>& list, long long page, long long page_size, ToJson to_json) {
  json items = json::array();
  size_t first = static_cast<size_t>((page - 1) * page_size);
  for (size_t i = first; i < list.size() && i < first + static_cast<size_t>(page_size); ++i) {
    items.push_back(to_json(list[i]));
  }
  return items;
}

// `eligible` describes the viewer and not the rating: the caller passes whether the viewer owns
// the product.
json rating_json(const Rating& rating, bool eligible) {
  return {{"average", rating.average},
          {"count", rating.count},
          {"verifiedCount", rating.verified_count},
          {"distribution",
           json(std::vector<int>(std::begin(rating.distribution), std::end(rating.distribution)))},
          {"ratingEligible", eligible}};
}

json platform_entry(const Catalog& catalog, const Product& p) {
  return {{"productId", p.id},       {"slug", p.id},
          {"category", p.category},  {"categoryLabel", platform_label(catalog, p.category)},
          {"price", money(p.price)}, {"regularPrice", money(p.regular_price)}};
}

// Takes the first line and strips the leading Markdown marks, so "## About the game" gives "About
// the game". Marks further along the line stay. A line made only of marks becomes empty, because
// find_first_not_of then returns npos and erase removes everything.
std::string first_line_text(const std::string& markdown) {
  std::string line = markdown.substr(0, markdown.find('\n'));
  line.erase(0, line.find_first_not_of("#*- "));
  return line;
}

// One facet list: the terms with products among `products`, most products first, plus the terms
// already chosen (even when nothing is left), so that the interface can still show and clear them.
// A term's value is its slug; the filters take the slug or the label alike.
json facet_list(const std::vector<Term>& terms, const std::vector<const Product*>& products,
                const std::vector<std::string>& chosen,
                std::vector<std::string> (*slugs_of)(const Product&)) {
  // Slugs that have no term are counted here too but never shown, since the rows below are built
  // from the terms.
  std::map<std::string, long long> counts;
  for (const Product* p : products) {
    for (const auto& slug : slugs_of(*p)) ++counts[slug];
  }
  // The rows point at the caller's terms, so `terms` must outlive this function's work; the JSON
  // built at the end holds copies.
  std::vector<std::pair<const Term*, long long>> rows;
  for (const Term& term : terms) {
    long long count = counts.count(term.slug) ? counts[term.slug] : 0;
    bool picked = std::any_of(chosen.begin(), chosen.end(), [&](const std::string& wanted) {
      // Without the blank test an empty choice would match every term and list them all, even
      // those with no products.
      return !blank(wanted) && term_matches(terms, term.slug, wanted);
    });
    if (count > 0 || picked) rows.emplace_back(&term, count);
  }
  // Terms with equal counts keep the order they have in the catalogue.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  json out = json::array();
  for (const auto& [term, count] : rows) {
    out.push_back({{"value", term->slug},
                   {"label", term->label},
                   {"slug", term->slug},
                   {"color", ""},
                   {"productCount", count}});
  }
  return out;
}

// One dated event on the timeline. `product` points into the catalogue and is not owned; the other
// fields are copies.
struct Moment {
  const Product* product;
  std::string date;
  std::string kind;
  std::vector<std::string> changes;
};

// Every release and every later update of the catalogue, newest first: a product's oldest
// changelog entry is its release, the others are updates.
std::vector<Moment> moments_of(const Catalog& catalog, const std::string& kind) {
  std::vector<Moment> moments;
  for (const Product& p : catalog.products) {
    // Products not yet out have no place on the timeline, even if they already have a changelog.
    if (p.released_at.empty() || p.coming_soon) continue;
    for (size_t i = 0; i < p.changelog.size(); ++i) {
      // Relies on each changelog being stored newest first. With three entries, indexes 0 and 1
      // are updates and index 2 is the release; a single entry is the release.
      bool release = i + 1 == p.changelog.size();
      std::string moment_kind = release ? "release" : "update";
      if (kind != "all" && !kind.empty() && kind != moment_kind) continue;
      moments.push_back({&p, p.changelog[i].date, moment_kind, p.changelog[i].changes});
    }
  }
  // Dates are compared as text, so they must share one form. Events with the same date keep
  // catalogue order.
  std::stable_sort(moments.begin(), moments.end(),
                   [](const Moment& a, const Moment& b) { return a.date > b.date; });
  return moments;
}

Response catalog_page(State& state, const Request& request) {
  auto filter = read_filter(request.query);
  if (!filter) return filter.error();
  auto sort = single(request.query, "sort");
  if (!sort) return sort.error();
  // Checked before any work is done, because sort_products would silently ignore a name it does
  // not know.
  if (!sorts().count(*sort)) return validation_failed("sort", "ترتیب نمایش معتبر نیست.");
  auto page = read_count(request.query, "page", 1, kMaxPage);
  if (!page) return page.error();
  auto page_size = read_count(request.query, "pageSize", 20, kMaxPageSize);
  if (!page_size) return page_size.error();

  // Filter and sort the whole catalogue first and cut the page last; sorting only a page would put
  // the wrong products on it.
  auto products = filter_products(state.catalog, *filter);
  sort_products(products, *sort);
  json items = slice(products, *page, *page_size,
                     [&](const Product* p) { return product_json(state.catalog, *p); });
  return ok(page_of(std::move(items), *page, *page_size, products.size()));
}

Response catalog_facets(State& state, const Request& request) {
  auto filter = read_filter(request.query);
  if (!filter) return filter.error();
  const Catalog& catalog = state.catalog;
  auto products = filter_products(catalog, *filter);
  // The platform facet is counted as if no platform had been chosen. Platforms are alternatives,
  // so counting within the chosen one would bring the others to zero and hide them. Genres and
  // tags narrow the result together, so their counts come from the fully filtered list and tell
  // how many products would remain if that term were added.
  auto any_platform = filter_products(catalog, *filter, true);
  return ok({{"genres", facet_list(catalog.genres, products, filter->genres,
                                   [](const Product& p) { return p.genres; })},
             {"tags", facet_list(catalog.tags, products, filter->tags,
                                 [](const Product& p) { return p.tags; })},
             {"platforms",
              facet_list(catalog.platforms, any_platform, filter->platforms,
                         [](const Product& p) { return std::vector<std::string>{p.category}; })}});
}

Response timeline(State& state, const Request& request) {
  auto kind = single(request.query, "kind");
  if (!kind) return kind.error();
  // An absent kind and "all" mean the same; moments_of lets every event through for both.
  if (*kind != "" && *kind != "all" && *kind != "release" && *kind != "update") {
    return validation_failed("kind", "نوع رویداد معتبر نیست.");
  }
  auto page = read_count(request.query, "page", 1, kMaxPage);
  if (!page) return page.error();
  auto page_size = read_count(request.query, "pageSize", kDefaultTimelinePageSize, kMaxPageSize);
  if (!page_size) return page_size.error();

  auto moments = moments_of(state.catalog, *kind);
  json items = slice(moments, *page, *page_size, [](const Moment& m) {
    return json{
        {"productId", m.product->id}, {"date", m.date}, {"kind", m.kind}, {"changes", m.changes}};
  });
  // The products the moments of this page refer to, once each.
  json products = json::array();
  // insert reports whether the id was new, so a product with several events on this page is sent
  // once, at the place of its first event.
  std::set<std::string> listed;
  for (const auto& item : items) {
    const Product* p = find_product(state.catalog, item["productId"].get<std::string>());
    if (p && listed.insert(p->id).second) products.push_back(product_json(state.catalog, *p));
  }
  // `items` is moved away here, so the loop above that reads the product ids has to run before
  // this line.
  json data = page_of(std::move(items), *page, *page_size, moments.size());
  // page_of names the list "items", but the timeline calls it "moments". The move leaves a null
  // under the old key, which is then erased.
  data["moments"] = std::move(data["items"]);
  data.erase("items");
  data["products"] = std::move(products);
  return ok(std::move(data));
}

// Lists collections in catalogue order, with `position` counting from 0. An id without a product
// is left out, and a collection left with no products is still sent, with an empty array.
Response collections(State& state) {
  json items = json::array();
  long long position = 0;
  for (const Collection& c : state.catalog.collections) {
    json products = json::array();
    for (const auto& id : c.product_ids) {
      if (const Product* p = find_product(state.catalog, id)) {
        products.push_back(product_json(state.catalog, *p));
      }
    }
    items.push_back({{"id", c.id},
                     {"title", c.title},
                     {"discountPercent", c.discount_percent},
                     {"discountAmount", c.discount_amount},
                     {"position", position++},
                     {"products", std::move(products)}});
  }
  return ok({{"items", std::move(items)}});
}

// Counts over the whole catalogue, with no filter applied. Genres without products are dropped,
// and the rest keep catalogue order where facet_list would sort them by count.
Response genres(State& state) {
  json items = json::array();
  for (const Term& term : state.catalog.genres) {
    long long count = 0;
    for (const Product& p : state.catalog.products) {
      count += std::count(p.genres.begin(), p.genres.end(), term.slug);
    }
    if (count > 0) {
      items.push_back({{"label", term.label}, {"slug", term.slug}, {"productCount", count}});
    }
  }
  return ok({{"items", std::move(items)}});
}

Response hero_slides(State& state) {
  const Catalog& catalog = state.catalog;
  json items = json::array();
  for (const HeroSlide& slide : catalog.hero_slides) {
    json buttons = json::array();
    for (const HeroButton& b : slide.buttons) {
      // Stays null when the button's product id is not in the catalogue; the button is still sent,
      // with its label and href.
      json product = nullptr;
      if (const Product* p = find_product(catalog, b.product_id)) {
        product = {{"id", p->id},
                   {"slug", p->id},
                   {"category", p->category},
                   {"canonicalPath", "/store/" + p->id}};
      }
      buttons.push_back(
          {{"label", b.label}, {"variant", b.variant}, {"href", b.href}, {"product", product}});
    }
    items.push_back({{"id", slide.id},
                     {"title", slide.title},
                     {"eyebrow", slide.eyebrow},
                     {"description", slide.description},
                     {"image", image_json(catalog, slide.picture_id)},
                     {"logo", image_json(catalog, slide.logo_id)},
                     {"color", slide.color},
                     {"buttons", std::move(buttons)}});
  }
  return ok({{"items", std::move(items)}});
}

}  // namespace

// Reads the criteria shared by the list and the facets, so both see the same products for the same
// query. Search, category and price may be sent once at most, while genre, tag and platform may
// repeat and are collected into lists. Sort and paging keys are left to catalog_page.
Result<CatalogFilter, Response> read_filter(const Pairs& query) {
  CatalogFilter filter;
  // Pairs each key with the address of its field in `filter`, so that the three scalars share one
  // check for repeated keys.
  for (auto [key, field] :
       {std::pair{"search", &filter.search}, std::pair{"category", &filter.category},
        std::pair{"price", &filter.price}}) {
    auto value = single(query, key);
    if (!value) return fail(std::move(value.error()));
    *field = std::move(*value);
  }
  // Price is the one criterion with a fixed set of values. An unknown genre, tag or platform is no
  // error; it just matches no product.
  if (filter.price != "" && filter.price != "all" && filter.price != "free" &&
      filter.price != "paid") {
    return fail(validation_failed("price", "فیلتر قیمت معتبر نیست."));
  }
  filter.genres = query_values(query, "genre");
  filter.tags = query_values(query, "tag");
  filter.platforms = query_values(query, "platform");
  return filter;
}

// Returns pointers into catalog.products, in catalogue order; they are valid only as long as that
// container is not changed. That order is what a client sees when it names no sort.
std::vector<const Product*> filter_products(const Catalog& catalog, const CatalogFilter& filter,
                                            bool ignore_platforms) {
  std::vector<const Product*> out;
  for (const Product& p : catalog.products) {
    if (passes(catalog, p, filter, ignore_platforms)) out.push_back(&p);
  }
  return out;
}

std::string fold_text(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> replacements[] = {
      {"\u064A", "\u06CC"}, {"\u0649", "\u06CC"}, {"\u0643", "\u06A9"},
      {"\u200C", " "},      {"\u200E", " "},      {"\u200F", " "},
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [from, to] : replacements) {
      // Compares whole byte sequences at the current position. Near the end substr simply returns
      // a shorter piece, which cannot match.
      if (text.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    unsigned char c = static_cast<unsigned char>(text[i++]);
    out.push_back(ascii_lower(static_cast<char>(c)));
  }
  // White space runs as one blank, none at the ends.
  std::string folded;
  // Has to follow the replacements, since those can add new blanks next to existing ones.
  for (char c : out) {
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (space) {
      if (!folded.empty() && folded.back() != ' ') folded.push_back(' ');
    } else {
      folded.push_back(c);
    }
  }
  // Runs were already reduced to one blank, so removing a single one clears the end.
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// The short form of a product, used in listings, timeline and collections, and as the base of the
// detail form. `slug` repeats the id, as products have no separate slug here. Tags and genres go
// out as labels, not slugs.
json product_json(const Catalog& catalog, const Product& p) {
  return {{"id", p.id},
          {"slug", p.id},
          {"gameId", p.game_id},
          {"title", p.title},
          {"titleEn", p.title_en},
          {"coverColor", p.cover_color},
          {"poster", image_json(catalog, picture_id(p, "poster"))},
          {"banner", image_json(catalog, picture_id(p, "banner"))},
          {"thumb", image_json(catalog, picture_id(p, "thumb"))},
          {"logo", image_json(catalog, picture_id(p, "logo"))},
          {"price", money(p.price)},
          {"regularPrice", money(p.regular_price)},
          {"category", p.category},
          {"categoryLabel", platform_label(catalog, p.category)},
          {"tags", labels(catalog.tags, p.tags)},
          {"genres", labels(catalog.genres, p.genres)},
          {"badge", text_or_null(p.badge)},
          {"comingSoon", p.coming_soon},
          {"preOrder", p.pre_order},
          {"testRelease", p.test_release},
          {"supporterRelease", p.supporter_release},
          {"supporterPrice", p.supporter_price ? money(*p.supporter_price) : json(nullptr)},
          {"published", true},
          {"releasedAt", text_or_null(p.released_at)},
          {"lastUpdatedAt", text_or_null(p.last_updated_at)}};
}

// Extends product_json with the fields only a product's own page needs. The viewer matters in two
// places: ownership decides `ratingEligible` in both ratings, and the viewer's address decides
// what `testerEmails` shows.
json product_detail_json(const State& state, const Product& p, const Account& viewer) {
  const Catalog& catalog = state.catalog;
  json out = product_json(catalog, p);
  bool owned = find_ownership(state, viewer.id, p.id) != nullptr;

  json screenshots = json::array();
  // Pictures are numbered from 1, so a count of 3 asks for "shot-1" to "shot-3".
  for (int i = 1; i <= p.screenshots; ++i) {
    screenshots.push_back(image_json(catalog, picture_id(p, "shot-" + std::to_string(i))));
  }
  json editions = json::array();
  for (const Edition& e : p.editions) {
    editions.push_back({{"id", e.id},
                        {"label", e.label},
                        {"version", e.version},
                        {"notes", e.notes},
                        {"downloadUrl", nullptr},
                        {"recommended", e.recommended}});
  }
  json credits = json::array();
  for (const Credit& c : p.credits) credits.push_back({{"role", c.role}, {"names", c.names}});
  json changelog = json::array();
  for (const ChangelogEntry& c : p.changelog) {
    changelog.push_back({{"date", c.date}, {"changes", c.changes}});
  }
  json platforms = json::array();
  // Lists the products that share this game id, the product itself included. The outer loop fixes
  // the order as pc, android, console whatever the catalogue order; a product of another category
  // would not appear.
  for (const std::string category : {"pc", "android", "console"}) {
    for (const Product& other : catalog.products) {
      if (other.game_id == p.game_id && other.category == category) {
        platforms.push_back(platform_entry(catalog, other));
      }
    }
  }
  // The testers of a product are other people's addresses: a viewer learns only whether they are
  // among them, never who else is.
  json testers = json::array();
  if (std::find(p.tester_emails.begin(), p.tester_emails.end(), viewer.email) !=
      p.tester_emails.end()) {
    testers.push_back(viewer.email);
  }
  std::string updated = updated_or_released(p);
  std::string summary = first_line_text(p.game_intro);

  out["longDescription"] = p.long_description;
  out["storySummary"] = p.story_summary;
  out["gameIntro"] = p.game_intro;
  out["screenshots"] = std::move(screenshots);
  json videos = json::array();
  for (const VideoClip& v : p.videos) {
    // A direct link needs both the clip's own flag and a trailer in the catalogue. Every direct
    // clip gets that same trailer.
    const bool direct = v.direct && !catalog.trailer_data_url.empty();
    videos.push_back({{"id", v.id},
                      {"title", v.title},
                      {"aparatUrl", text_or_null(v.aparat_url)},
                      {"youtubeUrl", text_or_null(v.youtube_url)},
                      {"directUrl", direct ? json(catalog.trailer_data_url) : json(nullptr)}});
  }
  out["videos"] = std::move(videos);
  out["compatibilityNotes"] = p.compatibility_notes;
  out["editions"] = std::move(editions);
  out["credits"] = std::move(credits);
  out["changelog"] = std::move(changelog);
  out["platforms"] = std::move(platforms);
  out["rating"] = rating_json(p.rating, owned);
  out["gameRating"] = rating_json(p.game_rating, owned);
  out["myRating"] = nullptr;
  // Unlike `lastUpdatedAt`, which may be null, this field is always text, so a product without
  // dates gets a fixed one.
  out["updatedAt"] = updated.empty() ? "2025-06-15T00:00:00Z" : updated;
  out["testerEmails"] = std::move(testers);
  out["seo"] = {{"fa", {{"metaTitle", "فارسی\u200cساز " + p.title}, {"metaDescription", summary}}},
                {"en",
                 {{"metaTitle", p.title_en + " Persian localisation"},
                  {"metaDescription", "Persian localisation of " + p.title_en + "."}}}};
  return out;
}

// Returns a code for the first reason that keeps a product from being installed, or an empty
// string if none does. The order decides which reason is told: a legacy product for android gives
// "platform", not "legacy".
std::string install_block_reason(const Product& p) {
  if (p.category != "pc") return "platform";
  if (p.coming_soon || p.released_at.empty()) return "unreleased";
  if (p.legacy) return "legacy";
  return "";
}

// Registers the catalogue's routes. The handlers hold `state` by reference, so it must outlive the
// router that keeps them.
void add_catalog_routes(Router& router, State& state) {
  // Wraps a handler so that it runs only once the caller's account is known; otherwise the error
  // response from authenticate is returned and the handler is never reached. Even routes that
  // ignore the viewer go through it.
  auto signed_in = [&state](auto handler) {
    return [&state, handler](const Request& request, const Params& params) -> Response {
      auto account = authenticate(state, request);
      if (!account) return account.error();
      return handler(request, params, **account);
    };
  };
  add_route(router, "GET", "/api/v1/catalog",
            signed_in([&state](const Request& r, const Params&, const Account&) {
              return catalog_page(state, r);
            }));
  add_route(router, "GET", "/api/v1/catalog/facets",
            signed_in([&state](const Request& r, const Params&, const Account&) {
              return catalog_facets(state, r);
            }));
  add_route(router, "GET", "/api/v1/catalog/timeline",
            signed_in([&state](const Request& r, const Params&, const Account&) {
              return timeline(state, r);
            }));
  add_route(router, "GET", "/api/v1/catalog/collections",
            signed_in([&state](const Request&, const Params&, const Account&) {
              return collections(state);
            }));
  add_route(
      router, "GET", "/api/v1/catalog/genres",
      signed_in([&state](const Request&, const Params&, const Account&) { return genres(state); }));
  add_route(router, "GET", "/api/v1/catalog/{productId}",
            signed_in([&state](const Request&, const Params& params, const Account& viewer) {
              // The name given to `at` must stay the same as the one in braces in the path above.
              const Product* p = find_product(state.catalog, params.at("productId"));
              if (!p) return not_found("محصول پیدا نشد.");
              return ok(product_detail_json(state, *p, viewer));
            }));
  add_route(router, "GET", "/api/v1/hero-slides",
            signed_in([&state](const Request&, const Params&, const Account&) {
              return hero_slides(state);
            }));
}

}  // namespace mavlet::sandbox
