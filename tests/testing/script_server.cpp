/*
 * Accepts connections through sandbox::Listener and runs a read, record, reply loop on each, over
 * a plain socket or TLS. A complete request is stored in the shared list and announced to waiters
 * before its reply is picked from the queue, the handler or the fallback. The reply then passes
 * the barrier, its gate and its delay, in that order, and is written out in parts. One mutex
 * guards the script and the records, and one condition variable wakes the threads waiting on them.
 * Stopping wakes condition waits and socket polls alike, and frees shared handles only after the
 * listener has stopped.
 */
#include "testing/script_server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "commands/client/http_text.hpp"
#include "lib/ascii.hpp"
#include "sandbox/listener.hpp"
#include "testing/test_certificates.hpp"

namespace mavlet::test {

// A null ssl means plain TCP. The struct owns neither handle, so Reader can hold a copy; serve
// frees the SSL object after the request loop has returned.
struct ServerLink {
  int fd = -1;
  SSL* ssl = nullptr;

  // Over TLS an orderly end and an error both become -1, while recv reports an orderly end as 0,
  // so callers must treat both values as the end.
  ssize_t receive(char* buffer, std::size_t size) const {
    if (ssl == nullptr) return ::recv(fd, buffer, size, 0);
    const int got = SSL_read(ssl, buffer, static_cast<int>(size));
    return got > 0 ? got : -1;
  }
  ssize_t send(const char* bytes, std::size_t size) const {
    if (ssl == nullptr) return ::send(fd, bytes, size, MSG_NOSIGNAL);
    const int sent = SSL_write(ssl, bytes, static_cast<int>(size));
    return sent > 0 ? sent : -1;
  }
  // Bytes that OpenSSL has already decrypted no longer show up in a poll on the descriptor, so
  // they have to be asked for here first.
  bool has_buffered() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
};

namespace {

// Bounds for what one request may bring; a test that sends more is broken, not a client to serve.
constexpr std::size_t kMaxHead = 64 * 1024;
// Applies to the declared Content-Length, or to the running total of a chunked body.
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

// Reads from a connection, giving up when the peer closes or the server stops.
class Reader {
 public:
  Reader(ServerLink link, int wake_fd) : link_(link), wake_fd_(wake_fd) {}

  // Makes sure `count` bytes are buffered; false when the connection ended first.
  bool fill(std::size_t count) {
    // A read may bring more than was asked for. The surplus stays in buffer_ for the next take,
    // which is how a body sent together with its head, or a following request, is kept.
    while (buffer_.size() < count) {
      if (!read_more()) return false;
    }
    return true;
  }

  // The text up to the first `delimiter`, which is consumed too; nullopt at the end or past
  // `limit`.
  std::optional<std::string> take_until(std::string_view delimiter, std::size_t limit) {
    std::size_t searched = 0;
    for (;;) {
      const std::size_t at = buffer_.find(delimiter, searched);
      if (at != std::string::npos) {
        std::string text = buffer_.substr(0, at);
        buffer_.erase(0, at + delimiter.size());
        return text;
      }
      if (buffer_.size() > limit) return std::nullopt;
      // Skips what was already searched but keeps a tail that may hold the start of a split
      // delimiter: with 10 bytes buffered and a 4-byte delimiter the next search starts at 7.
      searched = buffer_.size() >= delimiter.size() ? buffer_.size() - delimiter.size() + 1 : 0;
      if (!read_more()) return std::nullopt;
    }
  }

  std::optional<std::string> take(std::size_t count) {
    if (!fill(count)) return std::nullopt;
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return bytes;
  }

 private:
  // Waits without a time limit for data or for the server's stop, then appends one read of at most
  // 16 KiB.
  bool read_more() {
    pollfd fds[2] = {{link_.fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (!link_.has_buffered()) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      // The wake descriptor wins even when data is ready too. It is not read here, so it stays
      // readable and one write from stop ends the wait of every connection.
      if (ready < 0 || (fds[1].revents & POLLIN) != 0) return false;
      break;
    }
    char chunk[16 * 1024];
    const ssize_t got = link_.receive(chunk, sizeof chunk);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  ServerLink link_;
  int wake_fd_;
  std::string buffer_;
};

// A send may take only part of the bytes, so the loop goes on with the rest; false means the
// connection took no more.
bool send_all(const ServerLink& link, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = link.send(bytes.data(), bytes.size());
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<RecordedRequest> parse_head(const std::string& head) {
  RecordedRequest request;
  // take_until consumed the blank line, so it is put back to make the recorded head equal to what
  // arrived.
  request.head = head + "\r\n\r\n";
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  // The target is whatever lies between the first and the last space, so it is kept unchanged even
  // with spaces inside. For "GET / HTTP/1.1" these are at 3 and 5, which leaves "/".
  const std::size_t first = request_line.find(' ');
  const std::size_t last = request_line.rfind(' ');
  if (first == std::string::npos || last == first) return std::nullopt;
  request.method = request_line.substr(0, first);
  request.target = request_line.substr(first + 1, last - first - 1);
  request.version = request_line.substr(last + 1);
  // The last header line has no CRLF of its own here, so its search yields npos and ends the loop;
  // a head without headers never enters it.
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = std::string_view(head).substr(
        start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    // One line without a colon refuses the whole head: serve_requests then ends the connection and
    // records nothing.
    if (colon == std::string_view::npos) return std::nullopt;
    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                 std::string(trim_ows(line.substr(colon + 1))));
  }
  return request;
}

// A chunked body, de-chunked; trailers are read and dropped.
std::optional<std::string> read_chunked(Reader& reader) {
  std::string body;
  for (;;) {
    const auto size_line = reader.take_until("\r\n", kMaxHead);
    if (!size_line) return std::nullopt;
    char* end = nullptr;
    // The size is hexadecimal and parsing stops at the first other character, so "6;ext=1" gives 6
    // and "b" gives 11.
    const unsigned long long size = std::strtoull(size_line->c_str(), &end, 16);
    if (end == size_line->c_str() || body.size() + size > kMaxBody) return std::nullopt;
    if (size == 0) break;
    const auto data = reader.take(static_cast<std::size_t>(size));
    // An empty optional never equals the text, so a connection that ends before the chunk's CRLF
    // is refused by the same test as wrong bytes.
    if (!data || reader.take(2) != "\r\n") return std::nullopt;
    body += *data;
  }
  // Without trailers the first line read here is already the empty one that ends the body.
  for (;;) {
    const auto trailer = reader.take_until("\r\n", kMaxHead);
    if (!trailer) return std::nullopt;
    if (trailer->empty()) return body;
  }
}

bool names_header(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && ascii_iequals(trim_ows(line.substr(0, colon)), name)) {
      return true;
    }
  }
  return false;
}

std::string reply_head(const ScriptedReply& reply) {
  std::string head;
  if (reply.status_line) {
    head = *reply.status_line;
  } else {
    head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    // A code without a standard phrase still gets the space after it: 599 gives "HTTP/1.1 599 ".
    head += reply.reason ? *reply.reason : std::string(reason_phrase(reply.status).value_or(""));
  }
  head += "\r\n";
  for (const auto& line : reply.headers) head += line + "\r\n";
  if (reply.chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (reply.content_length && !names_header(reply.headers, "Content-Length") &&
             !names_header(reply.headers, "Transfer-Encoding")) {
    // Announces the full body even when cut_after sends less, so the client can tell that the
    // reply was cut short.
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  }
  head += "\r\n";
  return head;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::size_t RecordedRequest::count_headers(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& header : headers) count += ascii_iequals(header.first, name) ? 1 : 0;
  return count;
}

ScriptedReply ScriptedReply::text(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::redirect(int status, std::string location) {
  ScriptedReply reply;
  reply.status = status;
  reply.headers.push_back("Location: " + location);
  return reply;
}

ScriptServer::ScriptServer(std::optional<ServerTls> tls) {
  if (tls) {
    // OpenSSL writes to the socket with write(2); a client that hangs up mid-reply must not kill
    // the test process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    tls_ = server_tls_context(tls->certificate_pem, tls->key_pem);
  }
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The destructor does not run when a constructor throws, so each failure path frees what was
  // acquired so far. SSL_CTX_free accepts null, which covers the server without TLS.
  if (wake_fd_ < 0) {
    SSL_CTX_free(tls_);
    throw std::runtime_error("script server: no eventfd");
  }
  sandbox::ListenerSettings settings;
  // A scripted silence or a client that stops reading lasts as long as the test wants, and a
  // test may open as many connections as it likes.
  settings.idle_timeout_ms = 0;
  settings.max_connections = std::numeric_limits<std::size_t>::max();
  // serve looks its number up by descriptor and expects to find it, so this has to run before
  // serve does for the same connection.
  settings.accepted = [this](int fd) {
    // A reply goes out in several writes (head, body parts); without this, Nagle's algorithm
    // holds each later write back until the client's delayed ACK, some 40 ms every time.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::lock_guard lock(mutex_);
    numbers_[fd] = ++accepted_;
  };
  // Comes after the TLS context and the wake descriptor are set, because serve reads both and may
  // run as soon as the listener starts.
  auto listener =
      sandbox::Listener::start([this](int fd) { serve(fd); }, "script server", std::move(settings));
  if (!listener) {
    ::close(wake_fd_);
    SSL_CTX_free(tls_);
    throw std::runtime_error(listener.error());
  }
  listener_ = std::move(listener).value();
  port_ = listener_->port();
}

ScriptServer::~ScriptServer() {
  stop();
}

std::string ScriptServer::authority() const {
  return "127.0.0.1:" + std::to_string(port_);
}
std::string ScriptServer::origin() const {
  return (tls_ != nullptr ? "https://" : "http://") + authority();
}
std::string ScriptServer::url(std::string_view target) const {
  return origin() + std::string(target);
}

void ScriptServer::push(ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(reply));
}

void ScriptServer::set_handler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

// Gates are never removed, so the returned index stays valid for the server's life; the first one
// is 0.
std::size_t ScriptServer::add_gate() {
  std::lock_guard lock(mutex_);
  gates_.push_back(false);
  return gates_.size() - 1;
}

void ScriptServer::open_gate(std::size_t gate) {
  {
    std::lock_guard lock(mutex_);
    if (gate < gates_.size()) gates_[gate] = true;
  }
  changed_.notify_all();
}

// The count is compared with all requests since the server started, not since this call. 0 holds
// nothing, and waiting threads check again at once when the value changes.
void ScriptServer::hold_until_requests(std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    barrier_ = count;
  }
  changed_.notify_all();
}

std::vector<RecordedRequest> ScriptServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ScriptServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::size_t ScriptServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool ScriptServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool ScriptServer::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

// Returns with the lock held again. A stop takes precedence: the result is false even if done()
// holds as well.
bool ScriptServer::wait_until(std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& done) {
  changed_.wait(lock, [&] { return stopping_ || done(); });
  return !stopping_;
}

bool ScriptServer::pause(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return !stopping();
  std::unique_lock lock(mutex_);
  // The predicate is checked on each wake-up, so notifications about requests or gates do not cut
  // the pause short.
  return !changed_.wait_for(lock, duration, [&] { return stopping_; });
}

void ScriptServer::stop() {
  {
    std::lock_guard lock(mutex_);
    // Makes a second call harmless, such as the destructor's after an explicit stop, which would
    // otherwise close and free the handles twice.
    if (stopping_) return;
    stopping_ = true;
  }
  // Two wake-ups are needed: this one reaches threads waiting for a barrier, gate or pause, and
  // the eventfd write reaches those polling in Reader. The flag is set before both, so a woken
  // thread finds it.
  changed_.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  // Stops accepting, ends every connection and joins its thread.
  listener_->stop();
  ::close(wake_fd_);
  // Only after the listener has joined the connection threads, since they use the context and the
  // wake descriptor until they return.
  SSL_CTX_free(tls_);
}

ScriptedReply ScriptServer::next_reply(const RecordedRequest& request) {
  std::function<ScriptedReply(const RecordedRequest&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      ScriptedReply reply = std::move(queue_.front());
      queue_.pop_front();
      return reply;
    }
    // Copied so that it runs without the mutex; a handler may then call the server's own methods
    // without deadlock. Several connections can run it at once, so state it shares needs its own
    // guard.
    handler = handler_;
  }
  if (handler) return handler(request);
  ScriptedReply fallback = ScriptedReply::text(500, "");
  fallback.reason = "No Scripted Reply";
  return fallback;
}

void ScriptServer::serve(int fd) {
  std::size_t number = 0;
  {
    std::lock_guard lock(mutex_);
    const auto found = numbers_.find(fd);
    number = found->second;
    // The system may reuse the descriptor number once it is closed, so the entry is removed as
    // soon as it is read.
    numbers_.erase(found);
  }
  ServerLink link{fd, nullptr};
  if (tls_ != nullptr) {
    link.ssl = SSL_new(tls_);
    // A refused handshake (the client does not trust the certificate) ends the connection before
    // any request; that is what the TLS tests look for.
    if (link.ssl == nullptr || SSL_set_fd(link.ssl, fd) != 1 || SSL_accept(link.ssl) != 1) {
      SSL_free(link.ssl);
      ERR_clear_error();
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
  }
  serve_requests(link, number);
  if (link.ssl != nullptr) {
    // Sends the TLS close notice, so the client can tell the end of the connection from a broken
    // one.
    SSL_shutdown(link.ssl);
    SSL_free(link.ssl);
    ERR_clear_error();
  }
  // The peer sees the end now; the listener closes the descriptor once this returns.
  ::shutdown(fd, SHUT_RDWR);
}

// Handles one request per pass, and leftover bytes in the reader carry over to the next. Leaving
// the loop for whatever reason makes serve close the connection.
void ScriptServer::serve_requests(const ServerLink& link, std::size_t number) {
  Reader reader(link, wake_fd_);
  for (;;) {
    const auto head = reader.take_until("\r\n\r\n", kMaxHead);
    if (!head) break;
    auto parsed = parse_head(*head);
    if (!parsed) break;
    RecordedRequest request = std::move(*parsed);
    request.connection = number;

    if (const auto expect = request.header("Expect");
        expect && ascii_iequals(*expect, "100-continue")) {
      // A client that sent this header may hold its body back until it sees the interim reply, so
      // this must precede reading the body.
      if (!send_all(link, "HTTP/1.1 100 Continue\r\n\r\n")) break;
    }
    const auto encoding = request.header("Transfer-Encoding");
    if (encoding && ascii_iequals(*encoding, "chunked")) {
      auto body = read_chunked(reader);
      if (!body) break;
      request.body = std::move(*body);
    } else if (const auto length = request.header("Content-Length")) {
      const unsigned long long size = std::strtoull(length->c_str(), nullptr, 10);
      if (size > kMaxBody) break;
      auto body = reader.take(static_cast<std::size_t>(size));
      if (!body) break;
      request.body = std::move(*body);
    }
    const auto connection_header = request.header("Connection");
    const bool client_closes = connection_header && ascii_iequals(*connection_header, "close");
    // No tunnel is ever set up: a CONNECT gets its scripted reply, whatever the status, and then
    // the connection ends.
    const bool tunnel = request.method == "CONNECT";

    {
      std::lock_guard lock(mutex_);
      // Recorded before any waiting, so a test can see through wait_for_requests that a request is
      // in while its reply is still held.
      requests_.push_back(request);
    }
    changed_.notify_all();

    const ScriptedReply reply = next_reply(request);
    {
      std::unique_lock lock(mutex_);
      if (!wait_until(lock, [&] { return requests_.size() >= barrier_; })) break;
      // An index that add_gate has not handed out yet counts as closed, so the reply waits for it
      // to be added and opened.
      if (reply.gate &&
          !wait_until(lock, [&] { return *reply.gate < gates_.size() && gates_[*reply.gate]; })) {
        break;
      }
    }
    if (reply.close_without_reply) break;
    if (!pause(reply.delay)) break;
    if (reply.raw) {
      if (!send_all(link, *reply.raw)) break;
    } else {
      if (!send_all(link, reply_head(reply))) break;
      const std::string_view body(reply.body);
      const std::size_t limit =
          reply.cut_after ? std::min(*reply.cut_after, body.size()) : body.size();
      // At least 1, so the loop's step can never be 0. A body of 7 bytes in parts of 3 goes out
      // from offsets 0, 3 and 6.
      const std::size_t part =
          reply.part_size > 0 ? reply.part_size : std::max<std::size_t>(body.size(), 1);
      bool sent = true;
      for (std::size_t at = 0; sent && at < limit; at += part) {
        if (at > 0 && !pause(reply.part_delay)) {
          sent = false;
          break;
        }
        // True only on the second pass, so a reply that fits in one part never waits for this
        // gate.
        if (at == part && reply.gate_after_first_part) {
          std::unique_lock lock(mutex_);
          if (!wait_until(lock, [&] {
                return *reply.gate_after_first_part < gates_.size() &&
                       gates_[*reply.gate_after_first_part];
              })) {
            sent = false;
            break;
          }
        }
        const std::string_view piece = body.substr(at, std::min(part, body.size() - at));
        // The chunk header states the whole part while only the allowed bytes follow. With 10
        // bytes, parts of 4 and a cut after 6, the second chunk announces 4, carries 2 and lacks
        // its CRLF.
        const std::string_view allowed = piece.substr(0, std::min(piece.size(), limit - at));
        if (reply.chunked) {
          char size_line[32];
          std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
          sent = send_all(link, size_line) && send_all(link, allowed) &&
                 (allowed.size() < piece.size() || send_all(link, "\r\n"));
        } else {
          sent = send_all(link, allowed);
        }
      }
      // A set cut_after ends the connection even when it is not below the body size, and a chunked
      // reply then lacks its final chunk.
      if (!sent || reply.cut_after) break;
      if (reply.chunked && !send_all(link, "0\r\n\r\n")) break;
    }
    if (reply.close || client_closes || tunnel) break;
  }
}

}  // namespace mavlet::test
