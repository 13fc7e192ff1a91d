/*
 * Drives HttpClient over real loopback connections: a test scripts replies on its server, sends
 * requests through a client, then checks both the outcome handed to the caller and what the server
 * recorded on the wire. The fixture holds the server and the environment overrides; whether a
 * client insists on https is settled when it is built, so tests change variables first and build
 * afterwards. Replies are scripted ahead of the send that needs them, because send returns only
 * when the exchange is over. Connection counts tell a request refused locally from one that failed
 * on the way. Timing tests set a scripted delay far above the limit and assert a bound between the
 * two, which leaves room for a slow machine.
 */
#include "commands/client/http_client.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "commands/client/endpoint.hpp"
#include "testing/scoped_env.hpp"
#include "testing/script_server.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_certificates.hpp"

namespace mavlet {
namespace {

using test::RecordedRequest;
using test::ScopedEnv;
using test::ScriptedReply;
using test::ScriptServer;
using namespace std::chrono_literals;

// Both spellings are listed because environment names are case sensitive. no_proxy is cleared as
// well: an inherited exception could keep requests away from the proxies that the proxy tests set
// up.
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Reads the steady clock, which a change of the system time does not move, and keeps fractions so
// that bounds such as 0.9 can be compared.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every test talks plain http to a loopback server, so the service address is pointed there (which
// allows http), and no proxy of the machine's environment gets in between.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kProxyVariables) env_.clear(name);
    // A test that needs an https-only client clears or overwrites this variable before building
    // one; a client that already exists keeps the mode it was built with.
    env_.set(kCoreUrlVariable, server_.origin());
  }

  // Builds a fresh client that keeps to the origin of its requests; tests of free redirects or
  // custom settings call build themselves. EXPECT does not leave the function on failure, so
  // value() is reached either way. The ten seconds bound a test whose reply never arrives.
  HttpClient client(int seconds = 10) {
    auto built = HttpClient::build(seconds);
    EXPECT_TRUE(built.ok());
    return std::move(built).value();
  }

  // A starting point rather than a finished GET: the method is the default of HttpRequest, and
  // tests overwrite it, the body and the headers as needed.
  static HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }

  ScopedEnv env_;
  // GoogleTest makes a new fixture object for each test, so the request and connection counts
  // start afresh and tests can assert totals.
  ScriptServer server_;
};

TEST_F(HttpClientTest, BuildRefusesAZeroLimit) {
  const auto built = HttpClient::build(0);
  // ASSERT leaves the test here, so error() is read from a failed outcome only; the same guard
  // stands before indexing and dereferencing further down.
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().kind(), AppError::Kind::Network);
}

TEST_F(HttpClientTest, ExactRequestBytesOfAPlainGet) {
  server_.push(ScriptedReply::text(200, "hi"));
  auto http = client();
  // The path holds an encoded ".." and a plain "." segment. Normalising it would give /api/v1/b/c,
  // so finding it unchanged in the request line proves that the path is left alone.
  HttpRequest request = get(server_.url("/api/v1/a/%2E%2E/b/./c"));
  // Form encoding turns the blanks into "+", and a pair with an empty value still keeps its "=".
  request.query = {{"q", "call of duty"}, {"empty", ""}};
  const auto reply = http.send(request);
  ASSERT_TRUE(reply.ok()) << reply.error().detail();
  ASSERT_EQ(server_.request_count(), 1u);
  const RecordedRequest seen = server_.requests()[0];
  // Comparing the whole head also catches a header nobody expected. The version is written out
  // here, so this text has to change together with MAVLET_VERSION, while the User-Agent check
  // below follows the constant by itself.
  EXPECT_EQ(seen.head,
            "GET /api/v1/a/%2E%2E/b/./c?q=call+of+duty&empty= HTTP/1.1\r\n"
            "Host: " +
                server_.authority() +
                "\r\n"
                "User-Agent: MavletLauncher/1.2.0\r\n"
                "Accept: */*\r\n"
                "\r\n");
  EXPECT_EQ(seen.header("User-Agent"), std::string(kUserAgent));
  EXPECT_FALSE(seen.header("Accept-Encoding"));
  EXPECT_FALSE(seen.header("Cookie"));
  EXPECT_FALSE(seen.header("Expect"));
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->reason, "OK");
  EXPECT_EQ(reply->body, "hi");
}

TEST_F(HttpClientTest, QueryJoinsAnExistingQueryAndKeepsOrder) {
  // The pairs join an existing query with "&", follow a bare "?" directly, and start a query of
  // their own when there is none; the fragment is not sent. "z" comes before "b" so that sorting
  // the pairs would show, and the two bytes D8 A8 are escaped one by one.
  const std::pair<std::string, std::string> cases[] = {
      {"/p?a=1", "/p?a=1&z=9&b=%D8%A8"},
      {"/p?", "/p?z=9&b=%D8%A8"},
      {"/p#frag", "/p?z=9&b=%D8%A8"},
  };
  auto http = client();
  for (const auto& [path, target] : cases) {
    server_.push(ScriptedReply::text(200, ""));
    HttpRequest request = get(server_.url(path));
    request.query = {{"z", "9"}, {"b", "\xd8\xa8"}};
    ASSERT_TRUE(http.send(request).ok());
    EXPECT_EQ(server_.requests().back().target, target);
  }
}

TEST_F(HttpClientTest, KeepsNoCookies) {
  // Both requests use one client, since a cookie store would live in its handle; with two clients
  // the test would pass whatever the handle kept. Path=/ makes the cookie match the second request
  // too.
  ScriptedReply first = ScriptedReply::text(200, "");
  first.headers = {"Set-Cookie: session=abc; Path=/"};
  server_.push(first);
  server_.push(ScriptedReply::text(200, ""));
  auto http = client();
  ASSERT_TRUE(http.send(get(server_.url("/one"))).ok());
  ASSERT_TRUE(http.send(get(server_.url("/two"))).ok());
  ASSERT_EQ(server_.request_count(), 2u);
  EXPECT_FALSE(server_.requests()[1].header("Cookie"));
}

TEST_F(HttpClientTest, ReplyKeepsReasonPhraseAndHeadersAsSent) {
  struct Case {
    std::string status_line;
    int status;
    std::string reason;
  };
  // Covers a phrase that is made up, absent, or reduced to the blank after the code, and one whose
  // inner double blank and trailing blank must survive: unlike header values, the phrase is not
  // trimmed.
  const Case cases[] = {
      {"HTTP/1.1 200 Totally Fine", 200, "Totally Fine"},
      {"HTTP/1.1 200", 200, ""},
      {"HTTP/1.1 204 ", 204, ""},
      {"HTTP/1.1 599 Odd  Spacing ", 599, "Odd  Spacing "},
      {"HTTP/1.1 404 Not Found", 404, "Not Found"},
  };
  auto http = client();
  for (const auto& c : cases) {
    // HTTP allows no body with a 204, so that case gets an empty one.
    ScriptedReply reply = ScriptedReply::text(c.status, c.status == 204 ? "" : "body");
    reply.status_line = c.status_line;
    // One name twice in different case: both entries must stay, in order and as spelled, while the
    // blanks around "2" go.
    reply.headers = {"X-First: 1", "x-first:  2 ", "Content-Type: text/plain"};
    server_.push(reply);
    const auto got = http.send(get(server_.url("/")));
    ASSERT_TRUE(got.ok()) << c.status_line << ": " << got.error().detail();
    EXPECT_EQ(got->status, c.status);
    EXPECT_EQ(got->reason, c.reason);
    // At least three, because the reply may carry further headers after the scripted ones; the
    // check also guards the indexing below.
    ASSERT_GE(got->headers.size(), 3u);
    EXPECT_EQ(got->headers[0], (HttpHeader{"X-First", "1", false}));
    EXPECT_EQ(got->headers[1], (HttpHeader{"x-first", "2", false}));
    // Two entries match when case is ignored, and the first one wins: "1", not "2".
    EXPECT_EQ(got->header("x-FIRST"), "1");
    EXPECT_EQ(got->header("content-type"), "text/plain");
    EXPECT_FALSE(got->header("X-Missing"));
  }
}

// An obsolete folded header is one value with single blanks where the lines met, and no blank at
// either end however the lines were split.
TEST_F(HttpClientTest, FoldedHeaderValuesHaveNoSurroundingBlanks) {
  struct Case {
    std::vector<std::string> lines;
    std::string value;
  };
  // A line that begins with a blank or tab continues the value before it. In the last case the
  // pieces are empty, blank, "a" and "b" with blanks around it: empty pieces add nothing, the rest
  // meet with one blank, which gives "a b".
  const Case cases[] = {
      {{"Content-Type: text/plain;", " charset=utf-8"}, "text/plain; charset=utf-8"},
      {{"Content-Type:", " image/png"}, "image/png"},
      {{"Content-Type:   ", "\t image/png  "}, "image/png"},
      {{"Content-Type: image/png", "   "}, "image/png"},
      {{"Content-Type: image/png", " ", "\t"}, "image/png"},
      {{"Content-Type:", " ", " a", "  b "}, "a b"},
  };
  auto http = client();
  for (const auto& c : cases) {
    ScriptedReply reply = ScriptedReply::text(200, "body");
    reply.headers = c.lines;
    server_.push(reply);
    const auto got = http.send(get(server_.url("/")));
    ASSERT_TRUE(got.ok()) << got.error().detail();
    EXPECT_EQ(got->header("Content-Type"), c.value) << testing::PrintToString(c.lines);
  }
}

TEST_F(HttpClientTest, MethodsAndBodies) {
  struct Case {
    std::string method;
    std::optional<HttpBody> body;
    std::vector<HttpHeader> headers;
    std::optional<std::string> content_type;
    std::optional<std::string> content_length;
  };
  const std::string json = R"({"a":1})";
  // The JSON text is 7 bytes long, hence the "7". POST and PUT without a body still announce a
  // length of 0, while DELETE and GET announce none. A Content-Type among the caller's headers
  // wins over that of the body, and an empty content_type sends no such header, where curl by
  // itself would label a POST as a form.
  const Case cases[] = {
      {"POST", HttpBody{json, "application/json"}, {}, "application/json", "7"},
      {"POST",
       HttpBody{json, "application/json"},
       {{"Content-Type", "text/plain", false}},
       "text/plain",
       "7"},
      {"POST", std::nullopt, {}, std::nullopt, "0"},
      {"POST", HttpBody{"{}", "application/json"}, {}, "application/json", "2"},
      {"PUT", std::nullopt, {}, std::nullopt, "0"},
      {"DELETE", std::nullopt, {}, std::nullopt, std::nullopt},
      {"PATCH", HttpBody{json, "application/json"}, {}, "application/json", "7"},
      {"POST", HttpBody{"raw", ""}, {}, std::nullopt, "3"},
      {"GET", std::nullopt, {}, std::nullopt, std::nullopt},
  };
  auto http = client();
  for (const auto& c : cases) {
    server_.push(ScriptedReply::text(200, "ok"));
    HttpRequest request = get(server_.url("/m"));
    request.method = c.method;
    request.body = c.body;
    request.headers = c.headers;
    const auto reply = http.send(request);
    ASSERT_TRUE(reply.ok()) << c.method << ": " << reply.error().detail();
    const RecordedRequest seen = server_.requests().back();
    EXPECT_EQ(seen.method, c.method);
    // Both sides are optionals, so an expected nullopt demands that the header is absent, which is
    // not the same as empty.
    EXPECT_EQ(seen.header("Content-Type"), c.content_type) << c.method;
    // The lookup above would hide a second Content-Type behind the first, so the lines are counted
    // as well.
    EXPECT_EQ(seen.count_headers("Content-Type"), c.content_type ? 1u : 0u) << c.method;
    EXPECT_EQ(seen.header("Content-Length"), c.content_length) << c.method;
    EXPECT_EQ(seen.body, c.body ? c.body->bytes : "") << c.method;
    EXPECT_FALSE(seen.header("Expect"));
    EXPECT_EQ(reply->body, "ok");
  }
}

TEST_F(HttpClientTest, LargeBodyGoesOutWithoutWaitingForContinue) {
  server_.push(ScriptedReply::text(200, ""));
  auto http = client();
  HttpRequest request = get(server_.url("/upload"));
  request.method = "POST";
  // Three MiB is large enough for curl to add "Expect: 100-continue" to a POST when left to its
  // defaults; a small body would prove nothing.
  request.body = HttpBody{std::string(3 * 1024 * 1024, 'x'), "application/octet-stream"};
  // With the header, curl holds the body back for up to a second until the service answers
  // "100 Continue"; many services never do. This server answers it at once, so no time tells the
  // two apart: the header does.
  ASSERT_TRUE(http.send(request).ok());
  EXPECT_FALSE(server_.requests()[0].header("Expect"));
  EXPECT_EQ(server_.requests()[0].body.size(), request.body->bytes.size());
}

TEST_F(HttpClientTest, CallerHeadersReplaceDefaultsAndEmptyValuesAreSent) {
  server_.push(ScriptedReply::text(200, ""));
  auto http = client();
  HttpRequest request = get(server_.url("/"));
  // Accept must replace the client's own value, not join it. The empty value needs care because
  // curl reads "Name:" with nothing after it as an order to remove the header. Tabs and bytes
  // above 0x7F are legal within a value, in contrast to the control characters refused in the next
  // test.
  request.headers = {{"Accept", "application/json", false},
                     {"X-Empty", "", false},
                     {"X-Tab-And-Bytes", "a\tb \xd8\xa8", false}};
  ASSERT_TRUE(http.send(request).ok());
  const RecordedRequest seen = server_.requests()[0];
  EXPECT_EQ(seen.count_headers("Accept"), 1u);
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("X-Empty"), "");
  EXPECT_EQ(seen.header("X-Tab-And-Bytes"), "a\tb \xd8\xa8");
}

TEST_F(HttpClientTest, RefusedHeadersSendNothing) {
  // The values cover line breaks, NUL and control characters up to 0x1F as well as 0x7F; the names
  // cover a blank, a colon, the empty name and bytes outside ASCII. The string with NUL is built
  // with its length, since the plain literal would end at the "a".
  const HttpHeader cases[] = {
      {"Authorization", "Bearer secret\r\nX-Injected: 1", true},
      {"Authorization", "Bearer secret\n", true},
      {"Authorization", "Bearer secret\r", true},
      {"X-Value", std::string("a\0b", 3), false},
      {"X-Value", "a\x1f", false},
      {"X-Value", "a\x7f", false},
      {"X-Value", "\x01", false},
      {"Bad Name", "v", false},
      {"X:Y", "v", false},
      {"", "v", false},
      {"X-\xd8\xa8", "v", false},
  };
  auto http = client();
  for (const auto& header : cases) {
    HttpRequest request = get(server_.url("/"));
    request.headers = {header};
    const auto reply = http.send(request);
    ASSERT_FALSE(reply.ok()) << header.name;
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
    EXPECT_EQ(reply.error().display(), "network error");
    // The detail may say what was wrong with a header, but it must not quote the value, marked
    // sensitive or not.
    EXPECT_EQ(reply.error().detail().find("secret"), std::string::npos) << reply.error().detail();
  }
  HttpRequest bad_type = get(server_.url("/"));
  bad_type.method = "POST";
  // The type of a body becomes a header line too, so it has to pass the same check although it
  // does not come through the headers list.
  bad_type.body = HttpBody{"x", "text/plain\r\nX-Injected: 1"};
  EXPECT_FALSE(http.send(bad_type).ok());
  HttpRequest bad_method = get(server_.url("/"));
  // The method is written straight into the request line, so line breaks in it would start lines
  // of their own.
  bad_method.method = "GET /x HTTP/1.1\r\n";
  EXPECT_FALSE(http.send(bad_method).ok());
  // Counts connections, not requests: the refusal has to come before the client even connects.
  EXPECT_EQ(server_.connection_count(), 0u);
}

TEST_F(HttpClientTest, SensitiveValueStaysOutOfFailureTexts) {
  ScriptedReply reply;
  // The connection ends after the request has arrived, so the failure happens with the token
  // already sent, which is when a text about the exchange could quote it.
  reply.close_without_reply = true;
  server_.push(reply);
  auto http = client();
  HttpRequest request = get(server_.url("/"));
  request.headers = {{"Authorization", "Bearer very-secret-token", true}};
  const auto got = http.send(request);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().detail().find("very-secret-token"), std::string::npos);
  // Shows that the header really went out; otherwise the token might be missing from the text
  // merely because the request was refused early.
  EXPECT_EQ(server_.requests()[0].header("Authorization"), "Bearer very-secret-token");
}

TEST_F(HttpClientTest, RefusedUrlsSendNothing) {
  // An address without a scheme is refused, although curl would by default guess one. The ftp
  // address points at the script server's own port, so an attempt to use it would show in the
  // connection count.
  const std::string cases[] = {
      "",
      "not a url",
      " " + server_.url("/"),  // the blank a base address may keep
      server_.url("/a b"),
      "127.0.0.1:" + std::to_string(server_.port()) + "/no-scheme",
      "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/",
      "file:///etc/hostname",
  };
  auto http = client();
  for (const auto& url : cases) {
    const auto reply = http.send(get(url));
    ASSERT_FALSE(reply.ok()) << url;
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
  }
  EXPECT_EQ(server_.connection_count(), 0u);
}

TEST_F(HttpClientTest, HttpsOnlyRefusesPlainHttpBeforeSending) {
  struct Case {
    std::optional<std::string> core_url;
    bool https_only;
  };
  const Case cases[] = {
      {std::nullopt, true},           {"   ", true},
      {"HTTP://127.0.0.1:1", true},   {"https://127.0.0.1:1", true},
      {" http://127.0.0.1:1", false},
  };
  for (const auto& c : cases) {
    env_.set(kCoreUrlVariable, c.core_url);
    server_.push(ScriptedReply::text(200, ""));
    // Built inside the loop, after the variable is set, because the mode is fixed at that moment.
    auto http = client();
    EXPECT_EQ(http.https_only(), c.https_only);
    // The server outlives the cases and its count keeps growing, so each case is measured against
    // the count before it.
    const std::size_t before = server_.connection_count();
    const auto reply = http.send(get(server_.url("/")));
    EXPECT_EQ(reply.ok(), !c.https_only) << c.core_url.value_or("<unset>");
    EXPECT_EQ(server_.connection_count(), before + (c.https_only ? 0 : 1));
  }
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
  // Following the file target would hand a local file to the caller as if the service had sent it;
  // the other two name the script server's port, where following them would be noticed.
  const std::string targets[] = {
      "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/x",
      "file:///etc/hostname",
      "gopher://127.0.0.1:" + std::to_string(server_.port()) + "/",
  };
  auto http = client();
  for (const auto& target : targets) {
    server_.push(ScriptedReply::redirect(302, target));
    const auto reply = http.send(get(server_.url("/start")));
    ASSERT_FALSE(reply.ok()) << target;
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
  }
  // One request per target: the first reply is fetched and nothing comes after it.
  EXPECT_EQ(server_.request_count(), std::size(targets));
}

// /hop/N redirects to /hop/N+1 until N reaches the chain's length.
void serve_redirect_chain(ScriptServer& server, int length) {
  // The length is captured by value, since the handler runs long after this function has returned.
  server.set_handler([length](const RecordedRequest& request) {
    const int hop = std::stoi(request.target.substr(request.target.rfind('/') + 1));
    if (hop >= length) return ScriptedReply::text(200, "landed " + std::to_string(hop));
    // Even hops answer 302 and odd ones 307, so the limit is tried on a mix of both. With a length
    // of 10, /hop/9 leads to /hop/10, which lands.
    return ScriptedReply::redirect(hop % 2 == 0 ? 302 : 307, "/hop/" + std::to_string(hop + 1));
  });
}

TEST_F(HttpClientTest, FollowsTenRedirects) {
  serve_redirect_chain(server_, 10);
  auto http = client();
  const auto reply = http.send(get(server_.url("/hop/0")));
  ASSERT_TRUE(reply.ok()) << reply.error().detail();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "landed 10");
  // Ten redirects, hops 0 to 9, and the landing page make eleven requests.
  EXPECT_EQ(server_.request_count(), 11u);
}

TEST_F(HttpClientTest, EleventhRedirectFails) {
  serve_redirect_chain(server_, 11);
  auto http = client();
  const auto reply = http.send(get(server_.url("/hop/0")));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
  // Also eleven, but the last answer, from /hop/10, is itself the eleventh redirect. It is not
  // followed, so /hop/11 is never asked for.
  EXPECT_EQ(server_.request_count(), 11u);
}

TEST_F(HttpClientTest, PostRedirectedBy303BecomesGetAnd307KeepsTheBody) {
  struct Case {
    int status;
    std::string method;
    std::string body;
  };
  // 303 asks for a GET, and for 302 curl keeps the common practice of turning a POST into one;
  // both drop the body. 307 and 308 demand the same method and body again.
  const Case cases[] = {
      {303, "GET", ""}, {302, "GET", ""}, {307, "POST", "{}"}, {308, "POST", "{}"}};
  auto http = client();
  for (const auto& c : cases) {
    server_.push(ScriptedReply::redirect(c.status, "/landing"));
    server_.push(ScriptedReply::text(200, ""));
    HttpRequest request = get(server_.url("/form"));
    request.method = "POST";
    request.body = HttpBody{"{}", "application/json"};
    ASSERT_TRUE(http.send(request).ok());
    const RecordedRequest landed = server_.requests().back();
    EXPECT_EQ(landed.target, "/landing");
    EXPECT_EQ(landed.method, c.method) << c.status;
    EXPECT_EQ(landed.body, c.body) << c.status;
  }
}

// A pack host's client follows redirects anywhere; the bearer token stays with its origin.
TEST_F(HttpClientTest, BearerTokenStaysWithItsOrigin) {
  ScriptServer other;
  // The first redirect stays on this server, the second leaves for another port of the same host,
  // which already counts as another origin.
  server_.push(ScriptedReply::redirect(302, "/same"));
  server_.push(ScriptedReply::redirect(302, other.url("/elsewhere")));
  other.push(ScriptedReply::text(200, "there"));
  // Built directly, because the fixture's client() would refuse the second redirect.
  auto built = HttpClient::build(10, Redirects::any);
  ASSERT_TRUE(built.ok());
  auto& http = *built;
  HttpRequest request = get(server_.url("/start"));
  request.headers = {{"Authorization", "Bearer token-1", true}};
  const auto reply = http.send(request);
  ASSERT_TRUE(reply.ok()) << reply.error().detail();
  EXPECT_EQ(reply->body, "there");
  const auto here = server_.requests();
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(here[0].header("Authorization"), "Bearer token-1");
  // The token is still sent after a redirect within the origin, so its absence below comes from
  // the change of origin and not from redirecting as such.
  EXPECT_EQ(here[1].header("Authorization"), "Bearer token-1");
  ASSERT_EQ(other.request_count(), 1u);
  EXPECT_FALSE(other.requests()[0].header("Authorization"));
}

// The service's client keeps to the origin of its request: a redirect to another port, host or
// scheme fails before anything goes there (a 307 or 308 would carry the body along), while one
// within the origin, absolute or relative, is followed as before.
TEST_F(HttpClientTest, ServiceRedirectsStayWithinTheOrigin) {
  ScriptServer other;
  const std::string port = std::to_string(server_.port());
  struct Case {
    int status;
    std::string location;
    bool followed;
  };
  // The refused targets differ from the request in one part each: the port, the host name
  // (localhost, though it is the same machine) or the scheme; the one that begins with "//" takes
  // over the scheme and differs by port. The followed ones are the same origin spelled in full,
  // with the scheme in capitals, and as a relative path, which resolves against /form to /landing.
  const Case cases[] = {
      {307, other.url("/steal"), false},
      {308, other.url("/steal"), false},
      {302, other.url("/steal"), false},
      {307, "http://localhost:" + port + "/steal", false},
      {307, "https://127.0.0.1:" + port + "/steal", false},
      {307, "//127.0.0.1:" + std::to_string(other.port()) + "/steal", false},
      {307, server_.url("/landing"), true},
      {308, "HTTP://127.0.0.1:" + port + "/landing", true},
      {307, "landing", true},
  };
  // The other server would answer properly, so a redirect wrongly followed shows up as a success
  // instead of a wait for the time limit.
  other.set_handler([](const RecordedRequest&) { return ScriptedReply::text(200, "there"); });
  auto http = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.location);
    server_.push(ScriptedReply::redirect(c.status, c.location));
    // Queued for followed cases only: a reply left over from a refused case would answer the first
    // request of the next one in place of its redirect.
    if (c.followed) server_.push(ScriptedReply::text(200, "here"));
    HttpRequest request = get(server_.url("/form"));
    request.method = "POST";
    request.body = HttpBody{R"({"password":"secret"})", "application/json"};
    request.headers = {{"Authorization", "Bearer token-1", true}};
    const auto reply = http.send(request);
    if (c.followed) {
      ASSERT_TRUE(reply.ok()) << reply.error().detail();
      EXPECT_EQ(reply->body, "here");
      EXPECT_EQ(server_.requests().back().target, "/landing");
    } else {
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error().display(), "network error");
    }
  }
  EXPECT_EQ(other.request_count(), 0u);
  // Stricter than the request count: not even a connection may be opened to the other origin.
  EXPECT_EQ(other.connection_count(), 0u);
}

// A body read whole has a ceiling: past it the request fails, with none of the body handed on.
TEST_F(HttpClientTest, ABodyReadWholePastItsCapFails) {
  // The exact boundary: 8388608 bytes are accepted, one more fails.
  for (const std::size_t size : {kWholeBodyCap, kWholeBodyCap + 1}) {
    SCOPED_TRACE(size);
    server_.push(ScriptedReply::text(200, std::string(size, 'x')));
    // A generous limit, so that moving eight MiB on a slow machine does not end in a timeout,
    // which would be a failure of another kind.
    auto http = client(60);
    const auto reply = http.send(get(server_.url("/big")));
    if (size <= kWholeBodyCap) {
      ASSERT_TRUE(reply.ok()) << reply.error().detail();
      EXPECT_EQ(reply->body.size(), size);
    } else {
      ASSERT_FALSE(reply.ok());
      // The text names the size, so it has to be kept in step with kWholeBodyCap.
      EXPECT_EQ(reply.error().display(), "upstream error: reply larger than 8 MiB");
    }
  }
}

TEST_F(HttpClientTest, WholeRequestLimitCoversASlowBody) {
  ScriptedReply slow = ScriptedReply::text(200, std::string(40, 'x'));
  // Forty parts of one byte, each within a second of the last: a limit on silence would not trip
  // here, so the failure must come from the limit on the whole request.
  slow.part_size = 1;
  slow.part_delay = 750ms;  // thirty seconds in all, against a limit of one
  server_.push(slow);
  auto http = client(1);
  const auto start = std::chrono::steady_clock::now();
  const auto reply = http.send(get(server_.url("/slow")));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
  EXPECT_LT(seconds_since(start), 15.0);
}

TEST_F(HttpClientTest, WholeRequestLimitCoversALateReply) {
  ScriptedReply late = ScriptedReply::text(200, "late");
  // Here not even the status line arrives in time, while the test above runs out of time in the
  // middle of the body.
  late.delay = 30s;
  server_.push(late);
  auto http = client(1);
  const auto start = std::chrono::steady_clock::now();
  const auto reply = http.send(get(server_.url("/late")));
  ASSERT_FALSE(reply.ok());
  EXPECT_LT(seconds_since(start), 15.0);
}

TEST_F(HttpClientTest, BrokenRepliesAreNetworkErrors) {
  // Four ways to break off: no reply at all, a body that ends at 10 of its 100 bytes, a chunked
  // body that ends within its second part, before the closing chunk, and bytes that are no HTTP
  // reply. Partial bodies must not be returned as if they were whole.
  ScriptedReply silent;
  silent.close_without_reply = true;
  ScriptedReply cut = ScriptedReply::text(200, std::string(100, 'x'));
  cut.cut_after = 10;
  ScriptedReply cut_chunked = ScriptedReply::text(200, std::string(100, 'x'));
  cut_chunked.chunked = true;
  cut_chunked.part_size = 30;
  cut_chunked.cut_after = 50;
  ScriptedReply garbage;
  garbage.raw = "this is not http\r\n\r\n";
  garbage.close = true;
  const ScriptedReply cases[] = {silent, cut, cut_chunked, garbage};
  auto http = client();
  for (const auto& c : cases) {
    server_.push(c);
    const auto reply = http.send(get(server_.url("/")));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
  }
}

TEST_F(HttpClientTest, ChunkedReplyIsReadWhole) {
  ScriptedReply chunked = ScriptedReply::text(200, "abcdefghijklmnop");
  chunked.chunked = true;
  // The 16 bytes travel as 5, 5, 5 and 1; the sizes that frame them must not turn up in the body.
  chunked.part_size = 5;
  server_.push(chunked);
  auto http = client();
  const auto reply = http.send(get(server_.url("/")));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body, "abcdefghijklmnop");
}

TEST_F(HttpClientTest, ReadAtMostReportsTheCap) {
  struct Case {
    std::size_t body_size;
    std::size_t cap;
    bool chunked;
    bool over_cap;
  };
  // A body exactly as long as the cap is not over it, also at 0 and 0, while one byte against a
  // cap of 0 is. The chunked cases matter because such a reply does not announce its length, so
  // the excess shows only while reading.
  const Case cases[] = {
      {100, 40, false, true},   {100, 99, false, true},  {100, 100, false, false},
      {100, 101, false, false}, {0, 0, false, false},    {1, 0, false, true},
      {100, 40, true, true},    {100, 100, true, false},
  };
  auto http = client();
  for (const auto& c : cases) {
    std::string body;
    // A running alphabet instead of one repeated letter, so that a wrong slice of the body is
    // noticed and not just a wrong length.
    for (std::size_t i = 0; i < c.body_size; ++i) body += static_cast<char>('a' + i % 26);
    ScriptedReply reply = ScriptedReply::text(200, body);
    reply.chunked = c.chunked;
    reply.part_size = 7;
    server_.push(reply);
    const auto got = http.send(get(server_.url("/")), {ReadAtMost{c.cap}});
    // Unlike a body read whole, one past this cap is still a success, reported through over_cap.
    ASSERT_TRUE(got.ok()) << c.body_size << "/" << c.cap << ": " << got.error().detail();
    EXPECT_EQ(got->over_cap, c.over_cap) << c.body_size << "/" << c.cap;
    // substr stops at the end of the string: with a cap of 101 it expects all 100 bytes.
    EXPECT_EQ(got->body, body.substr(0, c.cap));
  }
}

// Headers of a reply whose body never comes: reading it would wait out the time limit.
ScriptedReply headers_without_body(int status) {
  ScriptedReply reply;
  // Written raw so that the announced 1000 bytes can be promised without being sent.
  reply.raw = "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: 1000\r\n\r\n";
  return reply;
}

TEST_F(HttpClientTest, DropUnreadStopsAfterTheHeaders) {
  // The redirect has headers of its own, but they are not the final ones: dropping must wait for
  // the 503, which is why two requests are counted below.
  server_.push(ScriptedReply::redirect(302, "/final"));
  server_.push(headers_without_body(503));
  // The limit is twice the 15 seconds asserted below, so a client that waited for the missing body
  // would be caught.
  auto http = client(30);
  const auto start = std::chrono::steady_clock::now();
  const auto reply = http.send(get(server_.url("/")), {DropUnread{}});
  ASSERT_TRUE(reply.ok()) << reply.error().detail();
  EXPECT_LT(seconds_since(start), 15.0);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->reason, "Whatever");
  EXPECT_TRUE(reply->dropped);
  EXPECT_TRUE(reply->body.empty());
  EXPECT_EQ(server_.request_count(), 2u);
}

TEST_F(HttpClientTest, ReadBodyIfDropsRefusedStatusesOnly) {
  const auto not_401 = [](int status) { return status != 401; };
  auto http = client(30);

  server_.push(headers_without_body(401));
  const auto start = std::chrono::steady_clock::now();
  // The status check overrules ReadWhole for the 401; without it the client would wait for 1000
  // bytes until its time limit.
  const auto refused = http.send(get(server_.url("/")), {ReadWhole{}, not_401});
  ASSERT_TRUE(refused.ok()) << refused.error().detail();
  EXPECT_LT(seconds_since(start), 15.0);
  EXPECT_EQ(refused->status, 401);
  EXPECT_TRUE(refused->dropped);

  // The same client goes on with the next request (the resend after a token refresh).
  server_.push(ScriptedReply::text(200, "data"));
  const auto accepted = http.send(get(server_.url("/")), {ReadWhole{}, not_401});
  ASSERT_TRUE(accepted.ok()) << accepted.error().detail();
  EXPECT_FALSE(accepted->dropped);
  EXPECT_EQ(accepted->body, "data");
}

TEST_F(HttpClientTest, StreamHandsOverEveryChunk) {
  ScriptedReply reply = ScriptedReply::text(200, "abcdefghijklmnopqrstuvwxyz");
  reply.part_size = 5;
  // The rest follows only once the first part has been handed over, so it cannot arrive in the
  // same read however late the client gets to it.
  const std::size_t first_taken = server_.add_gate();
  reply.gate_after_first_part = first_taken;
  server_.push(reply);
  auto http = client();
  std::string received;
  int chunks = 0;
  StreamBody stream;
  stream.on_chunk = [&](std::string_view chunk) {
    received += chunk;
    // Opens the gate on the first chunk only. If the sink were not called as data arrives, the
    // gate would stay shut and the request would run into a limit instead of finishing.
    if (++chunks == 1) server_.open_gate(first_taken);
    return ChunkVerdict::Continue;
  };
  // The lambdas hold references, so the locals above see the changes even where the StreamBody is
  // copied on its way into send.
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_EQ(received, "abcdefghijklmnopqrstuvwxyz");
  // The 26 bytes are scripted as six parts, but later parts may arrive in one read; the gate
  // guarantees just the split after the first.
  EXPECT_GE(chunks, 2);
  EXPECT_TRUE(got->body.empty());
  EXPECT_FALSE(got->stopped);
}

TEST_F(HttpClientTest, StreamStopsWhenTheSinkSaysSo) {
  ScriptedReply reply = ScriptedReply::text(200, std::string(1000, 'p'));
  reply.part_size = 100;
  reply.part_delay = 50ms;
  server_.push(reply);
  auto http = client();
  std::string received;
  StreamBody stream;
  stream.on_chunk = [&](std::string_view chunk) {
    received += chunk;
    // The parts of 100 bytes reach the limit with the second one, or later if reads merge;
    // therefore the checks below give a range and not an exact size.
    return received.size() >= 200 ? ChunkVerdict::Stop : ChunkVerdict::Continue;
  };
  const auto got = http.send(get(server_.url("/pack")), {stream});
  // A stop asked for by the sink is no failure: the reply comes back as a success, with its
  // status, and stopped set.
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_TRUE(got->stopped);
  EXPECT_EQ(got->status, 200);
  EXPECT_GE(received.size(), 200u);
  EXPECT_LT(received.size(), 1000u);
}

TEST_F(HttpClientTest, StreamHeadCallbackSeesTheHeadersAndMayStopBeforeTheBody) {
  ScriptedReply reply = ScriptedReply::text(200, std::string(5000, 'b'));
  reply.headers.push_back("X-Size: big");
  server_.push(reply);
  auto http = client();
  std::optional<std::string> seen;
  bool chunk_seen = false;
  StreamBody stream;
  stream.on_head = [&](const HttpReply& head) {
    seen = head.header("x-size");
    return ChunkVerdict::Stop;
  };
  // The sink is set although it must stay unused, so that a chunk delivered after the Stop would
  // be seen.
  stream.on_chunk = [&](std::string_view) {
    chunk_seen = true;
    return ChunkVerdict::Continue;
  };
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_TRUE(got->stopped);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(seen, "big");
  EXPECT_FALSE(chunk_seen);
}

TEST_F(HttpClientTest, AThrowingSinkFailsTheTransferInsteadOfCrossingLibcurl) {
  server_.push(ScriptedReply::text(200, "abc"));
  auto http = client();
  StreamBody stream;
  // An exception must not pass through libcurl's C frames, so it has to be caught before it gets
  // there and reported as a failed transfer. The return type is spelled out because a lambda that
  // only throws would be deduced as void and not fit on_chunk.
  stream.on_chunk = [](std::string_view) -> ChunkVerdict { throw std::runtime_error("disk full"); };
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind(), AppError::Kind::Network);
}

TEST_F(HttpClientTest, StreamStopCheckRunsWhileNothingArrives) {
  ScriptedReply reply = ScriptedReply::text(200, "ab");
  reply.part_size = 1;
  // The second byte is due 20 seconds after the first; the bound of 10 below can be met only if
  // the stop check ran in between.
  reply.part_delay = 20s;
  server_.push(reply);
  auto http = client();
  const auto start = std::chrono::steady_clock::now();
  std::string received;
  StreamBody stream;
  // Longer than the scripted silence, so the stall limit cannot be what ends the transfer.
  stream.stall_seconds = 30;
  stream.on_chunk = [&](std::string_view chunk) {
    received += chunk;
    return ChunkVerdict::Continue;
  };
  // Only silence follows the first byte, so a stop after it is one asked while nothing arrives.
  stream.should_stop = [&] { return !received.empty() && seconds_since(start) > 1.0; };
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_TRUE(got->stopped);
  EXPECT_EQ(received, "a");
  EXPECT_LT(seconds_since(start), 10.0);
}

TEST_F(HttpClientTest, StreamFailsAfterTheStallLimit) {
  ScriptedReply reply = ScriptedReply::text(200, "abcd");
  reply.part_size = 2;
  reply.part_delay = 30s;
  server_.push(reply);
  auto http = client();
  std::string received;
  StreamBody stream;
  // One second against a gap of 30 before the second part, while the client's own limit does not
  // apply to a stream.
  stream.stall_seconds = 1;
  stream.on_chunk = [&](std::string_view chunk) {
    received += chunk;
    return ChunkVerdict::Continue;
  };
  const auto start = std::chrono::steady_clock::now();
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind(), AppError::Kind::Network);
  // What came before the silence has already been handed over; a failed transfer does not take it
  // back, so a caller keeps its partial data.
  EXPECT_EQ(received, "ab");
  // Slightly under the second, to allow for the coarse way in which time is measured, yet enough
  // to rule out an immediate failure.
  EXPECT_GE(seconds_since(start), 0.9);
  EXPECT_LT(seconds_since(start), 15.0);
}

TEST_F(HttpClientTest, StreamIsNotBoundByTheWholeRequestLimit) {
  ScriptedReply reply = ScriptedReply::text(200, "abcdef");
  reply.part_size = 1;
  // Six parts with five gaps of 400 ms. Each gap stays well below the stall limit of two seconds
  // set further down, so neither limit may end the transfer.
  reply.part_delay = 400ms;  // two seconds in all, twice the client's limit
  server_.push(reply);
  auto http = client(1);
  std::string received;
  StreamBody stream;
  stream.stall_seconds = 2;
  stream.on_chunk = [&](std::string_view chunk) {
    received += chunk;
    return ChunkVerdict::Continue;
  };
  const auto got = http.send(get(server_.url("/pack")), {stream});
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_EQ(received, "abcdef");
}

TEST_F(HttpClientTest, StreamDropsARefusedStatusWithoutCallingTheSink) {
  server_.push(headers_without_body(404));
  auto http = client(5);
  bool called = false;
  StreamBody stream;
  stream.on_chunk = [&](std::string_view) {
    called = true;
    return ChunkVerdict::Continue;
  };
  const auto got =
      http.send(get(server_.url("/pack")), {stream, [](int s) { return s / 100 == 2; }});
  ASSERT_TRUE(got.ok()) << got.error().detail();
  EXPECT_EQ(got->status, 404);
  EXPECT_TRUE(got->dropped);
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, RangeStartAndWhateverStatusComesBack) {
  // Partial content, the whole file from a host that ignores the range, and a range that cannot be
  // met: the client returns each as a success and leaves the decision to the caller, who has to
  // look at the status before appending anything.
  const int statuses[] = {206, 200, 416};
  auto http = client();
  for (const int status : statuses) {
    server_.push(ScriptedReply::text(status, status == 416 ? "" : "tail"));
    HttpRequest request = get(server_.url("/pack.mpk"));
    // Larger than 32 bits can hold (4294967295), so an offset cut down to that size would show in
    // the header.
    request.range_from = 123456789012ULL;
    const auto got = http.send(request);
    ASSERT_TRUE(got.ok()) << status << ": " << got.error().detail();
    EXPECT_EQ(got->status, status);
    EXPECT_EQ(server_.requests().back().header("Range"), "bytes=123456789012-");
    EXPECT_EQ(server_.requests().back().count_headers("If-Range"), 0u);
  }
}

TEST_F(HttpClientTest, NothingOfAPreviousRequestLeaksIntoTheNext) {
  server_.push(ScriptedReply::text(200, ""));
  server_.push(ScriptedReply::text(200, ""));
  auto http = client();
  // Sets everything a request can leave behind on a reused handle: the method, a body with its
  // type, a header and a range. The plain GET that follows must show none of it.
  HttpRequest post = get(server_.url("/first"));
  post.method = "POST";
  post.body = HttpBody{"{}", "application/json"};
  post.headers = {{"Authorization", "Bearer old", true}};
  post.range_from = 5;
  ASSERT_TRUE(http.send(post).ok());
  ASSERT_TRUE(http.send(get(server_.url("/second"))).ok());
  const RecordedRequest second = server_.requests()[1];
  EXPECT_EQ(second.method, "GET");
  EXPECT_TRUE(second.body.empty());
  EXPECT_FALSE(second.header("Authorization"));
  EXPECT_FALSE(second.header("Content-Type"));
  EXPECT_FALSE(second.header("Range"));
  // Both went over one kept-alive connection.
  EXPECT_EQ(second.connection, 1u);
}

// The client trusts the roots compiled into the program and nothing this machine trusts: a server
// whose authority OpenSSL's own store is told to trust (SSL_CERT_FILE) is refused during the
// handshake, while libcurl given that authority gets through to the same server.
TEST_F(HttpClientTest, TrustsOnlyTheCompiledInRoots) {
  const test::TestCertificates certificates = test::make_test_certificates();
  ScriptServer tls_server(test::ServerTls{certificates.server_pem, certificates.server_key_pem});
  tls_server.set_handler([](const RecordedRequest&) { return ScriptedReply::text(200, "in"); });
  // The process id keeps test programs that run at the same time from sharing one file.
  const std::filesystem::path authority = std::filesystem::temp_directory_path() /
                                          ("mavlet-test-authority-" + std::to_string(::getpid()));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(authority) << certificates.authority_pem;
  env_.set("SSL_CERT_FILE", authority.string()).set("CURL_CA_BUNDLE", authority.string());
  // Without the loopback address of the fixture the client is back to https only, as in normal
  // use.
  env_.clear(kCoreUrlVariable);

  auto http = client();
  ASSERT_TRUE(http.https_only());
  const auto reply = http.send(get(tls_server.url("/")));
  EXPECT_FALSE(reply.ok());
  if (!reply.ok()) {
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network) << reply.error().detail();
  }
  // One connection and no request: the client got as far as the handshake and gave up before
  // sending anything.
  EXPECT_EQ(tls_server.connection_count(), 1u);
  EXPECT_EQ(tls_server.request_count(), 0u);

  // The counter-check with plain libcurl: with the authority given, the same server answers, so
  // the refusal above was about trust and not about a broken certificate or server.
  CURL* control = curl_easy_init();
  ASSERT_NE(control, nullptr);
  const std::string url = tls_server.url("/");
  curl_easy_setopt(control, CURLOPT_URL, url.c_str());
  curl_easy_setopt(control, CURLOPT_CAINFO, authority.c_str());
  // Swallows the body, which curl would otherwise print to standard output. The plus turns the
  // lambda into a plain function pointer; curl_easy_setopt takes variable arguments and would not
  // convert it.
  curl_easy_setopt(
      control, CURLOPT_WRITEFUNCTION,
      +[](char*, size_t size, size_t count, void*) { return size * count; });
  EXPECT_EQ(curl_easy_perform(control), CURLE_OK);
  curl_easy_cleanup(control);
  EXPECT_EQ(tls_server.request_count(), 1u);
  std::filesystem::remove(authority);
}

// The self-update's clients trust the system's store, which OpenSSL's SSL_CERT_FILE replaces, and
// carry the User-Agent they are given; they refuse plain http whatever MAVLET_CORE_URL says.
TEST_F(HttpClientTest, SystemTrustHonoursSslCertFile) {
  const test::TestCertificates certificates = test::make_test_certificates();
  ScriptServer tls_server(test::ServerTls{certificates.server_pem, certificates.server_key_pem});
  tls_server.set_handler([](const RecordedRequest&) { return ScriptedReply::text(200, "in"); });
  test::TempDir dir;
  const auto authority = dir.write("authority.pem", certificates.authority_pem);
  // https_only keeps its default of true, and a client built from settings goes by that field,
  // which is why the fixture's http address has no effect on it.
  ClientSettings settings;
  settings.trust = Trust::System;
  settings.user_agent = "Updater/9";
  settings.connect_seconds = 5;

  // Values set on the machine itself must not decide the first half of the test.
  env_.clear("SSL_CERT_FILE").clear("SSL_CERT_DIR");
  auto unknown = HttpClient::build(settings);
  ASSERT_TRUE(unknown.ok());
  EXPECT_FALSE(unknown->send(get(tls_server.url("/"))).ok()) << "the test authority is no root";
  EXPECT_EQ(tls_server.request_count(), 0u);

  env_.set("SSL_CERT_FILE", authority.string());
  // A second client, built after the variable is set; the settings are the same, so the
  // environment alone makes the difference between refusal and success.
  auto known = HttpClient::build(settings);
  ASSERT_TRUE(known.ok());
  const auto reply = known->send(get(tls_server.url("/")));
  ASSERT_TRUE(reply.ok()) << reply.error().detail();
  EXPECT_EQ(reply->body, "in");
  ASSERT_EQ(tls_server.request_count(), 1u);
  EXPECT_EQ(tls_server.requests()[0].header("User-Agent"), "Updater/9");

  EXPECT_TRUE(known->https_only());
  // The fixture still names a plain http address in MAVLET_CORE_URL, and even that very server is
  // refused.
  EXPECT_FALSE(known->send(get(server_.url("/"))).ok());
  EXPECT_EQ(server_.request_count(), 0u);
}

// Operations run side by side, each with its own client; the server answers none of them before
// all three have arrived, so the three exchanges truly overlap.
TEST_F(HttpClientTest, ClientsOfConcurrentOperationsDoNotMeet) {
  server_.hold_until_requests(3);
  server_.set_handler([](const RecordedRequest& request) {
    return ScriptedReply::text(200, "for " + request.header("Authorization").value_or(""));
  });
  // Each thread writes its own element and the strings are read after the joins, so no lock is
  // needed.
  std::string bodies[3];
  std::vector<std::thread> operations;
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value, since the loop moves on while the thread runs; the rest is
    // shared by reference and outlives the joins.
    operations.emplace_back([&, i] {
      auto built = HttpClient::build(10);
      // A failed build just ends the thread; its string stays empty and the comparison after the
      // joins reports it.
      if (!built.ok()) return;
      HttpRequest request = get(server_.url("/me"));
      request.headers = {{"Authorization", "Bearer t" + std::to_string(i), true}};
      const auto reply = built->send(request);
      if (reply.ok()) bodies[i] = reply->body;
    });
  }
  for (auto& operation : operations) operation.join();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bodies[i], "for Bearer t" + std::to_string(i));
  // Three connections for three requests: the clients did not share one.
  EXPECT_EQ(server_.connection_count(), 3u);
}

// Proxies: the script server stands in for the proxy. A plain-http request reaches it in absolute
// form; an https request asks it for a tunnel with CONNECT, which it refuses.
TEST_F(HttpClientTest, PlainHttpProxyVariablesInBothCases) {
  // curl by itself ignores HTTP_PROXY in capitals, so that case passes only if the client looks
  // the variable up on its own.
  const char* const variables[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* variable : variables) {
    ScriptServer proxy;
    proxy.push(ScriptedReply::text(200, "via proxy"));
    // Declared inside the loop so that each variable is tried alone, with the others cleared by
    // the fixture.
    ScopedEnv scoped;
    scoped.set(variable, proxy.origin());
    auto http = client();
    // Names under .invalid are reserved and do not resolve, so an answer can only have come
    // through the proxy, which receives the full address as its target.
    const auto reply = http.send(get("http://service.invalid/api/v1/x?y=1"));
    ASSERT_TRUE(reply.ok()) << variable << ": " << reply.error().detail();
    EXPECT_EQ(reply->body, "via proxy");
    ASSERT_EQ(proxy.request_count(), 1u) << variable;
    EXPECT_EQ(proxy.requests()[0].target, "http://service.invalid/api/v1/x?y=1");
  }
}

TEST_F(HttpClientTest, LowerCaseHttpProxyWinsOverUpperCase) {
  ScriptServer lower;
  ScriptServer upper;
  lower.push(ScriptedReply::text(200, "lower"));
  ScopedEnv scoped;
  // Both variables are set at once and just the lower-case proxy has a reply; the connection count
  // of the other shows that it was not even tried.
  scoped.set("http_proxy", lower.origin()).set("HTTP_PROXY", upper.origin());
  auto http = client();
  const auto reply = http.send(get("http://service.invalid/"));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body, "lower");
  EXPECT_EQ(upper.connection_count(), 0u);
}

TEST_F(HttpClientTest, HttpsProxyVariablesInBothCases) {
  const char* const variables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  env_.clear(kCoreUrlVariable);
  for (const char* variable : variables) {
    ScriptServer proxy;
    // The 403 answers the CONNECT and not the request inside the tunnel, so it must surface as a
    // network failure and not as a reply with status 403.
    proxy.push(ScriptedReply::text(403, ""));
    ScopedEnv scoped;
    scoped.set(variable, proxy.origin());
    auto http = client();
    ASSERT_TRUE(http.https_only());
    const auto reply = http.send(get("https://service.invalid/api/v1/x"));
    ASSERT_FALSE(reply.ok()) << variable;
    EXPECT_EQ(reply.error().kind(), AppError::Kind::Network);
    ASSERT_EQ(proxy.request_count(), 1u) << variable;
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    // A tunnel is asked for by host and port, and the port is spelled out although the address
    // leaves it to the https default; path and query stay hidden from the proxy.
    EXPECT_EQ(proxy.requests()[0].target, "service.invalid:443");
  }
}

TEST_F(HttpClientTest, NoProxyInBothCases) {
  const char* const variables[] = {"no_proxy", "NO_PROXY"};
  const char* const proxies[] = {"http_proxy", "HTTP_PROXY"};
  for (const char* variable : variables) {
    for (const char* proxy_variable : proxies) {
      ScriptServer proxy;
      ScopedEnv scoped;
      // The exception list names the address of the script server, so the request must go there
      // directly. The two loops cover all four pairings, including those where the two variables
      // differ in case.
      scoped.set(proxy_variable, proxy.origin()).set(variable, "localhost,127.0.0.1");
      server_.push(ScriptedReply::text(200, "direct"));
      auto http = client();
      const auto reply = http.send(get(server_.url("/")));
      ASSERT_TRUE(reply.ok()) << variable << "+" << proxy_variable;
      EXPECT_EQ(reply->body, "direct");
      EXPECT_EQ(proxy.connection_count(), 0u) << variable << "+" << proxy_variable;
    }
  }
}

}  // namespace
}  // namespace mavlet
