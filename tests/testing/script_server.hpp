#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 for the HTTP tests: it records every request exactly
// as it arrived and answers from a script, including the misbehaviour of real peers (odd reason
// phrases, bodies cut short, silence, closed connections). One thread per connection; every wait
// ends when the server stops, so a test that fails half-way still shuts it down cleanly.
//
// It also serves as the proxy of the proxy tests: absolute-form targets ("http://host/path") and
// CONNECT requests are recorded like any other. Given a certificate it speaks TLS instead
// (testing/test_certificates.hpp makes one).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace mavlet::sandbox {
class Listener;
}

namespace mavlet::test {

// One accepted connection, plain or inside TLS (defined with the server).
struct ServerLink;

struct ServerTls {
  std::string certificate_pem;
  std::string key_pem;
};

struct RecordedRequest {
  std::string method;
  // The request target exactly as sent: "/a/%2E%2E/b?x=1", "http://host:1/p", "host:443".
  std::string target;
  std::string version;
  // Header lines in order, names as sent, values without surrounding blanks.
  std::vector<std::pair<std::string, std::string>> headers;
  // The body bytes; a chunked body de-chunked.
  std::string body;
  // The request line and header lines as received, up to and including the blank line.
  std::string head;
  // Which connection it came on, counted from 1 in order of acceptance.
  std::size_t connection = 0;

  // The first header of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
  std::size_t count_headers(std::string_view name) const;
};

struct ScriptedReply {
  int status = 200;
  // nullopt: the standard phrase of `status` (none for a code without one); else sent as given.
  std::optional<std::string> reason;
  // Sent verbatim (without its CRLF) instead of "HTTP/1.1 {status} {reason}".
  std::optional<std::string> status_line;
  // Raw header lines without CRLF, sent in this order.
  std::vector<std::string> headers;
  std::string body;
  // Adds "Content-Length: {body size}" unless a header line names Content-Length or
  // Transfer-Encoding, or the body is chunked.
  bool content_length = true;
  // Sends "Transfer-Encoding: chunked" and the body as chunks, one per part.
  bool chunked = false;
  // Greater than 0: the body goes out in parts of this many bytes.
  std::size_t part_size = 0;
  // Pause before every part after the first.
  std::chrono::milliseconds part_delay{0};
  // Waits until the test opens this gate (ScriptServer::add_gate) after the first part: the
  // client has that part to itself, however late it reads, before anything more is sent.
  std::optional<std::size_t> gate_after_first_part;
  // Pause before the status line.
  std::chrono::milliseconds delay{0};
  // Sends only this many bytes of the body, then closes the connection.
  std::optional<std::size_t> cut_after;
  // Reads the request, then closes the connection without a byte of reply.
  bool close_without_reply = false;
  // Closes the connection after this reply.
  bool close = false;
  // Sent as the whole reply instead of everything above.
  std::optional<std::string> raw;
  // Waits until the test opens this gate (ScriptServer::add_gate).
  std::optional<std::size_t> gate;

  static ScriptedReply text(int status, std::string body);
  static ScriptedReply redirect(int status, std::string location);
};

class ScriptServer {
 public:
  // Listens on 127.0.0.1 at a free port; with `tls`, every connection starts with a TLS handshake.
  explicit ScriptServer(std::optional<ServerTls> tls = std::nullopt);
  ~ScriptServer();
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:{port}"
  std::string authority() const;
  // "http://127.0.0.1:{port}", or "https://..." with TLS.
  std::string origin() const;
  // origin() followed by `target`.
  std::string url(std::string_view target = "/") const;

  // Replies in the order the requests arrive. When the queue is empty the handler answers, and
  // without a handler every request gets 500 "No Scripted Reply".
  void push(ScriptedReply reply);
  void set_handler(std::function<ScriptedReply(const RecordedRequest&)> handler);

  // A new closed gate for ScriptedReply::gate, and its opening.
  std::size_t add_gate();
  void open_gate(std::size_t gate);
  // Answers nothing until `count` requests in all have arrived (a barrier for concurrent callers).
  void hold_until_requests(std::size_t count);

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  std::size_t connection_count() const;
  // True once `count` requests have arrived, false when `timeout` passes first.
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Stops accepting, ends every connection and joins every thread; the destructor calls it.
  void stop();

 private:
  void serve(int fd);
  void serve_requests(const ServerLink& link, std::size_t number);
  ScriptedReply next_reply(const RecordedRequest& request);
  // Waits until `done` holds or the server stops; false when it stopped.
  bool wait_until(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);
  // Sleeps unless the server stops first; false when it stopped.
  bool pause(std::chrono::milliseconds duration);
  bool stopping() const;

  ssl_ctx_st* tls_ = nullptr;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  std::unique_ptr<sandbox::Listener> listener_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<ScriptedReply> queue_;
  std::function<ScriptedReply(const RecordedRequest&)> handler_;
  std::vector<bool> gates_;
  std::size_t barrier_ = 0;
  std::vector<RecordedRequest> requests_;
  // Connections counted in order of acceptance, and the number of each one not yet served.
  std::size_t accepted_ = 0;
  std::map<int, std::size_t> numbers_;
};

}  // namespace mavlet::test
