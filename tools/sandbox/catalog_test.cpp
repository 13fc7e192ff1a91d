/*
 * Drives the catalogue endpoints of a sandbox and compares their JSON with the records in its
 * state. Most tests share a fixture that makes a sandbox and a bearer token, then send GET
 * requests through its helpers; GoogleTest builds the fixture anew for each test, so no state
 * passes between them. The last two suites need no sandbox and call make_catalog and fold_text
 * directly. Many expectations name product ids and counts of the demo content, so a change to that
 * content has to be followed here.
 */
#include "catalog.hpp"

#include <gtest/gtest.h>

#include <set>

#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

// The query part the launcher sends for its catalogue command with no filters.
constexpr const char* kLauncherQuery = "search=&category=&price=&sort=&page=1&pageSize=20";

class Catalogue : public ::testing::Test {
 protected:
  // Members initialise in order of declaration, so `sandbox` must stay above `token`, whose
  // initialiser uses it.
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  std::string token = access_token(*sandbox);

  // The query goes into the target as it stands, so a caller percent-encodes what needs it, as
  // SearchOverTitles does.
  json page(const std::string& query) {
    return get_data(*sandbox, "/api/v1/catalog?" + query, token);
  }
  // Keeps the order of the reply, so comparing the result checks the sorting too. It reads a
  // single page; tests that want the whole catalogue pass pageSize=100.
  std::vector<std::string> ids(const std::string& query) {
    std::vector<std::string> out;
    // The reply needs a name of its own: looping straight over `page(query)["items"]` would hold a
    // reference into a temporary that is already destroyed.
    json data = page(query);
    for (const auto& item : data["items"]) out.push_back(item["id"]);
    return out;
  }
  // Gives the whole response, for tests that look at the status or the error code.
  Response get(const std::string& target) { return call(*sandbox, "GET", target, nullptr, token); }
  // Read from the state, so that expected totals follow when products are added.
  size_t product_count() const { return sandbox->state.catalog.products.size(); }
};

TEST_F(Catalogue, HasADozenProductsOfEveryKind) {
  const auto& products = sandbox->state.catalog.products;
  EXPECT_GE(products.size(), 12u);
  auto any = [&](auto pred) { return std::any_of(products.begin(), products.end(), pred); };
  EXPECT_TRUE(any([](const Product& p) { return p.price == 0; }));
  EXPECT_TRUE(any([](const Product& p) { return p.price > 0 && p.regular_price > p.price; }));
  EXPECT_TRUE(any([](const Product& p) { return p.coming_soon; }));
  EXPECT_TRUE(any([](const Product& p) { return p.pre_order; }));
  EXPECT_TRUE(any([](const Product& p) { return p.supporter_release; }));
  EXPECT_TRUE(any([](const Product& p) { return p.category == "android"; }));
  EXPECT_TRUE(any([](const Product& p) { return p.category == "console"; }));
  // Ids that the catalogue's fixed paths use must never be product ids.
  for (const char* reserved : {"facets", "timeline", "collections", "genres"}) {
    // A product page lives at /api/v1/catalog/{productId}, so a product called "facets" would
    // share its address with the facets endpoint.
    EXPECT_EQ(find_product(sandbox->state.catalog, reserved), nullptr) << reserved;
  }
}

TEST_F(Catalogue, LauncherDefaultQueryGivesTheFirstPage) {
  // The empty parameters must act as if they were absent: search, category, price and sort all
  // arrive here as "".
  json data = page(kLauncherQuery);
  EXPECT_EQ(data["page"], 1);
  EXPECT_EQ(data["pageSize"], 20);
  EXPECT_EQ(data["total"], product_count());
  // Holds while the catalogue has at most 20 products, the page size asked for; with 21 the total
  // would still match but the items would not.
  EXPECT_EQ(data["items"].size(), product_count());
  EXPECT_EQ(data["items"][0]["id"], "demo-game");
}

TEST_F(Catalogue, Pages) {
  std::vector<std::string> all;
  // Division rounded up: 12 products give (12 + 3) / 4 = 3 pages, 13 give 4.
  for (size_t p = 1; p <= (product_count() + 3) / 4; ++p) {
    json data = page("pageSize=4&page=" + std::to_string(p));
    EXPECT_EQ(data["total"], product_count());
    for (const auto& item : data["items"]) all.push_back(item["id"]);
  }
  // Equal lists in equal order mean that no product is skipped or repeated where one page meets
  // the next.
  EXPECT_EQ(all, ids("pageSize=100"));
  // A page past the end is an empty list, not an error.
  EXPECT_EQ(page("pageSize=4&page=99")["items"], json::array());
}

TEST_F(Catalogue, RefusesPagingAndSortsItDoesNotKnow) {
  // Covers malformed numbers, values just outside the range (0 and 101, while 100 is accepted
  // elsewhere), unknown words, and a parameter given twice, which is refused instead of one value
  // being picked.
  for (const char* query :
       {"page=0", "page=-1", "page=abc", "page=1.5", "page=+2", "page=", "pageSize=0",
        "pageSize=101", "page=1&page=2", "sort=cheapest", "price=cheap", "search=a&search=b"}) {
    Response response = get(std::string("/api/v1/catalog?") + query);
    EXPECT_EQ(response.status, 422) << query;
    EXPECT_EQ(error_code(response), "VALIDATION_FAILED") << query;
    EXPECT_TRUE(is_persian(error_message(response))) << query;
  }
}

TEST_F(Catalogue, Sorts) {
  auto amounts = [&](const std::string& sort) {
    std::vector<long long> out;
    json data = page("pageSize=100&sort=" + sort);
    for (const auto& item : data["items"]) {
      out.push_back(item["price"]["amount"]);
    }
    return out;
  };
  auto ascending = amounts("price-asc");
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  auto descending = amounts("price-desc");
  // Read backwards, a descending list is ascending; equal prices pass in both directions.
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));

  std::vector<std::string> released;
  json newest = page("pageSize=100&sort=newest");
  for (const auto& item : newest["items"]) {
    // An unreleased product has a null date, turned into "" here so that the search below can find
    // where those products begin.
    released.push_back(item["releasedAt"].is_null() ? "" : item["releasedAt"].get<std::string>());
  }
  // Newest first, the unreleased at the end.
  auto first_unreleased = std::find(released.begin(), released.end(), "");
  // The dates are compared as text. If no product were unreleased, the iterator would be the end,
  // and the next check would pass on an empty range.
  EXPECT_TRUE(std::is_sorted(released.begin(), first_unreleased, std::greater<>()));
  EXPECT_TRUE(std::all_of(first_unreleased, released.end(), [](auto& s) { return s.empty(); }));
  EXPECT_EQ(ids("sort=bestselling&pageSize=1"), std::vector<std::string>{"demo-game"});
}

TEST_F(Catalogue, PriceFilter) {
  json free = page("price=free&pageSize=100");
  json paid = page("price=paid&pageSize=100");
  for (const auto& item : free["items"]) EXPECT_EQ(item["price"]["amount"], 0);
  for (const auto& item : paid["items"]) EXPECT_GT(item["price"]["amount"], 0);
  EXPECT_GT(free["total"], 0);
  // Free and paid must split the catalogue with nothing left over and nothing counted twice.
  EXPECT_EQ(free["total"].get<size_t>() + paid["total"].get<size_t>(), product_count());
  EXPECT_EQ(page("price=all")["total"], product_count());
}

TEST_F(Catalogue, SearchOverTitles) {
  struct Case {
    const char* name;
    std::string search;
    std::vector<std::string> ids;
  };
  // Each case expects the exact list of ids, so a search that matches too much fails as well. The
  // last one shows that no match gives an empty list.
  const Case cases[] = {
      {"Persian word", "البرز", {"demo-game"}},
      {"English, any case, untrimmed", "  ALBORZ ", {"demo-game"}},
      {"words in any order", "alborz legend", {"demo-game"}},
      {"blank for the joiner", "افسانه ی", {"demo-game"}},
      // "کارآگاه" typed with the Arabic kaf.
      {"Arabic kaf", "\u0643ارآگاه", {"tehran-noir"}},
      // "شبهای" typed with the Arabic yeh.
      {"Arabic yeh", "شب\u200cها\u064A", {"endless-nights"}},
      {"nothing", "zzz", {}},
  };
  for (const auto& c : cases) {
    std::string query;
    // `unsigned char` matters: a UTF-8 byte such as 0xD8 in a signed char would be negative and
    // print as FFFFFFD8.
    for (unsigned char ch : c.search) {
      // Room for the percent sign, two digits and the closing zero. A space becomes "%20" and "a"
      // becomes "%61"; encoding plain letters too is allowed in a query.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      query += hex;
    }
    EXPECT_EQ(ids("pageSize=100&search=" + query), c.ids) << c.name;
  }
}

TEST_F(Catalogue, TermsBySlugOrLabel) {
  EXPECT_EQ(ids("genre=rpg"), std::vector<std::string>{"demo-game"});
  // "نقش‌آفرینی", the label of rpg.
  EXPECT_EQ(ids("genre=%D9%86%D9%82%D8%B4%E2%80%8C%D8%A2%D9%81%D8%B1%DB%8C%D9%86%DB%8C"),
            std::vector<std::string>{"demo-game"});
  // Two genres: products of both.
  EXPECT_EQ(ids("genre=strategy&genre=science-fiction"),
            (std::vector<std::string>{"star-fleet", "star-fleet-mobile"}));
  // Narrower than the query above: strategy stays, but the second genre picks out another product.
  EXPECT_EQ(ids("genre=strategy&genre=defence"), std::vector<std::string>{"gate-defence"});
  // A blank entry filters nothing.
  EXPECT_EQ(page("genre=+")["total"], product_count());
  // An unknown genre matches nothing and is not an error, unlike an unknown sort, which gets 422.
  EXPECT_EQ(page("genre=no-such-genre")["total"], 0);
  EXPECT_EQ(ids("tag=dubbing"), std::vector<std::string>{"epic-of-pars"});
  // Platforms: any of them.
  json android_or_console = page("platform=android&platform=console&pageSize=100");
  for (const auto& item : android_or_console["items"]) EXPECT_NE(item["category"], "pc");
  EXPECT_EQ(android_or_console["total"], 4);
  EXPECT_EQ(page("category=android")["total"], 3);
  // Category and platform must both hold, although the platforms among themselves are
  // alternatives.
  EXPECT_EQ(page("category=android&platform=console")["total"], 0);
}

TEST_F(Catalogue, FacetCountsMatchTheCatalogue) {
  json facets = get_data(*sandbox, "/api/v1/catalog/facets?search=&category=&price=", token);
  // Without this an empty list would let the loop below pass for genres without comparing a single
  // count.
  ASSERT_FALSE(facets["genres"].empty());
  for (const char* kind : {"genres", "tags", "platforms"}) {
    // The reply names its lists in the plural, while the query parameters are singular.
    const char* key = std::string(kind) == "genres" ? "genre"
                      : std::string(kind) == "tags" ? "tag"
                                                    : "platform";
    for (const auto& facet : facets[kind]) {
      // The filter is the measure for the facet: asking for the slug alone must find as many
      // products as the facet promises.
      EXPECT_EQ(page(std::string(key) + "=" + facet["slug"].get<std::string>())["total"],
                facet["productCount"])
          << kind << " " << facet["slug"];
    }
  }
}

TEST_F(Catalogue, FacetsFollowTheFilters) {
  json facets =
      get_data(*sandbox, "/api/v1/catalog/facets?search=&category=&price=&genre=strategy", token);
  std::set<std::string> genres;
  for (const auto& f : facets["genres"]) genres.insert(f["slug"]);
  // Genres narrow one another, since a product must carry all the chosen ones. What remains is
  // strategy itself and the genres found beside it.
  EXPECT_EQ(genres, (std::set<std::string>{"strategy", "tactical", "science-fiction", "defence"}));
  // Choosing a platform keeps the other platforms on offer, with their own counts.
  json by_platform =
      get_data(*sandbox, "/api/v1/catalog/facets?search=&category=&price=&platform=pc", token);
  std::set<std::string> platforms;
  for (const auto& f : by_platform["platforms"]) platforms.insert(f["slug"]);
  EXPECT_EQ(platforms, (std::set<std::string>{"pc", "android", "console"}));
  // A chosen term with nothing left stays listed, so that it can be cleared.
  json empty =
      get_data(*sandbox, "/api/v1/catalog/facets?search=zzz&category=&price=&genre=rpg", token);
  // Stops the test before the lines below index an empty list.
  ASSERT_EQ(empty["genres"].size(), 1u);
  EXPECT_EQ(empty["genres"][0]["slug"], "rpg");
  EXPECT_EQ(empty["genres"][0]["productCount"], 0);
}

TEST_F(Catalogue, Timeline) {
  json all = get_data(*sandbox, "/api/v1/catalog/timeline", token);
  json releases = get_data(*sandbox, "/api/v1/catalog/timeline?kind=release&pageSize=100", token);
  json updates = get_data(*sandbox, "/api/v1/catalog/timeline?kind=update&pageSize=100", token);
  // With no kind given, the timeline holds both releases and updates.
  EXPECT_EQ(all["total"].get<int>(), releases["total"].get<int>() + updates["total"].get<int>());
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/timeline?kind=all", token)["total"], all["total"]);
  for (const auto& m : releases["moments"]) EXPECT_EQ(m["kind"], "release");
  for (const auto& m : updates["moments"]) EXPECT_EQ(m["kind"], "update");
  std::vector<std::string> dates;
  for (const auto& m : releases["moments"]) dates.push_back(m["date"]);
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));

  json second = get_data(*sandbox, "/api/v1/catalog/timeline?page=2&pageSize=3", token);
  // Needs at least six moments in the demo content, or the second page of three would not be full.
  EXPECT_EQ(second["moments"].size(), 3u);
  // Page 2 of size 3 starts at index (2 - 1) * 3 = 3 of the same order.
  EXPECT_EQ(second["moments"][0], all["moments"][3]);
  // Each moment's product comes with the page, once.
  std::set<std::string> wanted, given;
  for (const auto& m : second["moments"]) wanted.insert(m["productId"]);
  // `insert` reports false for an id already there, so a product sent twice fails here; the
  // comparison after the loop catches missing and surplus ones.
  for (const auto& p : second["products"]) EXPECT_TRUE(given.insert(p["id"]).second);
  EXPECT_EQ(wanted, given);

  EXPECT_EQ(get("/api/v1/catalog/timeline?kind=sale").status, 422);
}

TEST_F(Catalogue, ProductPages) {
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/demo-game", token)["id"], "demo-game");
  // The id is one percent-encoded segment.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/demo%2Dgame", token)["id"], "demo-game");
  // An encoded slash stays part of the id, so "demo-game%2F" asks for an unknown product and does
  // not fall back to demo-game. An empty id and a non-Latin one get the same 404.
  for (const char* target : {"/api/v1/catalog/nope", "/api/v1/catalog/",
                             "/api/v1/catalog/demo-game%2F", "/api/v1/catalog/%D8%A8"}) {
    Response response = get(target);
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_EQ(error_code(response), "NOT_FOUND") << target;
  }
  json star = get_data(*sandbox, "/api/v1/catalog/star-fleet", token);
  // The two platform versions of this game are separate products, and the page lists both with its
  // own first. A game with a single version lists just itself.
  ASSERT_EQ(star["platforms"].size(), 2u);
  EXPECT_EQ(star["platforms"][0]["productId"], "star-fleet");
  EXPECT_EQ(star["platforms"][1]["productId"], "star-fleet-mobile");
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/demo-game", token)["platforms"].size(), 1u);
}

TEST_F(Catalogue, GalleryVideos) {
  json videos = get_data(*sandbox, "/api/v1/catalog/demo-game", token)["videos"];
  ASSERT_EQ(videos.size(), 2u);
  // The trailer plays in the launcher: its address is data the content policy admits.
  std::string direct = videos[0]["directUrl"];
  // `rfind` with position 0 tests the start of the string alone. The check needs the demo trailer
  // to have been made; its address in the catalogue is "" otherwise.
  EXPECT_EQ(direct.rfind("data:video/webm;base64,", 0), 0u);
  EXPECT_TRUE(videos[0]["youtubeUrl"].is_string());
  // The other one only links to outside sites.
  EXPECT_EQ(videos[1]["directUrl"], nullptr);
  EXPECT_EQ(videos[1]["aparatUrl"], nullptr);
  // A product without videos gives an empty array, not null.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/star-fleet", token)["videos"], json::array());
}

TEST_F(Catalogue, ProductPageDependsOnTheViewer) {
  json owned = get_data(*sandbox, "/api/v1/catalog/demo-game", token);
  EXPECT_EQ(owned["rating"]["ratingEligible"], true);
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/star-fleet", token)["rating"]["ratingEligible"],
            false);
  // A tester sees only that they are one; nobody sees the other testers.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/epic-of-pars", token)["testerEmails"],
            json::array({kDemoEmail}));
  // A second account in the same sandbox: the catalogue is identical and just the viewer differs.
  std::string other = access_token(*sandbox, kUnverifiedEmail);
  EXPECT_EQ(get_data(*sandbox, "/api/v1/catalog/epic-of-pars", other)["testerEmails"],
            json::array());
}

TEST_F(Catalogue, CollectionsGenresAndSlides) {
  json collections = get_data(*sandbox, "/api/v1/catalog/collections", token);
  ASSERT_GE(collections["items"].size(), 3u);
  for (const auto& c : collections["items"]) EXPECT_GE(c["products"].size(), 2u);

  json genres = get_data(*sandbox, "/api/v1/catalog/genres", token);
  for (const auto& g : genres["items"]) {
    EXPECT_EQ(page("genre=" + g["slug"].get<std::string>())["total"], g["productCount"]);
  }

  json slides = get_data(*sandbox, "/api/v1/hero-slides", token);
  ASSERT_FALSE(slides["items"].empty());
  for (const auto& slide : slides["items"]) {
    for (const auto& button : slide["buttons"]) {
      // A button may lead elsewhere than to a product; then there is no page to check.
      if (button["product"].is_null()) continue;
      EXPECT_EQ(get("/api/v1/catalog/" + button["product"]["id"].get<std::string>()).status, 200);
      // The address is sent twice, in the button and in its product, and the two must agree.
      EXPECT_EQ(button["href"], button["product"]["canonicalPath"]);
    }
  }
}

TEST_F(Catalogue, PicturesAreDataUrlsAlsoServedAsFiles) {
  json product = get_data(*sandbox, "/api/v1/catalog/demo-game", token);
  std::string src = product["poster"]["src"];
  EXPECT_EQ(src.rfind("data:image/svg+xml;base64,", 0), 0u);
  // No token is passed: pictures are served without a bearer.
  Response file =
      call(*sandbox, "GET", "/media/" + product["poster"]["id"].get<std::string>() + ".svg");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(header(file.headers, "Content-Type"), "image/svg+xml");
  EXPECT_EQ(file.body.rfind("<svg", 0), 0u);
  EXPECT_EQ(call(*sandbox, "GET", "/media/nope.svg").status, 404);
  // The id alone is not an address; the ".svg" ending is required.
  EXPECT_EQ(call(*sandbox, "GET", "/media/demo-game-poster").status, 404);
}

TEST_F(Catalogue, EveryEndpointWantsTheBearer) {
  // The paths with an id name an existing product, so the 401 cannot be mistaken for a product
  // that was not found.
  for (const char* target :
       {"/api/v1/catalog", "/api/v1/catalog/facets", "/api/v1/catalog/timeline",
        "/api/v1/catalog/demo-game", "/api/v1/catalog/collections", "/api/v1/catalog/genres",
        "/api/v1/hero-slides", "/api/v1/library", "/api/v1/entitlements/demo-game",
        "/api/v1/downloads/demo-game/links", "/api/v1/install-terms", "/api/v1/about",
        "/api/v1/install-guides", "/api/v1/announcements", "/api/v1/auth/me"}) {
    Response response = call(*sandbox, "GET", target);
    EXPECT_EQ(response.status, 401) << target;
    EXPECT_EQ(error_code(response), "AUTH_INVALID") << target;
  }
}

TEST(CatalogueSeed, ChangesOnlyTheIncidental) {
  Catalog one = make_catalog(1);
  Catalog two = make_catalog(2);
  // Stops before the loop indexes both lists by the same number.
  ASSERT_EQ(one.products.size(), two.products.size());
  bool any_difference = false;
  for (size_t i = 0; i < one.products.size(); ++i) {
    EXPECT_EQ(one.products[i].id, two.products[i].id);
    EXPECT_EQ(one.products[i].price, two.products[i].price);
    any_difference = any_difference || one.products[i].sales != two.products[i].sales ||
                     one.products[i].rating.count != two.products[i].rating.count;
  }
  // One difference in sales or rating count is enough; this shows that the seed is used at all.
  EXPECT_TRUE(any_difference);
  Catalog again = make_catalog(1);
  // The same seed must give the same figures again; one product serves as the sample.
  EXPECT_EQ(again.products[3].sales, one.products[3].sales);
}

TEST(FoldText, ComparesAsAPersonReads) {
  // The ends are trimmed, a run of blanks or tabs becomes one space, and Latin letters become
  // small.
  EXPECT_EQ(fold_text("  Legend\tOF  Alborz "), "legend of alborz");
  // The zero-width non-joiner becomes a space, so a word typed with a plain blank still matches.
  EXPECT_EQ(fold_text("نقش\u200cآفرینی"), "نقش آفرینی");
  // Arabic kaf becomes the Persian one, and both Arabic yeh and alef maksura become the Persian
  // yeh.
  EXPECT_EQ(fold_text("\u0643\u064A\u0649"), "\u06A9\u06CC\u06CC");
  EXPECT_EQ(fold_text(""), "");
}

}  // namespace
}  // namespace mavlet::sandbox
