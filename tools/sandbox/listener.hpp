#pragma once
// A listener on a loopback port of its own that gives every connection a thread, for the local
// service's API transport and its hosts that must stream large bodies and break the wire on
// purpose (the pack host, the launcher updater), and for the test tree's scripted server. It is a
// library of its own, so that the tests take it without the rest of the local service.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/result.hpp"

namespace mavlet::sandbox {

struct ListenerSettings {
  uint16_t port = 0;  // 0: a free port chosen by the system
  // A connection that sends or takes nothing for this long fails its reads and writes, so that a
  // client that stops reading cannot hold a thread for good.
  int idle_timeout_ms = 30000;
  // Each connection costs a thread; past this many the newcomer is handed to `refuse` and closed,
  // so a runaway client cannot take the machine's threads with it.
  std::size_t max_connections = 512;
  std::function<void(int fd)> refuse;
  // When set, runs on the accepting thread for every connection taken, before its thread starts:
  // whatever must happen in the order of acceptance.
  std::function<void(int fd)> accepted;
};

class Listener {
 public:
  // Listens on 127.0.0.1; `serve` runs on a thread of its own for each connection, which is closed
  // when it returns. `what` names the host in the failure text.
  static Result<std::unique_ptr<Listener>, std::string> start(std::function<void(int fd)> serve,
                                                              const std::string& what,
                                                              ListenerSettings settings = {});
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  uint16_t port() const { return port_; }
  // True once stop() has begun; a connection's thread looks at it between its steps.
  bool stopping() const { return stopping_; }
  // Stops accepting, shuts every connection down and waits for their threads. Idempotent.
  void stop();

 private:
  Listener(int listen_fd, uint16_t port, std::function<void(int fd)> serve,
           ListenerSettings settings);
  void accept_loop();

  int listen_fd_;
  uint16_t port_;
  std::function<void(int fd)> serve_;
  ListenerSettings settings_;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::set<int> connections_;
  std::map<uint64_t, std::thread> workers_;
  std::vector<uint64_t> finished_;
  uint64_t next_worker_ = 0;
};

}  // namespace mavlet::sandbox
