/*
 * Serves the updater's answers over TLS, one request for each connection. `start` makes the
 * certificates and the TLS context and then opens the listener, which hands each connection to
 * `serve`. That does the handshake, reads until `parse_request` has a verdict, asks
 * `answer_updater_request` for the answer and writes head and body. An answer may ask to be cut
 * short, and then both the framing and the TLS ending are left incomplete on purpose.
 */
#include "updater_host.hpp"

#include <openssl/ssl.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "testing/test_certificates.hpp"
#include "transport.hpp"

namespace mavlet::sandbox {

namespace {

constexpr std::size_t kMaxHead = 16 * 1024;
// Bounds a single SSL_write, whose length is an int, and is also the largest chunk of a chunked
// body.
constexpr std::size_t kPiece = 16 * 1024;

bool write_all(SSL* ssl, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = SSL_write(ssl, bytes.data(), static_cast<int>(std::min(bytes.size(), kPiece)));
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string head_of(const UpdaterAnswer& answer) {
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                     std::string(reason_phrase(answer.status)) + "\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  if (answer.framing == UpdaterAnswer::Framing::Chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (answer.framing == UpdaterAnswer::Framing::Length && answer.status != 204) {
    // States the full body size even when `cut_after` will stop the body earlier, so the client
    // can notice that bytes are missing. A 204 has no body and gets no length; with neither
    // framing, the end of the connection ends the body.
    head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  }
  return head + "Connection: close\r\n\r\n";
}

// The body in pieces (chunks when chunked), as far as `cut_after` allows.
void write_body(SSL* ssl, const UpdaterAnswer& answer) {
  const std::string_view body = answer.body;
  // For a body of 40000 bytes cut after 20000, the limit is 20000 and the pieces are 16384 and
  // 3616 bytes.
  const std::size_t limit = std::min(body.size(), answer.cut_after.value_or(body.size()));
  const bool chunked = answer.framing == UpdaterAnswer::Framing::Chunked;
  for (std::size_t at = 0; at < limit; at += kPiece) {
    const std::string_view piece = body.substr(at, std::min(kPiece, limit - at));
    if (chunked) {
      char size_line[32];
      // Chunk sizes are hexadecimal: a full piece of 16384 bytes is announced as "4000".
      std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
      if (!write_all(ssl, size_line) || !write_all(ssl, piece) || !write_all(ssl, "\r\n")) return;
    } else if (!write_all(ssl, piece)) {
      return;
    }
  }
  // The zero chunk tells the client that the body is complete, so a cut answer must go without it.
  if (chunked && !answer.cut_after) write_all(ssl, "0\r\n\r\n");
}

}  // namespace

Result<std::unique_ptr<UpdaterHost>, std::string> UpdaterHost::start(
    std::shared_ptr<const LauncherReleases> releases, UpdaterControl& control) {
  // A client that hangs up mid-body must not end the service with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<UpdaterHost> host(new UpdaterHost(std::move(releases), control));
  try {
    // The TLS context has to be ready before the listener starts, because `serve` needs it from
    // the first connection on.
    const test::TestCertificates certificates = test::make_test_certificates();
    host->authority_pem_ = certificates.authority_pem;
    host->tls_ = test::server_tls_context(certificates.server_pem, certificates.server_key_pem);
  } catch (const std::exception& error) {
    return fail(std::string("updater: ") + error.what());
  }
  auto listener = Listener::start([raw = host.get()](int fd) { raw->serve(fd); }, "updater");
  if (!listener) return fail(std::move(listener).error());
  host->listener_ = std::move(listener).value();
  return host;
}

UpdaterHost::UpdaterHost(std::shared_ptr<const LauncherReleases> releases, UpdaterControl& control)
    : releases_(std::move(releases)), control_(control) {}

UpdaterHost::~UpdaterHost() {
  // Stopping comes first, since connections use the context freed below. After a failed `start`
  // either may still be null, which `stop` checks for and SSL_CTX_free accepts.
  stop();
  SSL_CTX_free(tls_);
}

std::string UpdaterHost::origin() const {
  return "https://127.0.0.1:" + std::to_string(listener_->port());
}

void UpdaterHost::stop() {
  if (listener_) listener_->stop();
}

void UpdaterHost::serve(int fd) {
  SSL* ssl = SSL_new(tls_);
  if (ssl == nullptr) return;
  if (SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    return;
  }
  std::string buffer;
  Parsed parsed;
  char block[4096];
  while (!listener_->stopping()) {
    parsed = parse_request(buffer, TransportLimits{});
    // Parsing comes before the size check, so a request completed by the last read still counts.
    // One that is unfinished beyond 16 KiB stays NeedMore and gets no HTTP reply.
    if (parsed.kind != Parsed::Kind::NeedMore || buffer.size() > kMaxHead) break;
    const int got = SSL_read(ssl, block, sizeof block);
    if (got <= 0) break;
    buffer.append(block, static_cast<std::size_t>(got));
  }
  bool cut = false;
  if (parsed.kind == Parsed::Kind::Complete) {
    const UpdaterAnswer answer =
        answer_updater_request(*releases_, control_, parsed.request, origin());
    cut = answer.cut_after.has_value();
    if (write_all(ssl, head_of(answer))) write_body(ssl, answer);
  } else if (parsed.kind == Parsed::Kind::Refused) {
    // Every refusal is answered with 400 here, whatever status the parser chose.
    write_all(ssl, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }
  // A cut body ends without TLS's close_notify, as a broken connection does.
  if (!cut) SSL_shutdown(ssl);
  SSL_free(ssl);
}

}  // namespace mavlet::sandbox
