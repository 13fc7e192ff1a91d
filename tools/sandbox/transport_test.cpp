/*
 * Checks the request reader and response writer on plain byte strings, then runs a real server
 * over loopback sockets. The first half calls `parse_request` and `serialize_response` directly
 * and compares fields, so a failure there has nothing to do with threads or timing. The second
 * half uses a fixture whose server echoes each request in its reply body; a test starts it,
 * connects a raw socket, sends literal HTTP text and reads whole responses back. `start` must come
 * before `connect_client`, which asks the server for its port.
 */
#include "transport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "reply.hpp"

namespace mavlet::sandbox {
namespace {

using Kind = Parsed::Kind;

// `refusal` is compared only for rows of kind Refused, so the other rows leave it at 0.
struct ParseCase {
  const char* name;
  std::string bytes;
  Kind kind;
  int refusal = 0;
};

TEST(ParseRequest, Table) {
  // Carries its own line end, so a row that adds one more "\r\n" after it finishes the head, and a
  // row that does not is still inside the head.
  const std::string host = "Host: 127.0.0.1\r\n";
  // Some rows are refused before the request is whole. "body too large" has no body at all: the
  // announced 99999999999 already exceeds the default 32 MiB. "huge head" never ends its head, but
  // 70000 bytes are past the default 65536, so waiting for more would be wrong. In "chunk without
  // its line end" the size 2 takes "ab", and the "c" stands where the line end must be.
  const ParseCase cases[] = {
      {"plain GET", "GET /a?b=1 HTTP/1.1\r\n" + host + "\r\n", Kind::Complete},
      {"head not finished", "GET /a HTTP/1.1\r\n" + host, Kind::NeedMore},
      {"body not finished", "POST /a HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nabc",
       Kind::NeedMore},
      {"chunked not finished",
       "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n4\r\nWi", Kind::NeedMore},
      {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", Kind::Complete},
      {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", Kind::Refused, 400},
      {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", Kind::Refused, 400},
      {"length and chunked",
       "POST /a HTTP/1.1\r\n" + host +
           "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       Kind::Refused, 400},
      {"other coding", "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\n",
       Kind::Refused, 501},
      {"coding chain", "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n",
       Kind::Refused, 501},
      {"two different lengths",
       "POST /a HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       Kind::Refused, 400},
      {"length not a number", "POST /a HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n",
       Kind::Refused, 400},
      {"body too large", "POST /a HTTP/1.1\r\n" + host + "Content-Length: 99999999999\r\n\r\n",
       Kind::Refused, 413},
      {"bad chunk size",
       "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n\r\n",
       Kind::Refused, 400},
      {"chunk without its line end",
       "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
       Kind::Refused, 400},
      {"folded header", "GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n  2\r\n\r\n", Kind::Refused, 400},
      {"blank before colon", "GET / HTTP/1.1\r\n" + host + "X-A : 1\r\n\r\n", Kind::Refused, 400},
      {"bare line feed", "GET / HTTP/1.1\r\n" + host + "X-A: 1\nX-B: 2\r\n\r\n", Kind::Refused,
       400},
      {"HTTP/2", "GET / HTTP/2.0\r\n" + host + "\r\n", Kind::Refused, 505},
      {"not HTTP", "GET / FTP\r\n" + host + "\r\n", Kind::Refused, 400},
      {"absolute form", "GET http://127.0.0.1/ HTTP/1.1\r\n" + host + "\r\n", Kind::Refused, 400},
      {"long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
       Kind::Refused, 414},
      {"huge head", "GET / HTTP/1.1\r\n" + host + "X-A: " + std::string(70000, 'a'), Kind::Refused,
       431},
      {"strange expectation", "GET / HTTP/1.1\r\n" + host + "Expect: tea\r\n\r\n", Kind::Refused,
       400},
  };
  for (const auto& c : cases) {
    Parsed parsed = parse_request(c.bytes, {});
    // The row's name goes into the failure message, and EXPECT rather than ASSERT lets the
    // remaining rows run after a failure.
    EXPECT_EQ(parsed.kind, c.kind) << c.name;
    if (c.kind == Kind::Refused) {
      EXPECT_EQ(parsed.refusal, c.refusal) << c.name;
    }
  }
}

TEST(ParseRequest, ReadsTheParts) {
  // Packs the tolerated oddities into one request: an empty line before the request line, a header
  // name in lower case, blanks around a value, and a length given twice with the same number.
  std::string first =
      "\r\nPOST /api/v1/x?q=%D8%A8+c HTTP/1.1\r\nHost: h\r\ncontent-type:  application/json \r\n"
      "Content-Length: 2, 2\r\n\r\n{}";
  // A second request follows in the same buffer, so `consumed` must stop exactly at the end of the
  // first; one byte more or less would spoil the next request on a pipelined connection.
  Parsed parsed = parse_request(first + "GET /next HTTP/1.1\r\nHost: h\r\n\r\n", {});
  ASSERT_EQ(parsed.kind, Kind::Complete);
  EXPECT_EQ(parsed.consumed, first.size());
  EXPECT_EQ(parsed.request.method, "POST");
  EXPECT_EQ(parsed.request.path, "/api/v1/x");
  // Percent-decoding joins the two bytes D8 A8 into one UTF-8 letter, and "+" becomes a space.
  EXPECT_EQ(parsed.request.query, (Pairs{{"q", "ب c"}}));
  EXPECT_EQ(header(parsed.request.headers, "Content-Type"), "application/json");
  EXPECT_EQ(parsed.request.body, "{}");
  EXPECT_TRUE(parsed.keep_alive);
}

// The coding name is matched without regard to case, the ";ext=1" after a chunk size is skipped,
// and the trailer line counts towards `consumed` though it does not reach the body.
TEST(ParseRequest, DechunksWithExtensionsAndTrailers) {
  std::string bytes =
      "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: Chunked\r\n\r\n"
      "4;ext=1\r\nWiki\r\n5\r\npedia\r\n0\r\nX-Trailer: t\r\n\r\n";
  Parsed parsed = parse_request(bytes, {});
  ASSERT_EQ(parsed.kind, Kind::Complete);
  EXPECT_EQ(parsed.request.body, "Wikipedia");
  EXPECT_EQ(parsed.consumed, bytes.size());

  // The chunks hold 4 and 5 bytes, each within the limit of 8. Only their sum of 9 exceeds it, so
  // the limit has to apply to the body as put together, not to single chunks.
  TransportLimits small;
  small.max_body_bytes = 8;
  EXPECT_EQ(parse_request(bytes, small).refusal, 413);
}

// The version sets the default, keep for 1.1 and close for 1.0, and the Connection header
// overrides it in either direction.
TEST(ParseRequest, KeepAliveRules) {
  EXPECT_FALSE(
      parse_request("GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", {}).keep_alive);
  EXPECT_FALSE(parse_request("GET / HTTP/1.0\r\n\r\n", {}).keep_alive);
  EXPECT_TRUE(parse_request("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", {}).keep_alive);
  EXPECT_TRUE(parse_request("GET / HTTP/1.1\r\nHost: h\r\n\r\n", {}).keep_alive);
}

TEST(ParseRequest, AsksForTheBodyWhenTheClientExpectsContinue) {
  Parsed parsed = parse_request(
      "POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", {});
  // NeedMore alone would leave both sides waiting, the client for permission and the server for
  // the body; the flag tells the caller to send the interim reply.
  EXPECT_EQ(parsed.kind, Kind::NeedMore);
  EXPECT_TRUE(parsed.expects_continue);
}

// The handler's own Content-Length and Connection are dropped and the true ones written after the
// remaining headers: 3 from the body "abc", and "close" from the `false` argument. A wrong length
// would make a client misread where the next response begins.
TEST(SerializeResponse, FramingIsTheTransports) {
  Response response;
  response.status = 404;
  response.headers = {{"Content-Length", "999"}, {"X-A", "1"}, {"Connection", "upgrade"}};
  response.body = "abc";
  EXPECT_EQ(
      serialize_response(response, false),
      "HTTP/1.1 404 Not Found\r\nX-A: 1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
}

// --- Over real loopback connections ----------------------------------------------------------

class Live : public ::testing::Test {
 protected:
  // GoogleTest builds a fresh fixture for each test, so each has its own server, destroyed with
  // the fixture.
  std::unique_ptr<LoopbackServer> server;

  void start(TransportLimits limits = {}) {
    Endpoint endpoint{[](const Request& request) {
                        Response response;
                        // The echo names the method, target, body size and body, such as "POST /a
                        // 3 abc", so a test can tell which request was answered and what body the
                        // handler received.
                        response.body = request.method + " " + request.target + " " +
                                        std::to_string(request.body.size()) + " " + request.body;
                        return response;
                      },
                      transport_refusal};
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    auto started = LoopbackServer::start(0, std::move(endpoint), limits);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }

  // The caller owns the descriptor and closes it. A successful connect only means that the system
  // has queued the connection; the server may not have taken it up yet.
  int connect_client() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  static void send_text(int fd, const std::string& text) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end the
    // whole test program.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
  }

  // Bytes until the peer has sent `count` whole responses (head and Content-Length body), or
  // closed, or fifteen seconds passed (a limit for a peer that never answers; a busy machine's
  // answers take a good part of a second).
  static std::string receive(int fd, int count, std::string* left = nullptr) {
    // Bytes that an earlier call read past its last response come back in through `left`, and the
    // surplus of this call goes out the same way.
    std::string data = left ? *left : "";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Scans from the start of `data` each time and leaves in `end` the end of the last whole
    // response found, also when fewer than `count` are there.
    auto complete = [&](size_t& end) {
      end = 0;
      for (int i = 0; i < count; ++i) {
        size_t head = data.find("\r\n\r\n", end);
        if (head == std::string::npos) return false;
        size_t length = 0;
        size_t at = data.find("Content-Length: ", end);
        // The number starts 16 characters on, after "Content-Length: ", and counts only if it lies
        // within this head, since a later match belongs to a body or to the next response. A head
        // without it has length 0, which is how "100 Continue" passes as a whole response.
        if (at != std::string::npos && at < head) length = std::stoul(data.substr(at + 16));
        if (data.size() < head + 4 + length) return false;
        end = head + 4 + length;
      }
      return true;
    };
    size_t end = 0;
    while (!complete(end) && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      // The short wait of 100 ms brings the loop back to its deadline check even when the peer
      // stays silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      data.append(buffer, static_cast<size_t>(got));
    }
    if (left) *left = data.substr(end);
    // With no whole response, whatever arrived is returned, so that a failing check shows the
    // partial bytes.
    return data.substr(0, end ? end : data.size());
  }

  // True only for an orderly end of the stream. An unread byte makes it false, so a test must
  // first take the reply with `receive`.
  static bool closed_by_peer(int fd, int wait_ms = 2000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
  }
};

TEST_F(Live, KeepsTheConnectionForMoreRequests) {
  start();
  int fd = connect_client();
  send_text(fd, "GET /one HTTP/1.1\r\nHost: h\r\n\r\n");
  std::string first = receive(fd, 1);
  EXPECT_NE(first.find("Connection: keep-alive"), std::string::npos);
  EXPECT_NE(first.find("GET /one 0"), std::string::npos);
  send_text(fd, "GET /two HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_NE(receive(fd, 1).find("GET /two 0"), std::string::npos);
  ::close(fd);
}

TEST_F(Live, AnswersPipelinedRequestsInOrder) {
  start();
  int fd = connect_client();
  send_text(
      fd,
      "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc"
      "POST /b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nxy\r\n0\r\n\r\n");
  // Both requests went out in one send, so the server may find the second already in its buffer
  // when it has answered the first. The second is chunked, and its echoed size of 2 shows that the
  // handler sees the decoded body.
  std::string both = receive(fd, 2);
  size_t a = both.find("POST /a 3 abc");
  size_t b = both.find("POST /b 2 xy");
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  ::close(fd);
}

TEST_F(Live, SendsContinueBeforeTheBody) {
  start();
  int fd = connect_client();
  send_text(fd,
            "POST /up HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
  // The exact comparison below also shows that no final answer was sent before the body arrived.
  std::string interim = receive(fd, 1);
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  send_text(fd, "data");
  EXPECT_NE(receive(fd, 1).find("POST /up 4 data"), std::string::npos);
  ::close(fd);
}

TEST_F(Live, ClosesWhenAsked) {
  start();
  int fd = connect_client();
  send_text(fd, "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  EXPECT_NE(receive(fd, 1).find("Connection: close"), std::string::npos);
  EXPECT_TRUE(closed_by_peer(fd));
  ::close(fd);
}

TEST_F(Live, RefusesAMalformedRequestWithTheEnvelopeAndCloses) {
  start();
  int fd = connect_client();
  send_text(fd, "GET / HTTP/1.1\r\n\r\n");
  std::string reply = receive(fd, 1);
  // `rfind` with position 0 looks at the start only, so this means "begins with".
  EXPECT_EQ(reply.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
  EXPECT_NE(reply.find("\"VALIDATION_FAILED\""), std::string::npos);
  EXPECT_TRUE(closed_by_peer(fd));
  ::close(fd);
}

TEST_F(Live, IdleConnectionsTimeOut) {
  TransportLimits limits;
  limits.idle_timeout_ms = 100;
  start(limits);
  int idle = connect_client();
  // A connection that sent nothing is closed without a reply; a single byte from the server would
  // make this false.
  EXPECT_TRUE(closed_by_peer(idle));
  ::close(idle);
  // Stuck inside a request: the client is told before the connection goes.
  int stuck = connect_client();
  send_text(stuck, "GET / HTTP/1.1\r\nHo");
  EXPECT_EQ(receive(stuck, 1).rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u);
  ::close(stuck);
}

TEST_F(Live, StopEndsOpenConnections) {
  start();
  int fd = connect_client();
  send_text(fd, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  // Waiting for the reply puts the connection into its idle state before the stop, and empties the
  // socket so that the check for closing below finds no leftover bytes.
  receive(fd, 1);
  auto before = std::chrono::steady_clock::now();
  server->stop();
  // Against the 30 s an idle connection would otherwise be kept.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_TRUE(closed_by_peer(fd));
  ::close(fd);
  server->stop();  // a second stop does nothing
}

TEST_F(Live, RefusesConnectionsBeyondTheLimit) {
  TransportLimits limits;
  limits.max_connections = 1;
  start(limits);
  int first = connect_client();
  send_text(first, "GET /a HTTP/1.1\r\nHost: h\r\n\r\n");
  // The answer proves that the first connection has been taken up and counted; it then stays open
  // to hold the only place while the second arrives.
  EXPECT_NE(receive(first, 1).find("GET /a 0"), std::string::npos);
  int second = connect_client();
  EXPECT_EQ(receive(second, 1).rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u);
  EXPECT_TRUE(closed_by_peer(second));
  ::close(second);
  ::close(first);
}

// Runs 50 connections one after another, each closed by request, so that finished connection
// threads are cleared away while the server goes on serving.
TEST_F(Live, ManyShortConnections) {
  start();
  for (int i = 0; i < 50; ++i) {
    int fd = connect_client();
    send_text(fd, "GET /n HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(receive(fd, 1).find("GET /n 0"), std::string::npos);
    ::close(fd);
  }
}

}  // namespace
}  // namespace mavlet::sandbox
