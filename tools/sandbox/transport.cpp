/*
 * Serves HTTP/1.x over accepted sockets: it cuts requests out of a growing byte buffer, passes
 * each to the endpoint and writes the reply. Parsing keeps no state between calls; the connection
 * loop appends what it reads and parses the buffer again from the start until a request is
 * complete or refused. A complete request reports how many bytes it used, and the rest stays in
 * the buffer as the start of the next one. A refusal is answered and ends the connection, since
 * the place where the next request would begin can no longer be relied on.
 */
#include "transport.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "lib/ascii.hpp"

namespace mavlet::sandbox {

namespace {

constexpr size_t kMaxTarget = 8 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

bool is_tchar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating NUL of its string, so a NUL character has to be excluded
  // separately.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_tchar);
}

// The comma-separated elements of a header value, trimmed and lower-cased.
std::vector<std::string> elements(std::string_view value) {
  // Empty elements are dropped, so "a,,B" gives "a" and "b", and a value of commas alone gives
  // nothing.
  std::vector<std::string> out;
  while (true) {
    size_t comma = value.find(',');
    std::string_view part = trim_ows(value.substr(0, comma));
    if (!part.empty()) out.push_back(ascii_lower(part));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return out;
}

Parsed refused(int status) {
  Parsed parsed;
  parsed.kind = Parsed::Kind::Refused;
  parsed.refusal = status;
  parsed.keep_alive = false;
  return parsed;
}

// Walks a chunked body starting at `body`. Returns the decoded body and the bytes it took, or
// nullopt with `need_more` set when the body has not fully arrived, or with `status` set when it
// is malformed or too large. Chunk data is only skipped over until the body is complete, so that a
// body arriving in many reads costs no more than one pass per read.
std::optional<std::pair<std::string, size_t>> read_chunked(std::string_view body, size_t limit,
                                                           bool& need_more, int& status) {
  need_more = false;
  status = 0;
  // Offsets point into the caller's buffer and are used only within this call, as that buffer may
  // move when it grows.
  std::vector<std::pair<size_t, size_t>> pieces;  // (offset, length) of each chunk's data
  size_t pos = 0;
  size_t total = 0;
  while (true) {
    size_t eol = body.find("\r\n", pos);
    if (eol == std::string_view::npos) {
      // A size line still unfinished after 1024 bytes is treated as malformed instead of being
      // waited for.
      if (body.size() - pos > 1024) status = 400;
      need_more = status == 0;
      return std::nullopt;
    }
    std::string_view size_text = trim_ows(body.substr(pos, eol - pos));
    size_text = trim_ows(size_text.substr(0, size_text.find(';')));  // chunk extensions ignored
    // Eight hex digits at most keep the size below 2^32, so stoul cannot throw and the running
    // total cannot wrap in 64 bits. Checking the digits first also rules out the signs and "0x"
    // prefix that stoul would accept.
    if (size_text.empty() || size_text.size() > 8 ||
        !std::all_of(size_text.begin(), size_text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      status = 400;
      return std::nullopt;
    }
    size_t size = std::stoul(std::string(size_text), nullptr, 16);
    pos = eol + 2;
    if (size == 0) {
      // Trailer fields up to an empty line; they carry nothing this service reads.
      while (true) {
        size_t end = body.find("\r\n", pos);
        if (end == std::string_view::npos) {
          need_more = true;
          return std::nullopt;
        }
        bool empty = end == pos;
        pos = end + 2;
        if (empty) break;
      }
      // The whole body is present now, so the pieces are joined. For "4\r\nWiki\r\n0\r\n\r\n" this
      // gives "Wiki" and 14 bytes taken, the final empty line included.
      std::string decoded;
      decoded.reserve(total);
      for (auto [offset, length] : pieces) decoded.append(body.substr(offset, length));
      return std::pair{std::move(decoded), pos};
    }
    total += size;
    // Judged on the declared size, before the chunk's data has arrived, so an oversized body is
    // refused without being buffered first.
    if (total > limit) {
      status = 413;
      return std::nullopt;
    }
    // The extra two bytes are the line break that must follow the data; without them the chunk is
    // not complete yet.
    if (body.size() < pos + size + 2) {
      need_more = true;
      return std::nullopt;
    }
    if (body.substr(pos + size, 2) != "\r\n") {
      status = 400;
      return std::nullopt;
    }
    pieces.emplace_back(pos, size);
    pos += size + 2;
  }
}

// send may take only part of the bytes, so it repeats until none are left. MSG_NOSIGNAL turns a
// write to a closed connection into an error return instead of a SIGPIPE that would end the
// process.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace

// Returns a refusal, a complete request, or a result whose kind is left at its default, which the
// connection loop takes as "read more". Checks run in order of arrival, so a bad head is refused
// before its body is awaited.
Parsed parse_request(std::string_view buffer, const TransportLimits& limits) {
  // A client may send empty lines between requests; they are not a request.
  size_t start = 0;
  while (buffer.substr(start, 2) == "\r\n") start += 2;
  size_t head_end = buffer.find("\r\n\r\n", start);
  if (head_end == std::string_view::npos) {
    // The limit applies to an unfinished head too; otherwise a client that never sends the empty
    // line could make the buffer grow without end.
    if (buffer.size() - start > limits.max_head_bytes) return refused(431);
    Parsed parsed;
    parsed.consumed = 0;
    return parsed;
  }
  if (head_end - start > limits.max_head_bytes) return refused(431);
  std::string_view head = buffer.substr(start, head_end - start);

  size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  // The request line must hold exactly two spaces. "GET /a b HTTP/1.1" has three and is refused
  // rather than guessed at.
  size_t sp1 = line.find(' ');
  size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
    return refused(400);
  }
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!is_token(method)) return refused(400);
  if (target.size() > kMaxTarget) return refused(414);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    // A well-formed but unsupported version such as "HTTP/2.0" gets 505; anything not starting
    // with "HTTP/" is simply malformed and gets 400.
    return refused(version.rfind("HTTP/", 0) == 0 ? 505 : 400);
  }
  bool http10 = version == "HTTP/1.0";
  if (target.empty() || std::any_of(target.begin(), target.end(),
                                    [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) {
    return refused(400);
  }

  Parsed parsed;
  Request& request = parsed.request;
  request.method = std::string(method);
  request.target = std::string(target);
  auto split = parse_target(target);
  if (!split) return refused(400);
  request.path = std::move(split->path);
  request.query = std::move(split->query);

  // The head was cut before its final line break, so a request without headers has no line end
  // here and leaves nothing to loop over.
  std::string_view rest = line_end == std::string_view::npos ? "" : head.substr(line_end + 2);
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
    // Folded lines and bare line feeds are obsolete forms that two parsers read differently.
    if (field.empty() || field.front() == ' ' || field.front() == '\t') return refused(400);
    // Lines were split at CRLF pairs, so a CR or LF still inside a field stood alone.
    if (field.find('\n') != std::string_view::npos || field.find('\r') != std::string_view::npos ||
        field.find('\0') != std::string_view::npos) {
      return refused(400);
    }
    size_t colon = field.find(':');
    // A space is not a token character, so "Host : x", with a space before the colon, is refused.
    if (colon == std::string_view::npos || !is_token(field.substr(0, colon))) return refused(400);
    request.headers.emplace_back(std::string(field.substr(0, colon)),
                                 std::string(trim_ows(field.substr(colon + 1))));
  }

  int hosts = 0;
  std::vector<std::string> connection;
  std::optional<std::string> transfer_encoding;
  std::optional<std::string> content_length;
  bool expect_continue = false;
  for (const auto& [name, value] : request.headers) {
    std::string key = ascii_lower(name);
    if (key == "host") ++hosts;
    if (key == "connection") {
      for (auto& e : elements(value)) connection.push_back(e);
    }
    if (key == "transfer-encoding") {
      // Repeated fields are joined into one list, so that "gzip" and "chunked" on separate lines
      // count as two codings and are refused below.
      transfer_encoding = transfer_encoding ? *transfer_encoding + "," + value : value;
    }
    if (key == "content-length") {
      // Repeated or listed lengths must agree; two different ones are how requests get smuggled.
      for (auto& e : elements(value)) {
        if (content_length && *content_length != e) return refused(400);
        content_length = e;
      }
      // Reached when the value holds no element at all, such as an empty one or a lone comma.
      // Ignoring it would treat the body as absent.
      if (!content_length) return refused(400);
    }
    if (key == "expect") {
      if (ascii_lower(value) != "100-continue") return refused(400);
      expect_continue = true;
    }
  }
  // HTTP/1.1 demands exactly one Host field; for HTTP/1.0 the count is not checked.
  if (!http10 && hosts != 1) return refused(400);
  // The defaults are opposite: HTTP/1.1 stays open unless told "close", HTTP/1.0 closes unless
  // told "keep-alive".
  parsed.keep_alive = http10 ? std::count(connection.begin(), connection.end(), "keep-alive") > 0
                             : std::count(connection.begin(), connection.end(), "close") == 0;

  size_t body_start = head_end + 4;
  std::string_view body = buffer.substr(body_start);
  if (transfer_encoding) {
    // Two ways of framing the same body could put its end in two places, so the combination is
    // refused.
    if (content_length) return refused(400);
    auto codings = elements(*transfer_encoding);
    if (codings.size() != 1 || codings.front() != "chunked") return refused(501);
    bool need_more = false;
    int status = 0;
    auto decoded = read_chunked(body, limits.max_body_bytes, need_more, status);
    if (status) return refused(status);
    if (need_more) {
      // A fresh result drops the half-built request; the next call builds it again from the longer
      // buffer.
      Parsed waiting;
      waiting.expects_continue = expect_continue && !http10;
      return waiting;
    }
    request.body = std::move(decoded->first);
    parsed.consumed = body_start + decoded->second;
  } else {
    size_t length = 0;
    if (content_length) {
      // Digits only, and at most twelve of them, so stoull can neither throw nor overflow, and
      // forms such as "+5" are refused.
      if (content_length->empty() || content_length->size() > 12 ||
          !std::all_of(content_length->begin(), content_length->end(),
                       [](char c) { return c >= '0' && c <= '9'; })) {
        return refused(400);
      }
      length = std::stoull(*content_length);
      // Comes before the wait for the body, so a client that sent Expect gets 413 and no
      // invitation to send it.
      if (length > limits.max_body_bytes) return refused(413);
    }
    if (body.size() < length) {
      Parsed waiting;
      waiting.expects_continue = expect_continue && !http10;
      return waiting;
    }
    request.body = std::string(body.substr(0, length));
    // Counted from the start of the buffer, so skipped empty lines are removed too, while bytes of
    // a following request remain.
    parsed.consumed = body_start + length;
  }
  parsed.kind = Parsed::Kind::Complete;
  return parsed;
}

// The status line always says HTTP/1.1, even to a 1.0 client. Content-Length is computed from the
// actual body, which lets the client find the end of the reply on a connection that stays open.
std::string serialize_response(const Response& response, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                    std::string(reason_phrase(response.status)) + "\r\n";
  for (const auto& [name, value] : response.headers) {
    std::string key = ascii_lower(name);
    // The framing is the transport's business; a handler's own framing headers would contradict it.
    if (key == "content-length" || key == "connection" || key == "transfer-encoding") continue;
    out += name + ": " + value + "\r\n";
  }
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  out += response.body;
  return out;
}

Result<std::unique_ptr<LoopbackServer>, std::string> LoopbackServer::start(uint16_t port,
                                                                           Endpoint endpoint,
                                                                           TransportLimits limits) {
  // The object lives on the heap, so the raw pointer captured by both callbacks stays valid when
  // the unique_ptr is moved to the caller.
  std::unique_ptr<LoopbackServer> server(new LoopbackServer(std::move(endpoint), limits));
  ListenerSettings settings;
  settings.port = port;
  settings.idle_timeout_ms = limits.idle_timeout_ms;
  settings.max_connections = limits.max_connections;
  settings.refuse = [raw = server.get()](int fd) {
    send_all(fd, serialize_response(raw->endpoint_.refuse(503), false));
  };
  // A connection may be served before listener_ is assigned below, so serve must not use that
  // member.
  auto listener =
      Listener::start([raw = server.get()](int fd) { raw->serve(fd); }, "the service", settings);
  // Returning here destroys the server while it has no listener, which is why stop checks the
  // pointer.
  if (!listener) return fail(std::move(listener).error());
  server->listener_ = std::move(listener).value();
  return server;
}

LoopbackServer::LoopbackServer(Endpoint endpoint, TransportLimits limits)
    : endpoint_(std::move(endpoint)), limits_(limits) {}

LoopbackServer::~LoopbackServer() {
  stop();
}

uint16_t LoopbackServer::port() const {
  return listener_->port();
}

void LoopbackServer::stop() {
  // Set first, so that a serve loop coming round again after the listener stops ends instead of
  // reading on.
  stopping_ = true;
  if (listener_) listener_->stop();
}

void LoopbackServer::serve(int fd) {
  std::string buffer;
  bool continued = false;
  std::vector<char> chunk(kReadChunk);
  while (!stopping_) {
    // Parsing comes before reading, so a request already in the buffer is answered without waiting
    // for more bytes. An empty buffer just parses as incomplete.
    Parsed parsed = parse_request(buffer, limits_);
    if (parsed.kind == Parsed::Kind::Refused) {
      send_all(fd, serialize_response(endpoint_.refuse(parsed.refusal), false));
      return;
    }
    if (parsed.kind == Parsed::Kind::Complete) {
      // Only this request's bytes go; requests sent ahead without waiting for replies are handled
      // in order on the next rounds.
      buffer.erase(0, parsed.consumed);
      continued = false;
      Response response = endpoint_.handle(parsed.request);
      std::string bytes = serialize_response(response, parsed.keep_alive);
      // A reply to HEAD carries the head alone, its Content-Length that of the body not sent.
      if (parsed.request.method == "HEAD") bytes.resize(bytes.find("\r\n\r\n") + 4);
      if (!send_all(fd, bytes) || !parsed.keep_alive) return;
      continue;
    }
    // The flag limits the interim reply to one per request, although every further read parses the
    // same head again. It is reset once a request completes.
    if (parsed.expects_continue && !continued) {
      continued = true;
      if (!send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    }
    ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Idle between requests: close quietly. Stalled inside one: say so before closing.
      if (!buffer.empty()) send_all(fd, serialize_response(endpoint_.refuse(408), false));
      return;
    }
    // Zero means the peer has closed its side; a request left half-sent gets no reply.
    if (got <= 0) return;
    buffer.append(chunk.data(), static_cast<size_t>(got));
  }
}

}  // namespace mavlet::sandbox
