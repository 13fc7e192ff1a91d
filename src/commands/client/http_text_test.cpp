/*
 * Pins the exact output of the status, path-segment and query texts with tables of input and
 * expected string. Each test walks its table and compares by equality, so a change in a phrase, in
 * hex case or in the set of kept characters shows up as a failed row. The functions are pure, so
 * the rows need no setup and their order does not matter.
 */
#include "commands/client/http_text.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

// The expected texts are written out in full rather than built from the table under test, so an
// altered phrase fails here. Nothing compares the two lists with each other: a code added to
// kReasonPhrases needs its own row.
TEST(HttpTextTest, StatusTextOfEveryKnownCode) {
  const std::pair<int, std::string> cases[] = {
      {100, "100 Continue"},
      {101, "101 Switching Protocols"},
      {102, "102 Processing"},
      {103, "103 Early Hints"},
      {200, "200 OK"},
      {201, "201 Created"},
      {202, "202 Accepted"},
      {203, "203 Non Authoritative Information"},
      {204, "204 No Content"},
      {205, "205 Reset Content"},
      {206, "206 Partial Content"},
      {207, "207 Multi-Status"},
      {208, "208 Already Reported"},
      {226, "226 IM Used"},
      {300, "300 Multiple Choices"},
      {301, "301 Moved Permanently"},
      {302, "302 Found"},
      {303, "303 See Other"},
      {304, "304 Not Modified"},
      {305, "305 Use Proxy"},
      {307, "307 Temporary Redirect"},
      {308, "308 Permanent Redirect"},
      {400, "400 Bad Request"},
      {401, "401 Unauthorized"},
      {402, "402 Payment Required"},
      {403, "403 Forbidden"},
      {404, "404 Not Found"},
      {405, "405 Method Not Allowed"},
      {406, "406 Not Acceptable"},
      {407, "407 Proxy Authentication Required"},
      {408, "408 Request Timeout"},
      {409, "409 Conflict"},
      {410, "410 Gone"},
      {411, "411 Length Required"},
      {412, "412 Precondition Failed"},
      {413, "413 Payload Too Large"},
      {414, "414 URI Too Long"},
      {415, "415 Unsupported Media Type"},
      {416, "416 Range Not Satisfiable"},
      {417, "417 Expectation Failed"},
      {418, "418 I'm a teapot"},
      {421, "421 Misdirected Request"},
      {422, "422 Unprocessable Entity"},
      {423, "423 Locked"},
      {424, "424 Failed Dependency"},
      {425, "425 Too Early"},
      {426, "426 Upgrade Required"},
      {428, "428 Precondition Required"},
      {429, "429 Too Many Requests"},
      {431, "431 Request Header Fields Too Large"},
      {451, "451 Unavailable For Legal Reasons"},
      {500, "500 Internal Server Error"},
      {501, "501 Not Implemented"},
      {502, "502 Bad Gateway"},
      {503, "503 Service Unavailable"},
      {504, "504 Gateway Timeout"},
      {505, "505 HTTP Version Not Supported"},
      {506, "506 Variant Also Negotiates"},
      {507, "507 Insufficient Storage"},
      {508, "508 Loop Detected"},
      {510, "510 Not Extended"},
      {511, "511 Network Authentication Required"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(status_text(code), text);
}

// These codes sit in gaps of the table (306 between 305 and 307) or outside the usual range (0,
// 999). No range check exists, so they all take the same placeholder and keep their number in
// front.
TEST(HttpTextTest, StatusTextOfCodesWithoutPhrase) {
  const std::pair<int, std::string> cases[] = {
      {599, "599 <unknown status code>"}, {299, "299 <unknown status code>"},
      {306, "306 <unknown status code>"}, {419, "419 <unknown status code>"},
      {509, "509 <unknown status code>"}, {0, "0 <unknown status code>"},
      {999, "999 <unknown status code>"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(status_text(code), text);
}

// Covers both sides of the dot rule: "." and ".." are escaped whole, while "..." and ".a" are
// ordinary names and pass unchanged. Non-ASCII text is escaped byte by byte, so a two-byte UTF-8
// letter becomes two "%XX" groups.
TEST(HttpTextTest, PathSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"game-42_v1.0~beta", "game-42_v1.0~beta"},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"?#[]@!$&'()*+,;=%:", "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25%3A"},
      {"\xd8\xa8\xd8\xa7\xd8\xb2\xdb\x8c", "%D8%A8%D8%A7%D8%B2%DB%8C"},  // "بازی"
      {std::string("\xff\x00z", 3), "%FF%00z"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {".a", ".a"},
      {" ", "%20"},
  };
  for (const auto& [id, encoded] : cases) EXPECT_EQ(encode_path_segment(id), encoded) << id;
  // The explicit length 3 keeps the embedded zero byte; building the string from the bare literal
  // would stop after "a". The encoder goes by the view's length, so the zero comes out as "%00".
  EXPECT_EQ(encode_path_segment(std::string("a\0b", 3)), "a%00b");
}

// Rows worth keeping when the encoder changes: pairs are not sorted ("b" stays before "a"),
// separators inside a key or value are escaped so they cannot split a pair, and dots stay plain
// because the path-step rule does not apply in a query.
TEST(HttpTextTest, Query) {
  struct Case {
    std::vector<QueryPair> pairs;
    std::string encoded;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"page", "2"}}, "page=2"},
      {{{"b", "1"}, {"a", "2"}}, "b=1&a=2"},  // the caller's order
      {{{"q", "call of duty"}}, "q=call+of+duty"},
      {{{"variant", ""}}, "variant="},
      {{{"", ""}, {"x", ""}}, "=&x="},
      {{{"k", "*-._~!'()"}}, "k=*-._%7E%21%27%28%29"},
      {{{"a&b=c", "d+e/f?"}}, "a%26b%3Dc=d%2Be%2Ff%3F"},
      {{{"q", "\xd8\xb4\xd8\xa8"}}, "q=%D8%B4%D8%A8"},  // "شب"
      {{{"q", "."}, {"r", ".."}}, "q=.&r=.."},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_query(c.pairs), c.encoded);
}

}  // namespace
}  // namespace mavlet
