/*
 * Drives ScriptServer over loopback with a small socket client and compares the bytes in both
 * directions. The tests cover what is recorded, how replies are rendered, which source answers,
 * and how gates, delays and the barrier hold a reply back. Replies that leave the connection open
 * are read by their expected length, and those that end it are read until the close. Where a test
 * claims that nothing has been sent yet, it first waits for the request to be recorded, so that
 * the silence is not just a request still on its way.
 */
#include "testing/script_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace mavlet::test {
namespace {

using namespace std::chrono_literals;

// A bare TCP client, so the server is tested on exact bytes without any HTTP library in between.
class RawClient {
 public:
  // A failed connect is only noted, because a constructor cannot use gtest's ASSERT macros; a test
  // that cares checks connected().
  explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }

  // ASSERT_EQ needs a function returning void, and a failure here leaves only this function, not
  // the calling test.
  void send(std::string_view bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Everything until the server closes, or what came before `timeout` passed.
  std::string read_all(std::chrono::milliseconds timeout = 5s) {
    std::string got;
    // One deadline for the whole read, so a server that trickles bytes cannot extend it with each
    // part.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return got;
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return got;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        // Set only when the connection ended, not on a timeout. Since both return the text so far,
        // closed() is what tells a silent server from one that hung up.
        closed_ = true;
        return got;
      }
      got.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Reads until `count` bytes have come (or the time is up).
  std::string read_exactly(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[4096];
      // Never asks for more than is missing, so bytes of a following reply stay in the socket for
      // the next read.
      const ssize_t n = ::recv(fd_, chunk, std::min(sizeof chunk, count - got.size()), 0);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

  bool closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

TEST(ScriptServerTest, RecordsRequestsExactlyAsSent) {
  ScriptServer server;
  server.push(ScriptedReply::text(200, "ok"));
  RawClient client(server.port());
  ASSERT_TRUE(client.connected());
  const std::string head =
      "PATCH /a/%2E%2E/b/./c?x=1&y= HTTP/1.1\r\n"
      "host: example\r\n"
      "X-Twice: one\r\n"
      "x-twice:   two  \r\n"
      "Transfer-Encoding: chunked\r\n"
      "Connection: close\r\n"
      "\r\n";
  // Three chunks of 4, 6 and 11 bytes (hexadecimal b), where the last one ends in a newline that
  // belongs to the data. The extension and the trailer must leave no trace in the recorded body.
  client.send(head +
              "4\r\nWiki\r\n6;ext=1\r\npedia \r\nb\r\nin chunks.\n\r\n0\r\nX-Trailer: t\r\n\r\n");
  const std::string reply = client.read_all();
  EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ASSERT_EQ(server.request_count(), 1u);
  const RecordedRequest seen = server.requests()[0];
  EXPECT_EQ(seen.method, "PATCH");
  EXPECT_EQ(seen.target, "/a/%2E%2E/b/./c?x=1&y=");
  EXPECT_EQ(seen.version, "HTTP/1.1");
  // The recorded head stops at the blank line, so it equals the head as sent without any of the
  // chunk data.
  EXPECT_EQ(seen.head, head);
  // Host, the two spellings of X-Twice, Transfer-Encoding and Connection; the trailer is not
  // counted among them.
  ASSERT_EQ(seen.headers.size(), 5u);
  EXPECT_EQ(seen.headers[0], (std::pair<std::string, std::string>{"host", "example"}));
  EXPECT_EQ(seen.headers[2], (std::pair<std::string, std::string>{"x-twice", "two"}));
  EXPECT_EQ(seen.header("X-TWICE"), "one");
  EXPECT_EQ(seen.count_headers("x-twice"), 2u);
  EXPECT_EQ(seen.body, "Wikipedia in chunks.\n");
  EXPECT_EQ(seen.connection, 1u);
}

TEST(ScriptServerTest, RecordsProxyTargetsAndLengthBodies) {
  ScriptServer server;
  server.push(ScriptedReply::text(200, ""));
  server.push(ScriptedReply::text(403, ""));
  {
    RawClient client(server.port());
    client.send(
        "POST http://service.invalid:8080/api/v1/x HTTP/1.1\r\nContent-Length: 5\r\n"
        "Connection: close\r\n\r\nhello");
    client.read_all();
  }
  {
    RawClient client(server.port());
    client.send("CONNECT service.invalid:443 HTTP/1.1\r\nHost: service.invalid:443\r\n\r\n");
    // The request carries no Connection header, so reading to the end also shows that the server
    // closes after answering a CONNECT.
    EXPECT_EQ(client.read_all(), "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(client.closed());
  }
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "http://service.invalid:8080/api/v1/x");
  EXPECT_EQ(seen[0].body, "hello");
  EXPECT_EQ(seen[1].method, "CONNECT");
  EXPECT_EQ(seen[1].target, "service.invalid:443");
  EXPECT_EQ(seen[1].connection, 2u);
}

TEST(ScriptServerTest, RendersScriptedReplies) {
  ScriptedReply made_up = ScriptedReply::text(299, "x");
  made_up.reason = "Made Up";
  ScriptedReply bare;
  bare.status_line = "HTTP/1.1 200";
  ScriptedReply unknown = ScriptedReply::text(599, "");
  ScriptedReply chunked = ScriptedReply::text(200, "abcdefg");
  chunked.chunked = true;
  chunked.part_size = 3;
  ScriptedReply cut = ScriptedReply::text(200, "0123456789");
  // The head still announces 10 bytes while only "0123" follows, as for a peer that breaks off in
  // mid-body.
  cut.cut_after = 4;
  ScriptedReply no_length = ScriptedReply::text(200, "all");
  // Without a length or chunks only the end of the connection marks the end of the body, hence the
  // close on the next line.
  no_length.content_length = false;
  no_length.close = true;
  ScriptedReply raw;
  raw.raw = "not http at all";
  raw.close = true;
  ScriptedReply redirect = ScriptedReply::redirect(302, "/next");
  struct Case {
    ScriptedReply reply;
    std::string bytes;
  };
  const Case cases[] = {
      {made_up, "HTTP/1.1 299 Made Up\r\nContent-Length: 1\r\n\r\nx"},
      {bare, "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n"},
      {unknown, "HTTP/1.1 599 \r\nContent-Length: 0\r\n\r\n"},
      {chunked,
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n3\r\ndef\r\n"
       "1\r\ng\r\n0\r\n\r\n"},
      {cut, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123"},
      {no_length, "HTTP/1.1 200 OK\r\n\r\nall"},
      {raw, "not http at all"},
      {redirect, "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // A fresh server for each row, so no reply or connection of an earlier row can affect the
    // next.
    ScriptServer server;
    server.push(c.reply);
    RawClient client(server.port());
    client.send("GET / HTTP/1.1\r\n\r\n");
    // Replies that keep the connection open are read by length; the others until the end.
    const bool closes = c.reply.close || c.reply.cut_after.has_value();
    EXPECT_EQ(closes ? client.read_all() : client.read_exactly(c.bytes.size()), c.bytes);
  }
}

TEST(ScriptServerTest, QueueThenHandlerThenFallback) {
  ScriptServer server;
  server.push(ScriptedReply::text(201, "queued"));
  RawClient client(server.port());
  const std::string queued = "HTTP/1.1 201 Created\r\nContent-Length: 6\r\n\r\nqueued";
  client.send("GET /1 HTTP/1.1\r\n\r\n");
  // The connection stays open between these requests, so read_all would sit out its whole timeout
  // here.
  EXPECT_EQ(client.read_exactly(queued.size()), queued);
  const std::string fallback = "HTTP/1.1 500 No Scripted Reply\r\nContent-Length: 0\r\n\r\n";
  client.send("GET /2 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.read_exactly(fallback.size()), fallback);
  // Set while the connection is already open: the handler is looked up for each request, so the
  // next one gets it. Echoing the target shows that it receives the request being answered.
  server.set_handler(
      [](const RecordedRequest& request) { return ScriptedReply::text(200, request.target); });
  const std::string handled = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n/3";
  client.send("GET /3 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.read_exactly(handled.size()), handled);
  EXPECT_EQ(server.connection_count(), 1u);
  EXPECT_EQ(server.request_count(), 3u);
}

TEST(ScriptServerTest, CloseWithoutReply) {
  ScriptServer server;
  ScriptedReply reply;
  reply.close_without_reply = true;
  server.push(reply);
  RawClient client(server.port());
  client.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.read_all(), "");
  // The empty text alone could also mean a timeout; this shows that the server really hung up.
  EXPECT_TRUE(client.closed());
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(ScriptServerTest, GateHoldsTheReplyUntilOpened) {
  ScriptServer server;
  const std::size_t gate = server.add_gate();
  ScriptedReply reply = ScriptedReply::text(200, "late");
  reply.gate = gate;
  reply.close = true;
  server.push(reply);
  RawClient client(server.port());
  client.send("GET / HTTP/1.1\r\n\r\n");
  // Makes sure the request has arrived, so the silence checked next comes from the gate.
  ASSERT_TRUE(server.wait_for_requests(1));
  // Nothing is expected here, so this read takes its full 200 ms and is kept short.
  EXPECT_EQ(client.read_all(200ms), "");
  server.open_gate(gate);
  EXPECT_EQ(client.read_all(), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate");
}

TEST(ScriptServerTest, DelaysBeforeTheReplyAndBetweenParts) {
  ScriptServer server;
  ScriptedReply reply = ScriptedReply::text(200, "abc");
  reply.delay = 300ms;
  reply.part_size = 1;
  reply.part_delay = 100ms;
  reply.close = true;
  server.push(reply);
  RawClient client(server.port());
  const auto start = std::chrono::steady_clock::now();
  client.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.read_all(), "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
  // 300 ms before the status line plus 100 ms before each of the second and third bytes make 500
  // ms. Only a lower bound is checked, so a slow machine does not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(ScriptServerTest, BarrierAnswersNoneUntilAllHaveArrived) {
  ScriptServer server;
  server.hold_until_requests(3);
  server.set_handler([](const RecordedRequest&) {
    ScriptedReply reply = ScriptedReply::text(200, "go");
    // Lets read_all in the callers return as soon as the reply is complete instead of at its
    // timeout.
    reply.close = true;
    return reply;
  });
  std::atomic<int> answered = 0;
  std::vector<std::thread> callers;
  for (int i = 0; i < 2; ++i) {
    callers.emplace_back([&] {
      RawClient client(server.port());
      client.send("GET / HTTP/1.1\r\n\r\n");
      // Counts only callers that received bytes; one that timed out or was cut off leaves the
      // count short of 2 at the end.
      if (!client.read_all().empty()) ++answered;
    });
  }
  ASSERT_TRUE(server.wait_for_requests(2));
  // Gives an early answer time to show up, since both requests are known to be in by now.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(answered.load(), 0);
  RawClient third(server.port());
  third.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(third.read_all().empty());
  // Joined before the final count is read, so both callers have finished with it.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(answered.load(), 2);
}

TEST(ScriptServerTest, StopsPromptlyWithHeldRepliesAndOpenConnections) {
  // Held by pointer so that the test can destroy the server at a chosen moment and time it.
  auto server = std::make_unique<ScriptServer>();
  const std::size_t gate = server->add_gate();
  ScriptedReply held = ScriptedReply::text(200, "never");
  held.gate = gate;
  server->push(held);
  ScriptedReply slow = ScriptedReply::text(200, "slow");
  slow.delay = 60s;
  // The first two requests may arrive in either order. Whichever gets the gated reply and
  // whichever gets the slow one, neither sees a byte before the server goes.
  server->push(slow);
  RawClient first(server->port());
  RawClient second(server->port());
  // Sends nothing, so its thread is waiting for a request head when the server stops, a different
  // wait from those of the other two.
  RawClient idle(server->port());
  first.send("GET / HTTP/1.1\r\n\r\n");
  second.send("GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(server->wait_for_requests(2));
  const auto start = std::chrono::steady_clock::now();
  // Has to end all three waits, on the gate, in the delay and on the idle socket, and join their
  // threads before it returns.
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // against a reply held for 60
  EXPECT_EQ(first.read_all(), "");
  EXPECT_TRUE(first.closed());
}

}  // namespace
}  // namespace mavlet::test
