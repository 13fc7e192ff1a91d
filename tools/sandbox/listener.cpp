/*
 * Accepts loopback connections and runs the given handler on a thread for each. A worker that ends
 * closes its socket and queues its id, because a thread cannot join itself; the accept loop joins
 * the queued ones when it takes the next connection. stop() ends the accept loop first and then
 * the workers, so no new worker appears while it collects them. The connection set, the worker map
 * and the queue are shared under mutex_.
 */
#include "listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace mavlet::sandbox {

Result<std::unique_ptr<Listener>, std::string> Listener::start(std::function<void(int fd)> serve,
                                                               const std::string& what,
                                                               ListenerSettings settings) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(settings.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 128) != 0) {
    // The text is built before the close, which could overwrite errno.
    std::string error = what + " cannot listen on 127.0.0.1:" + std::to_string(settings.port) +
                        ": " + std::strerror(errno);
    ::close(fd);
    return fail(std::move(error));
  }
  // Reads the port back, since with port 0 the system has just chosen it.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  std::unique_ptr<Listener> listener(
      new Listener(fd, ntohs(address.sin_port), std::move(serve), std::move(settings)));
  listener->acceptor_ = std::thread([raw = listener.get()] { raw->accept_loop(); });
  return listener;
}

Listener::Listener(int listen_fd, uint16_t port, std::function<void(int fd)> serve,
                   ListenerSettings settings)
    : listen_fd_(listen_fd),
      port_(port),
      serve_(std::move(serve)),
      settings_(std::move(settings)) {}

Listener::~Listener() {
  stop();
}

void Listener::stop() {
  // The flag is set before the shutdown wakes accept4, so the loop sees it and returns.
  if (!stopping_.exchange(true)) ::shutdown(listen_fd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  std::map<uint64_t, std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    if (listen_fd_ >= 0) {
      ::close(listen_fd_);
      listen_fd_ = -1;
    }
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    // The threads are moved out and joined without the lock, because each worker needs it to
    // finish; joining under it would deadlock.
    workers.swap(workers_);
  }
  for (auto& [id, worker] : workers) worker.join();
}

void Listener::accept_loop() {
  while (true) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) {
      // Out of descriptors, the pending connection stays queued and accept4 would fail again at
      // once, so a short pause keeps the loop from spinning.
      if (errno == EMFILE || errno == ENFILE) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      continue;
    }
    const int idle = settings_.idle_timeout_ms;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval timeout{idle / 1000, (idle % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Held until the thread is in the map, so a worker that ends quickly cannot queue its id
    // before its entry exists.
    std::lock_guard lock(mutex_);
    if (connections_.size() >= settings_.max_connections) {
      if (settings_.refuse) settings_.refuse(fd);
      ::close(fd);
      continue;
    }
    for (uint64_t id : finished_) {
      auto it = workers_.find(id);
      if (it != workers_.end()) {
        it->second.join();
        workers_.erase(it);
      }
    }
    finished_.clear();
    if (settings_.accepted) settings_.accepted(fd);
    const uint64_t id = next_worker_++;
    connections_.insert(fd);
    workers_.emplace(id, std::thread([this, fd, id] {
                       serve_(fd);
                       std::lock_guard done(mutex_);
                       // Erased and closed under one lock, so stop() cannot shut down a number
                       // already reused.
                       connections_.erase(fd);
                       ::close(fd);
                       finished_.push_back(id);
                     }));
  }
}

}  // namespace mavlet::sandbox
