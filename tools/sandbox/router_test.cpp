/*
 * Checks the road from a raw request target to a reply: splitting and decoding the target,
 * choosing a route, reading a JSON body and writing the envelope. The Routing tests send requests
 * through a complete sandbox, while the Router test fills a small table of its own. The remaining
 * tests call one function directly.
 */
#include "router.hpp"

#include <gtest/gtest.h>

#include "json_body.hpp"
#include "reply.hpp"
#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

TEST(ParseTarget, SplitsPathAndDecodesQueryPairs) {
  // In a query "+" is a blank and %2B a plus sign. Repeated names stay separate pairs in their
  // order, and "empty=" and "flag" both give an empty value.
  auto target = parse_target("/api/v1/catalog?search=+a+b+&genre=RPG&genre=Action%2B&empty=&flag");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->path, "/api/v1/catalog");
  EXPECT_EQ(target->query, (Pairs{{"search", " a b "},
                                  {"genre", "RPG"},
                                  {"genre", "Action+"},
                                  {"empty", ""},
                                  {"flag", ""}}));
  // An empty target, a missing leading slash, a full URL, a broken escape in the query, one cut
  // short in the path, and a fragment.
  for (const char* bad : {"", "api/v1", "http://127.0.0.1/api", "/a?x=%zz", "/a%2", "/a#b"}) {
    EXPECT_FALSE(parse_target(bad)) << bad;
  }
}

TEST(PathSegments, DecodesEachSegmentOnItsOwn) {
  // The %2F ends up inside a segment, which requires splitting on "/" before decoding.
  EXPECT_EQ(path_segments("/a/b%2Fc/%D8%A8"), (std::vector<std::string>{"a", "b/c", "ب"}));
  // A trailing slash adds an empty segment. The router compares segment counts, so
  // "/api/v1/auth/login/" is not the login path.
  EXPECT_EQ(path_segments("/a/"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(path_segments("/a//b"), (std::vector<std::string>{"a", "", "b"}));
  // In a path "+" is a plus sign, not a blank.
  EXPECT_EQ(path_segments("/a+b"), (std::vector<std::string>{"a+b"}));
}

class Routing : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so requests of one test leave no trace in
  // another.
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
};

TEST_F(Routing, UnknownPathsGet404WithTheEnvelope) {
  for (const char* target : {"/", "/api", "/api/v1", "/api/v1/", "/api/v1/nope", "/api/v2/catalog",
                             "/api/v1/catalog/demo-game/extra", "/API/v1/catalog",
                             "/api/v1/auth/login/", "/_sandbox/nope"}) {
    Response response = call(*sandbox, "GET", target);
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_EQ(error_code(response), "NOT_FOUND") << target;
    EXPECT_TRUE(is_persian(error_message(response))) << target;
    EXPECT_EQ(header(response.headers, "Content-Type"), "application/json; charset=utf-8");
  }
}

TEST_F(Routing, WrongMethodsGet405WithAllow) {
  struct Case {
    const char* method;
    const char* target;
    const char* allow;
  };
  // Methods are compared exactly: HEAD does not fall back to GET, and "get" is not GET. The last
  // row expects "DELETE, GET" because the router gathers the methods in a sorted set.
  const Case cases[] = {
      {"GET", "/api/v1/auth/login", "POST"},       {"PUT", "/api/v1/auth/me", "GET"},
      {"DELETE", "/api/v1/catalog/facets", "GET"}, {"POST", "/api/v1/catalog/demo-game", "GET"},
      {"HEAD", "/api/v1/catalog", "GET"},          {"get", "/api/v1/catalog", "GET"},
      {"GET", "/api/v1/auth/profile", "PATCH"},    {"POST", "/_sandbox/requests", "DELETE, GET"},
  };
  for (const auto& c : cases) {
    Response response = call(*sandbox, c.method, c.target);
    EXPECT_EQ(response.status, 405) << c.method << " " << c.target;
    EXPECT_EQ(error_code(response), "METHOD_NOT_ALLOWED") << c.target;
    EXPECT_EQ(header(response.headers, "Allow"), c.allow) << c.target;
  }
}

TEST_F(Routing, MalformedEscapeInThePathIsABadRequest) {
  Response response = call(*sandbox, "GET", "/api/v1/catalog/%zz");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(error_code(response), "VALIDATION_FAILED");
}

TEST(Router, MoreLiteralPatternWins) {
  Router router;
  auto answer = [](int status) {
    // Echoes the "id" parameter, so that the test can see what the router captured.
    return [status](const Request&, const Params& params) {
      Response r;
      r.status = status;
      r.body = params.count("id") ? params.at("id") : "";
      return r;
    };
  };
  // Added before the literal pattern on purpose: a router that took the first match would answer
  // 201 for /items/special.
  add_route(router, "GET", "/items/{id}", answer(201));
  add_route(router, "GET", "/items/special", answer(202));
  EXPECT_EQ(route(router, make_request("GET", "/items/special")).status, 202);
  Response param = route(router, make_request("GET", "/items/a%20b"));
  EXPECT_EQ(param.status, 201);
  EXPECT_EQ(param.body, "a b");
}

TEST(JsonBody, RefusesDeepNesting) {
  // A hundred arrays inside one another, well-formed JSON, so that the depth is what gets refused.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  Request request =
      make_request("POST", "/x", {{"Content-Type", "application/json"}}, "{\"a\":" + deep + "}");
  auto body = read_object_body(request);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().status, 400);
  // The media type is accepted in another letter case and with a charset after it.
  Request fine = make_request("POST", "/x", {{"Content-Type", "Application/JSON; charset=utf-8"}},
                              R"({"a":[[1]],"b":{"a":1}})");
  EXPECT_TRUE(read_object_body(fine));
}

TEST(JsonBody, TrimsUnicodeWhiteSpaceAndCountsCodePoints) {
  EXPECT_EQ(trim_unicode("\u3000\u00a0 نام \u2029\t"), "نام");
  EXPECT_EQ(trim_unicode("   "), "");
  // Three Persian letters take six bytes in UTF-8, so a byte count would fail here.
  EXPECT_EQ(code_points("رمز"), 3u);
  EXPECT_EQ(code_points("abc"), 3u);
}

TEST(Reply, InvalidUtf8NeverBreaksAReply) {
  // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. As the field name they reach the reply's
  // details.
  Response response = validation_failed(std::string("bad\xff\xfe"), "پیام");
  EXPECT_FALSE(response.body.empty());
  EXPECT_FALSE(json::parse(response.body, nullptr, false).is_discarded());
}

}  // namespace
}  // namespace mavlet::sandbox
