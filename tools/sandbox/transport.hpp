#pragma once
// The seam between the service's pure handlers and the network: a transport reads requests off
// connections into `Request` records, asks the `Endpoint` for each `Response`, and writes it
// back. The service knows nothing of sockets; this one transport knows nothing of the service.
//
// This transport: HTTP/1.1 on 127.0.0.1 only (the service is test tooling and must never be
// reachable from the network), one thread per connection, keep-alive and pipelining,
// Content-Length and chunked request bodies, "Expect: 100-continue", and a read time-out on idle
// connections.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http.hpp"
#include "lib/result.hpp"
#include "listener.hpp"

namespace mavlet::sandbox {

struct Endpoint {
  std::function<Response(const Request&)> handle;
  // The reply to a request that could not be read or served (400, 408, 413, 431, 501, 503, 505).
  std::function<Response(int status)> refuse;
};

struct TransportLimits {
  size_t max_head_bytes = 64 * 1024;
  size_t max_body_bytes = 32 * 1024 * 1024;
  int idle_timeout_ms = 30000;
  // Each connection costs a thread; past this many the newcomer gets 503 and is closed, so a
  // runaway client cannot take the machine's threads with it.
  size_t max_connections = 512;
};

class LoopbackServer {
 public:
  // Listens on 127.0.0.1:`port` (0: a free port chosen by the system) and serves until stopped.
  static Result<std::unique_ptr<LoopbackServer>, std::string> start(uint16_t port,
                                                                    Endpoint endpoint,
                                                                    TransportLimits limits = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const;
  // Stops accepting, closes every open connection and waits for their threads. Idempotent.
  void stop();

 private:
  LoopbackServer(Endpoint endpoint, TransportLimits limits);
  void serve(int fd);

  Endpoint endpoint_;
  TransportLimits limits_;
  std::atomic<bool> stopping_{false};
  // One thread per connection; a finished one is joined when the next connection arrives (or at
  // stop), so that a long run with many short connections keeps no dead threads.
  std::unique_ptr<Listener> listener_;
};

// The request-reading half of the transport, as a pure function over bytes so that it is tested
// without sockets: the first complete request at the start of `buffer`.
struct Parsed {
  enum class Kind { Complete, NeedMore, Refused } kind = Kind::NeedMore;
  Request request;
  size_t consumed = 0;            // bytes of `buffer` that the request took
  int refusal = 0;                // the status for Refused
  bool keep_alive = true;         // whether the connection may carry another request
  bool expects_continue = false;  // head complete, body missing, client waits for "100 Continue"
};
Parsed parse_request(std::string_view buffer, const TransportLimits& limits);

// The bytes of a response, with Content-Length and Connection set by the transport.
std::string serialize_response(const Response& response, bool keep_alive);

}  // namespace mavlet::sandbox
