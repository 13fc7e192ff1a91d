/*
 * Runs the catalogue commands against scripted replies and compares the reply text and the
 * requests sent. The first test covers how the argument "query" is decoded and turned into pairs;
 * the second runs one set of reply scenarios over a table of commands, paths and failure mappings.
 * Each case gives a name, a command, its JSON arguments, the scripted replies, the expected reply
 * and the expected requests, and may add the session it starts from and the tokens it must end
 * with.
 */
#include "commands/catalog.hpp"

#include <gtest/gtest.h>

#include "testing/exchange_case.hpp"

namespace mavlet {
namespace {

using test::ExchangeCase;
using test::json_reply;
using test::kSignedOut;
using test::ScriptedReply;

// The three pairs catalog_query_pairs sends even without a value. They come first, so expected
// targets append any further pairs after this text.
const std::string kEmptyFilters = "search=&category=&price=";

// A request is written as method, target, authorization and body. A GET here has no body, which
// leaves the trailing space; "a1" is the access token the signed-in cases start with.
std::string get(const std::string& target) {
  return "GET " + target + " Bearer a1 ";
}

// The expected error is a JSON string, so detail must arrive already escaped. That is why details
// holding quotes are passed as raw strings with \" inside.
std::string bad_query(const std::string& command, const std::string& detail) {
  return "err \"invalid args `query` for command `" + command + "`: " + detail + "\"";
}

TEST(CatalogTest, QueriesBecomePairs) {
  const std::string catalog = "/api/v1/catalog?";
  // Cases with no scripted reply and no expected request show that the command stops before the
  // network. The limits of u32 are tried from both sides: 4294967295 is sent as it stands,
  // 4294967296 is refused. The array form must hold exactly one element per field, so nine nulls
  // pass for CatalogQuery while none or ten fail, and two fail for the three fields of
  // TimelineQuery. Keys are case-sensitive: "Search":5 is ignored, where "search":5 would be an
  // error.
  const std::vector<ExchangeCase> cases = {
      {"empty query",
       "api_get_catalog",
       R"({"query":{}})",
       {json_reply(200, "[]")},
       "ok []",
       {get(catalog + kEmptyFilters + "&sort=&page=1&pageSize=20")}},
      {"search untrimmed, genres without blanks, in field order",
       "api_get_catalog",
       R"({"query":{"search":" a b ","platform":"pc","tag":["x","x"],"genre":["RPG"," ","Action "],"page":0,"pageSize":4294967295,"sort":""}})",
       {json_reply(200, "{}")},
       "ok {}",
       {get(catalog + "search=+a+b+&category=&price=&genre=RPG&genre=Action+&tag=x&tag=x&platform="
                      "pc&sort=&page=0"
                      "&pageSize=4294967295")}},
      {"one genre as a text",
       "api_get_catalog_facets",
       R"({"query":{"genre":"RPG","page":3}})",
       {json_reply(200, "{}")},
       "ok {}",
       {get("/api/v1/catalog/facets?" + kEmptyFilters + "&genre=RPG")}},
      {"blank genre text and empty list give no pair",
       "api_get_catalog_facets",
       R"({"query":{"genre":"  ","tag":[],"platform":null,"Search":5}})",
       {json_reply(200, "1")},
       "ok 1",
       {get("/api/v1/catalog/facets?" + kEmptyFilters)}},
      {"timeline without pairs has no query part",
       "api_get_timeline",
       R"({"query":{}})",
       {json_reply(200, R"({"data":null})")},
       "ok null",
       {get("/api/v1/catalog/timeline")}},
      {"timeline kind trimmed",
       "api_get_timeline",
       R"({"query":{"kind":" release\u3000","page":3}})",
       {json_reply(200, "{}")},
       "ok {}",
       {get("/api/v1/catalog/timeline?kind=release&page=3")}},
      {"timeline blank kind",
       "api_get_timeline",
       R"({"query":{"kind":"   ","pageSize":5}})",
       {json_reply(200, "{}")},
       "ok {}",
       {get("/api/v1/catalog/timeline?pageSize=5")}},
      {"terms of the wrong kind",
       "api_get_catalog",
       R"({"query":{"genre":["a",1]}})",
       {},
       bad_query("api_get_catalog", "data did not match any variant of untagged enum Terms"),
       {}},
      {"page out of range",
       "api_get_catalog",
       R"({"query":{"page":4294967296}})",
       {},
       bad_query("api_get_catalog", "invalid value: integer `4294967296`, expected u32"),
       {}},
      {"page with a fraction",
       "api_get_catalog",
       R"({"query":{"page":2.5}})",
       {},
       bad_query("api_get_catalog", "invalid type: floating point `2.5`, expected u32"),
       {}},
      {"facets refuse a page that is never sent",
       "api_get_catalog_facets",
       R"({"query":{"page":"1"}})",
       {},
       bad_query("api_get_catalog_facets", R"(invalid type: string \"1\", expected u32)"),
       {}},
      {"the first key in byte order fails first",
       "api_get_catalog",
       R"({"query":{"search":5,"page":"x"}})",
       {},
       bad_query("api_get_catalog", R"(invalid type: string \"x\", expected u32)"),
       {}},
      {"null query",
       "api_get_catalog",
       R"({"query":null})",
       {},
       bad_query("api_get_catalog", "invalid type: null, expected struct CatalogQuery"),
       {}},
      {"empty array",
       "api_get_catalog",
       R"({"query":[]})",
       {},
       bad_query("api_get_catalog",
                 "invalid length 0, expected struct CatalogQuery with 9 elements"),
       {}},
      {"array of nine nulls",
       "api_get_catalog",
       R"({"query":[null,null,null,null,null,null,null,null,null]})",
       {json_reply(200, "{}")},
       "ok {}",
       {get(catalog + kEmptyFilters + "&sort=&page=1&pageSize=20")}},
      {"array of ten",
       "api_get_catalog",
       R"({"query":[null,null,null,null,null,null,null,null,null,null]})",
       {},
       bad_query("api_get_catalog", "invalid length 10, expected fewer elements in array"),
       {}},
      {"timeline array of two",
       "api_get_timeline",
       R"({"query":["x",1]})",
       {},
       bad_query("api_get_timeline",
                 "invalid length 2, expected struct TimelineQuery with 3 elements"),
       {}},
      {"missing query",
       "api_get_catalog",
       "{}",
       {},
       bad_query("api_get_catalog", "command api_get_catalog missing required key query"),
       {}},
      {"bad argument is reported before not-authenticated",
       "api_get_timeline",
       R"({"query":5})",
       {},
       bad_query("api_get_timeline", "invalid type: integer `5`, expected struct TimelineQuery"),
       {},
       kSignedOut},
      {"not signed in",
       "api_get_catalog",
       R"({"query":{}})",
       {},
       R"(err "not authenticated")",
       {},
       kSignedOut},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// Each command's path and failure mapping: the status-only ones never show the service's error.
struct FeedCase {
  std::string command;
  std::string args;
  // Path and query as they appear in the request, API prefix and percent-encoding included.
  std::string target;
  // The words the command puts before " failed: " in an upstream error.
  std::string context;
  bool status_only;
};

TEST(CatalogTest, PathsAndMappings) {
  // The product ids are chosen to strain the path: one holds a slash, a space, a question mark, a
  // hash and non-ASCII letters, which must become UTF-8 percent escapes; one is "..", whose dots
  // must be escaped so that it stays an ordinary segment; one is empty and leaves two slashes in a
  // row.
  const std::vector<FeedCase> feeds = {
      {"api_get_catalog", R"({"query":{}})",
       "/api/v1/catalog?" + kEmptyFilters + "&sort=&page=1&pageSize=20", "catalog", true},
      {"api_get_catalog_facets", R"({"query":{}})", "/api/v1/catalog/facets?" + kEmptyFilters,
       "catalog facets", true},
      {"api_get_timeline", R"({"query":{}})", "/api/v1/catalog/timeline", "timeline", true},
      {"api_get_product", R"({"productId":"a/b ?#فا"})",
       "/api/v1/catalog/a%2Fb%20%3F%23%D9%81%D8%A7", "product", true},
      {"api_get_collections", "{}", "/api/v1/catalog/collections", "collections", true},
      {"api_get_library", "{}", "/api/v1/library", "library", false},
      {"api_get_entitlement", R"({"productId":".."})", "/api/v1/entitlements/%2E%2E", "entitlement",
       false},
      {"api_get_download_links", R"({"productId":""})", "/api/v1/downloads//links",
       "download links", false},
      {"api_get_hero_slides", "{}", "/api/v1/hero-slides", "hero slides", true},
      {"api_get_genres", "{}", "/api/v1/catalog/genres", "genres", true},
      {"api_get_install_terms", "{}", "/api/v1/install-terms", "install terms", false},
      {"api_get_about_page", "{}", "/api/v1/about", "about page", false},
      {"api_get_install_guides", "{}", "/api/v1/install-guides", "install guides", false},
      {"api_get_announcements", "{}", "/api/v1/announcements", "announcements", false},
  };
  // The non-ASCII message must reach the interface unescaped for commands that show the service's
  // error.
  const std::string envelope = R"({"error":{"code":"NOT_FOUND","message":"پیدا نشد"}})";
  for (const FeedCase& f : feeds) {
    // Left open after "failed: " so that each case adds its own status text and the closing quote.
    const std::string upstream = "err \"upstream error: " + f.context + " failed: ";
    // In the first case only the outer "data" is unwrapped: "meta" disappears, the inner "data"
    // stays, and "a" is written before "z". A 499 with HTML carries no envelope, so both mappings
    // give the status text. A 204 counts as success, but its empty body is not JSON and ends as a
    // network error. After a 401 the refresh sends r1, the request is repeated once with a2, and
    // the second 401 is reported without another refresh, while a2 and r2 remain stored.
    const std::vector<ExchangeCase> cases = {
        {"data unwrapped and re-ordered",
         f.command,
         f.args,
         {json_reply(200, R"({"data":{"z":1,"a":{"data":2}},"meta":3})")},
         R"(ok {"a":{"data":2},"z":1})",
         {get(f.target)}},
        {"404 with an error envelope",
         f.command,
         f.args,
         {json_reply(404, envelope)},
         f.status_only ? upstream + "404 Not Found\""
                       : R"(err {"code":"NOT_FOUND","message":"پیدا نشد"})",
         {get(f.target)}},
        {"499 with an HTML body",
         f.command,
         f.args,
         {ScriptedReply::text(499, "<html>")},
         upstream + "499 <unknown status code>\"",
         {get(f.target)}},
        {"204 with an empty body",
         f.command,
         f.args,
         {json_reply(204, "")},
         R"(err "network error")",
         {get(f.target)}},
        {"401, refresh, 401 again",
         f.command,
         f.args,
         {json_reply(401, ""),
          json_reply(200, R"({"data":{"accessToken":"a2","refreshToken":"r2"}})"),
          json_reply(401, "")},
         upstream + "401 Unauthorized\"",
         {get(f.target), R"(POST /api/v1/auth/refresh - {"refreshToken":"r1"})",
          "GET " + f.target + " Bearer a2 "},
         test::kSignedIn,
         test::Tokens{"a2", "r2"}},
        {"not signed in", f.command, f.args, {}, R"(err "not authenticated")", {}, kSignedOut},
    };
    // The case names repeat for each command, so the trace tells which command a failure belongs
    // to.
    SCOPED_TRACE(f.command);
    for (const auto& c : cases) run_exchange_case(c);
  }
}

}  // namespace
}  // namespace mavlet
