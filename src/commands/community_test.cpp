/*
 * Runs the community commands by name against scripted HTTP replies and checks both the text
 * answered to the caller and the exact requests that went out. The first test covers the route of
 * each command, the next three cover argument edge cases by topic, and the last looks at content
 * types across a token refresh. The small string builders at the top keep the expected requests
 * and errors in one format, so a change of that format is made there and not in the rows.
 */
#include "commands/community.hpp"

#include <gtest/gtest.h>

#include "testing/command_harness.hpp"
#include "testing/exchange_case.hpp"
#include "testing/route_cases.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

using test::CommandRoute;
using test::ExchangeCase;
using test::json_reply;

// Builds the one-line form of a request as method, target, bearer token and body. The token is
// fixed to "a1", and the blank before the body stays even when the body is empty: "GET /x Bearer
// a1 ".
std::string sent(const std::string& method, const std::string& target,
                 const std::string& body = "") {
  return method + " " + target + " Bearer a1 " + body;
}

// The message sits inside a quoted string, so quotes within `detail` must already be escaped by
// the caller; that is why some rows pass raw strings holding \"true\".
std::string bad(const std::string& command, const std::string& key, const std::string& detail) {
  return "err \"invalid args `" + key + "` for command `" + command + "`: " + detail + "\"";
}

// A missing key uses the same frame as a wrong value, with the command and key named a second time
// in the detail. A null for a required key is not "missing": those rows expect "invalid type:
// null".
std::string missing(const std::string& command, const std::string& key) {
  return bad(command, key, "command " + command + " missing required key " + key);
}

// The reply wraps its payload in "data", and the command answers with the payload alone, so rows
// that use this body expect "ok {}".
const std::string kOk = R"({"data":{}})";

// One row per route: command, arguments, method, target, request body and failure context.
// api_set_favorite has two rows because its flag selects the method. A new community command needs
// a row here to have its route checked.
TEST(CommunityTest, RoutesAndMappings) {
  // The expected body lists its keys in alphabetical order, which is how nlohmann::json writes an
  // object. The rating and parent are null although the call below leaves both out.
  const std::string comment = R"({"body":"خوب","rating":null,"replyTo":null,"spoiler":false})";
  const std::vector<CommandRoute> routes = {
      {"api_get_comments", R"({"productId":"p1","page":1,"pageSize":10})", "GET",
       "/api/v1/catalog/p1/comments?page=1&pageSize=10", "", "comments"},
      {"api_get_comment_replies", R"({"commentId":"c1","page":2,"pageSize":5})", "GET",
       "/api/v1/comments/c1/replies?page=2&pageSize=5", "", "comments"},
      {"api_add_comment", R"({"productId":"p1","body":"خوب","spoiler":false})", "POST",
       "/api/v1/catalog/p1/comments", comment, "comment"},
      {"api_delete_comment", R"({"commentId":"c1"})", "DELETE", "/api/v1/comments/c1", "",
       "comment"},
      {"api_get_poll", "{}", "GET",
       "/api/v1/poll?roundId=&q=&mine=&top=&sort=&seed=&page=1&pageSize=24", "", "poll"},
      {"api_get_poll_rounds", R"({"ignored":1})", "GET", "/api/v1/poll/rounds", "", "poll rounds"},
      {"api_cast_poll_vote", R"({"titleId":"t1"})", "POST", "/api/v1/poll/votes",
       R"({"titleId":"t1"})", "cast vote"},
      {"api_retract_poll_vote", R"({"titleId":"t1"})", "DELETE", "/api/v1/poll/votes/t1", "",
       "retract vote"},
      {"api_get_favorites", "{}", "GET", "/api/v1/favorites", "", "favorites"},
      {"api_set_favorite", R"({"productId":"p1","favorited":true})", "PUT", "/api/v1/favorites/p1",
       "", "favorite"},
      {"api_set_favorite", R"({"productId":"p1","favorited":false})", "DELETE",
       "/api/v1/favorites/p1", "", "favorite"},
      {"api_get_product_faqs", R"({"productId":"p1"})", "GET", "/api/v1/catalog/p1/faqs", "",
       "faqs"},
  };
  // run_route_cases takes the whole row, so each command goes through the same shared checks and
  // the rows hold nothing but what differs between them.
  for (const CommandRoute& route : routes) run_route_cases(route);
}

// Covers paging limits, id encoding and the comment body. Rows that expect an argument error
// script no reply and list no request, which states that the command stops before the network.
TEST(CommunityTest, Comments) {
  const std::string add = "api_add_comment";
  const std::string post = "/api/v1/catalog/p1/comments";
  // Each row gives a label, the command, its arguments, the scripted replies, the expected answer
  // and the expected requests, with an optional starting state at the end. The number rows sit on
  // both sides of a limit: 4294967295 is the largest u32 and goes out in full, 4294967296 is
  // refused; 255 fits a u8 rating, 256 does not. A page of 1.0 is refused as well, since a number
  // written with a fraction is not taken as an integer. The final row starts signed out and still
  // expects the argument error, so arguments are read before credentials matter.
  const std::vector<ExchangeCase> cases = {
      {"page and size 0",
       "api_get_comments",
       R"({"productId":"p1","page":0,"pageSize":0})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", post + "?page=0&pageSize=0")}},
      {"largest page in full",
       "api_get_comment_replies",
       R"({"commentId":"c","page":4294967295,"pageSize":4294967295})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", "/api/v1/comments/c/replies?page=4294967295&pageSize=4294967295")}},
      {"ids stay one segment",
       "api_get_comments",
       R"({"productId":"a/b?c#d e","page":1,"pageSize":1})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", "/api/v1/catalog/a%2Fb%3Fc%23d%20e/comments?page=1&pageSize=1")}},
      {"delete of a dotted id",
       "api_delete_comment",
       R"({"commentId":".."})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("DELETE", "/api/v1/comments/%2E%2E")}},
      {"page too large",
       "api_get_comments",
       R"({"productId":"p","page":4294967296,"pageSize":1})",
       {},
       bad("api_get_comments", "page", "invalid value: integer `4294967296`, expected u32"),
       {}},
      {"negative size",
       "api_get_comment_replies",
       R"({"commentId":"c","page":1,"pageSize":-1})",
       {},
       bad("api_get_comment_replies", "pageSize", "invalid value: integer `-1`, expected u32"),
       {}},
      {"page with a fraction",
       "api_get_comments",
       R"({"productId":"p","page":1.0,"pageSize":1})",
       {},
       bad("api_get_comments", "page", "invalid type: floating point `1.0`, expected u32"),
       {}},
      {"missing page size",
       "api_get_comments",
       R"({"productId":"p","page":1})",
       {},
       missing("api_get_comments", "pageSize"),
       {}},
      {"id first",
       "api_get_comments",
       R"({"page":"x"})",
       {},
       missing("api_get_comments", "productId"),
       {}},
      {"reply with rating and spoiler, texts untouched",
       add,
       R"({"productId":"p1","body":"  متن ","spoiler":true,"replyTo":"c9","rating":255})",
       {json_reply(201, kOk)},
       "ok {}",
       {sent("POST", post, R"({"body":"  متن ","rating":255,"replyTo":"c9","spoiler":true})")}},
      {"empty texts, rating 0",
       add,
       R"({"productId":"p1","body":"","spoiler":false,"replyTo":"","rating":0})",
       {json_reply(201, kOk)},
       "ok {}",
       {sent("POST", post, R"({"body":"","rating":0,"replyTo":"","spoiler":false})")}},
      {"null rating and parent",
       add,
       R"({"productId":"p1","body":"b","spoiler":false,"replyTo":null,"rating":null})",
       {json_reply(201, kOk)},
       "ok {}",
       {sent("POST", post, R"({"body":"b","rating":null,"replyTo":null,"spoiler":false})")}},
      {"rating 256",
       add,
       R"({"productId":"p","body":"b","spoiler":false,"rating":256})",
       {},
       bad(add, "rating", "invalid value: integer `256`, expected u8"),
       {}},
      {"rating -1",
       add,
       R"({"productId":"p","body":"b","spoiler":false,"rating":-1})",
       {},
       bad(add, "rating", "invalid value: integer `-1`, expected u8"),
       {}},
      {"rating 2.5",
       add,
       R"({"productId":"p","body":"b","spoiler":false,"rating":2.5})",
       {},
       bad(add, "rating", "invalid type: floating point `2.5`, expected u8"),
       {}},
      {"spoiler as text",
       add,
       R"({"productId":"p","body":"b","spoiler":"false"})",
       {},
       bad(add, "spoiler", R"(invalid type: string \"false\", expected a boolean)"),
       {}},
      {"spoiler missing", add, R"({"productId":"p","body":"b"})", {}, missing(add, "spoiler"), {}},
      {"parent of the wrong type",
       add,
       R"({"productId":"p","body":"b","spoiler":true,"replyTo":1})",
       {},
       bad(add, "replyTo", "invalid type: integer `1`, expected a string"),
       {}},
      {"body null",
       add,
       R"({"productId":"p","body":null,"spoiler":true})",
       {},
       bad(add, "body", "invalid type: null, expected a string"),
       {}},
      {"argument errors come before not-authenticated",
       add,
       R"({"productId":"p"})",
       {},
       missing(add, "body"),
       {},
       test::kSignedOut},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// Covers the poll filters and the votes. The poll rows spell out the full query string, so they
// also fix the order of the eight pairs and the empty value of an unused filter.
TEST(CommunityTest, Polls) {
  const std::string poll = "/api/v1/poll?";
  // The first row passes a page size of 100 and still expects 24, because the command does not
  // read that key. In "every filter" the blank in "r 2" becomes '+' and the '&' in the seed
  // becomes "%26", so it cannot start another pair; page 0 is kept, unlike the null page that
  // becomes 1. In "arguments read in order" both values are wrong and seed stands first in the
  // JSON, yet roundId is reported: the handler's reading order decides, not the caller's key
  // order.
  const std::vector<ExchangeCase> cases = {
      {"false flags, null page and an ignored page size",
       "api_get_poll",
       R"({"mine":false,"top":false,"page":null,"pageSize":100})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", poll + "roundId=&q=&mine=&top=&sort=&seed=&page=1&pageSize=24")}},
      {"every filter",
       "api_get_poll",
       R"({"roundId":"r 2","query":"بازی نقش","mine":true,"top":true,"sort":"random","seed":"a&b","page":0})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", poll + "roundId=r+2&q=%D8%A8%D8%A7%D8%B2%DB%8C+%D9%86%D9%82%D8%B4&mine=1&top=1&"
                           "sort=random&seed=a%26b&page=0&pageSize=24")}},
      {"a query of one space is kept",
       "api_get_poll",
       R"({"query":" ","roundId":""})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", poll + "roundId=&q=+&mine=&top=&sort=&seed=&page=1&pageSize=24")}},
      {"mine as text",
       "api_get_poll",
       R"({"mine":"true"})",
       {},
       bad("api_get_poll", "mine", R"(invalid type: string \"true\", expected a boolean)"),
       {}},
      {"top as a number",
       "api_get_poll",
       R"({"top":1})",
       {},
       bad("api_get_poll", "top", "invalid type: integer `1`, expected a boolean"),
       {}},
      {"negative page",
       "api_get_poll",
       R"({"page":-1})",
       {},
       bad("api_get_poll", "page", "invalid value: integer `-1`, expected u32"),
       {}},
      {"arguments read in order",
       "api_get_poll",
       R"({"seed":5,"roundId":5})",
       {},
       bad("api_get_poll", "roundId", "invalid type: integer `5`, expected a string"),
       {}},
      {"empty title is still sent",
       "api_cast_poll_vote",
       R"({"titleId":""})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("POST", "/api/v1/poll/votes", R"({"titleId":""})")}},
      {"retract of an empty title",
       "api_retract_poll_vote",
       R"({"titleId":""})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("DELETE", "/api/v1/poll/votes/")}},
      {"retract keeps one segment",
       "api_retract_poll_vote",
       R"({"titleId":"a/b?#c d"})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("DELETE", "/api/v1/poll/votes/a%2Fb%3F%23c%20d")}},
      {"vote without a title",
       "api_cast_poll_vote",
       "{}",
       {},
       missing("api_cast_poll_vote", "titleId"),
       {}},
      {"vote with a null title",
       "api_cast_poll_vote",
       R"({"titleId":null})",
       {},
       bad("api_cast_poll_vote", "titleId", "invalid type: null, expected a string"),
       {}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// The id rows use reserved and non-ASCII characters to show that an id fills a single path segment
// even with more path behind it, as in the faqs route. The remaining rows show that values are not
// converted: the text "true" is no boolean and the number 7 is no string.
TEST(CommunityTest, FavouritesAndFaqs) {
  const std::vector<ExchangeCase> cases = {
      {"id with reserved characters",
       "api_set_favorite",
       R"({"productId":"a/b?#c d","favorited":true})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("PUT", "/api/v1/favorites/a%2Fb%3F%23c%20d")}},
      {"faqs id",
       "api_get_product_faqs",
       R"({"productId":"فا"})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", "/api/v1/catalog/%D9%81%D8%A7/faqs")}},
      {"favorited as text",
       "api_set_favorite",
       R"({"productId":"p","favorited":"true"})",
       {},
       bad("api_set_favorite", "favorited", R"(invalid type: string \"true\", expected a boolean)"),
       {}},
      {"favorited null",
       "api_set_favorite",
       R"({"productId":"p","favorited":null})",
       {},
       bad("api_set_favorite", "favorited", "invalid type: null, expected a boolean"),
       {}},
      {"favorited missing",
       "api_set_favorite",
       R"({"productId":"p"})",
       {},
       missing("api_set_favorite", "favorited"),
       {}},
      {"product id as a number",
       "api_get_product_faqs",
       R"({"productId":7})",
       {},
       bad("api_get_product_faqs", "productId", "invalid type: integer `7`, expected a string"),
       {}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

// Only JSON bodies carry a content type; PUT, DELETE and GET go out bare, on the resend too.
TEST(CommunityTest, ContentTypes) {
  // An empty content_type means that the header is expected to be absent, which differs from a
  // header with an empty value.
  struct Row {
    std::string command;
    std::string args;
    std::optional<std::string> content_type;
  };
  // Both directions of api_set_favorite are listed because they build their request in different
  // ways: PUT is assembled by hand and DELETE comes from the helper. The two commands that post
  // JSON are the ones that expect a header.
  const std::vector<Row> rows = {
      {"api_set_favorite", R"({"productId":"p","favorited":true})", std::nullopt},
      {"api_set_favorite", R"({"productId":"p","favorited":false})", std::nullopt},
      {"api_delete_comment", R"({"commentId":"c"})", std::nullopt},
      {"api_retract_poll_vote", R"({"titleId":"t"})", std::nullopt},
      {"api_get_poll", "{}", std::nullopt},
      {"api_cast_poll_vote", R"({"titleId":"t"})", "application/json"},
      {"api_add_comment", R"({"productId":"p","body":"b","spoiler":false})", "application/json"},
  };
  // Server, environment and harness are created anew for each row, so tokens refreshed in one row
  // and requests recorded by its server do not leak into the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command + " " + row.args);
    test::ScriptServer server;
    test::ScopedEnv env;
    env.set("MAVLET_CORE_URL", server.origin());
    test::CommandHarness harness;
    // The store starts with a full token pair: "a1" goes out with the first request, and "r1" is
    // there for the refresh that the 401 below sets off.
    harness.store.put_raw(kAccessTokenKey, "a1");
    harness.store.put_raw(kRefreshTokenKey, "r1");
    // The three replies are used in sequence: the first request is refused with 401, the refresh
    // hands out the pair a2 and r2, and the resend succeeds. The order of these pushes is the
    // scenario itself.
    server.push(json_reply(401, ""));
    server.push(json_reply(200, R"({"data":{"accessToken":"a2","refreshToken":"r2"}})"));
    server.push(json_reply(200, kOk));
    EXPECT_EQ(harness.call(row.command, row.args), "ok {}");
    const auto requests = server.requests();
    // ASSERT rather than EXPECT, because the loop below indexes entries 0 and 2 and would read
    // past the end if fewer requests had arrived.
    ASSERT_EQ(requests.size(), 3u);
    // Entry 1 is the refresh request, which has a content type of its own and is left out. Entry 0
    // is the first attempt and entry 2 the resend.
    for (const std::size_t i : {0u, 2u}) {
      EXPECT_EQ(requests[i].header("Content-Type"), row.content_type);
      // This is trivially true for entry 0; for entry 2 it checks that the resend repeats the
      // original method, so a PUT does not come back as something else after the refresh.
      EXPECT_EQ(requests[i].method, requests[0].method);
    }
  }
}

}  // namespace
}  // namespace mavlet
