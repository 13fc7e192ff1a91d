// The interface validates every reply of the service against its contract schemas and shows
// nothing of a reply that fails. These tests hold the local service's data to the same rules:
// required members present with their types and bounds, null only where allowed, fixed values
// where the contract names them.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog_data.hpp"
#include "contract_shapes.hpp"
#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;
using namespace contract;

// GoogleTest builds a new fixture for each test, so every test gets its own sandbox and token.
// Members are initialised in the order they are declared; token is obtained from sandbox and must
// stay below it.
class Contract : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  std::string token = access_token(*sandbox);

  json data(const std::string& target) { return get_data(*sandbox, target, token); }
};

// Guards the checks themselves: if they accepted anything, the other tests would pass without
// proving a thing. The untouched product has to pass first, so that a problem found later comes
// from the spoiled member.
TEST_F(Contract, TheValidatorItselfRefusesWhatTheContractRefuses) {
  json product = data("/api/v1/catalog/demo-game");
  expect_shape(kProductDetail, product, "the demo product");
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
  };
  // Each case breaks one rule, for example an amount of -1 against integer(0), or four counts
  // where five are required. The cases reach into editions[0] and credits[0], so the demo product
  // must keep at least one edition and one credit.
  const Case cases[] = {
      {"badge missing", [](json& p) { p.erase("badge"); }},
      {"currency", [](json& p) { p["price"]["currency"] = "USD"; }},
      {"negative amount", [](json& p) { p["price"]["amount"] = -1; }},
      {"fractional amount", [](json& p) { p["price"]["amount"] = 1.5; }},
      {"myRating 0", [](json& p) { p["myRating"] = 0; }},
      {"four counts", [](json& p) { p["rating"]["distribution"].erase(0); }},
      {"relative downloadUrl", [](json& p) { p["editions"][0]["downloadUrl"] = "/x"; }},
      {"empty credit role", [](json& p) { p["credits"][0]["role"] = ""; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case; otherwise the damage of an earlier case would make all later
    // ones fail the check and hide a rule that no longer works.
    json spoiled = product;
    c.spoil(spoiled);
    Problems problems;
    kProductDetail(spoiled, "data", problems);
    EXPECT_FALSE(problems.empty()) << c.name;
  }
}

TEST_F(Contract, CataloguePages) {
  // Blank parameters are sent on purpose of coverage: a filter that is present but empty must also
  // lead to a well-formed page.
  for (const char* query :
       {"search=&category=&price=&sort=&page=1&pageSize=20", "pageSize=100",
        "sort=bestselling&pageSize=8",
        "search=&category=&price=free&sort=newest&page=1&pageSize=24",
        "search=zzz&category=&price=&sort=&page=1&pageSize=20", "page=9&pageSize=20"}) {
    expect_shape(page_of(object(kProduct)), data(std::string("/api/v1/catalog?") + query), query);
  }
}

TEST_F(Contract, Facets) {
  for (const char* query : {"search=&category=&price=", "search=&category=&price=&genre=rpg",
                            "search=&category=&price=&platform=android&tag=steam"}) {
    expect_shape(kCatalogFacets, data(std::string("/api/v1/catalog/facets?") + query), query);
  }
}

TEST_F(Contract, EveryProductPage) {
  // Walks the loaded catalogue instead of a fixed list, so a product added to the demo data is
  // covered without a change here.
  for (const Product& p : sandbox->state.catalog.products) {
    expect_shape(kProductDetail, data("/api/v1/catalog/" + p.id), p.id);
  }
}

TEST_F(Contract, FeedsOfTheCatalogue) {
  expect_shape(kCollectionList, data("/api/v1/catalog/collections"), "collections");
  expect_shape(kGenreList, data("/api/v1/catalog/genres"), "genres");
  expect_shape(kHeroSlideList, data("/api/v1/hero-slides"), "hero slides");
  // The empty entry asks for the timeline with no query at all, which is why the question mark
  // belongs to the entries here.
  for (const char* query : {"", "?kind=release", "?kind=update&page=1&pageSize=3", "?kind=all",
                            "?page=4&pageSize=40"}) {
    expect_shape(kTimelinePage, data(std::string("/api/v1/catalog/timeline") + query), query);
  }
}

TEST_F(Contract, LibraryEntitlementsAndLinks) {
  expect_shape(kLibrary, data("/api/v1/library"), "library");
  for (const Product& p : sandbox->state.catalog.products) {
    expect_shape(kEntitlementDetail, data("/api/v1/entitlements/" + p.id), p.id);
  }
  // Unlike the loop above, this is a fixed list: the links of another product are checked only
  // once its id is added.
  for (const char* id :
       {"demo-game", "misty-city", "mountain-explorers", "survival-isle", "tehran-noir"}) {
    expect_shape(kDownloadLinks, data(std::string("/api/v1/downloads/") + id + "/links"), id);
  }
}

TEST_F(Contract, PagesGuidesAnnouncementsAndUser) {
  expect_shape(kInstallGuides, data("/api/v1/install-guides"), "install guides");
  expect_shape(kMarkdownPage, data("/api/v1/install-terms"), "install terms");
  expect_shape(kMarkdownPage, data("/api/v1/about"), "about");
  expect_shape(kAnnouncementList, data("/api/v1/announcements"), "announcements");
  expect_shape(kUser, data("/api/v1/auth/me"), "me");
}

}  // namespace
}  // namespace mavlet::sandbox
