#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <thread>

#include "platform/single_instance.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// The message: the tag 1542 and the payload's length, both 32-bit big-endian, then the payload.
// The tag keeps a stray or future kind of message from being taken for a start.
constexpr std::uint32_t kStartTag = 1542;
constexpr std::size_t kHeaderSize = 8;
// The arguments of one start are limited by the system to a few MiB; anything larger is not one.
constexpr std::uint32_t kMaxPayload = 8u << 20;
// A second start that cannot reach a socket yet may have met the first instance between taking
// its lock and listening; it tries again for this long.
constexpr auto kConnectPatience = std::chrono::seconds(2);
// How long the second process waits for the running instance to take the start.
constexpr int kAnswerSeconds = 10;
// A running instance that closes the connection without an answer is ending (quit, killed,
// crashed); it lets go of its lock as soon as the system has closed its files, and this start
// takes its place. It waits this long for that.
constexpr auto kEndingPatience = std::chrono::seconds(3);
// A peer that stays silent this long is dropped, so it cannot hold a connection open for ever.
constexpr guint kPeerSeconds = 5;

std::string errno_text(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// True when `fd`'s peer runs as this user. The folder already keeps other users out; this check
// holds even where the folder came from somewhere less careful.
bool peer_is_same_user(int fd) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

// The folder exists, is a real folder of this user, and no one else may enter it.
bool secure_folder(const fs::path& folder, std::string& why) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = errno_text("cannot create the instance folder");
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    why = errno_text("cannot inspect the instance folder");
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    why = "the instance folder is not a folder of this user";
    return false;
  }
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    why = errno_text("cannot close the instance folder to other users");
    return false;
  }
  return true;
}

bool socket_address(const fs::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.data(), text.size());
  return true;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

std::uint32_t get_u32(const std::string& in, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int connect_to_running(const sockaddr_un& address) {
  auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  while (true) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    int error = errno;
    close(fd);
    if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) ||
        std::chrono::steady_clock::now() >= deadline) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

enum class Handover {
  Taken,    // the running instance has the start
  Gone,     // it closed the connection without taking it: it is ending
  Refused,  // the socket belongs to another user
};

// Hands the start over. Taken once the running instance has answered, or has the message and is
// slow to answer, which is no reason to start a second full instance beside it. An instance on its
// way out still holds its socket open and accepts, then closes without a word: that start was not
// taken, and counting it as taken would lose it (the user starts the launcher and nothing opens).
Handover hand_over(int fd, const std::string& payload) {
  if (!peer_is_same_user(fd)) return Handover::Refused;
  timeval timeout{kAnswerSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string message;
  put_u32(message, kStartTag);
  put_u32(message, static_cast<std::uint32_t>(payload.size()));
  message += payload;
  if (!send_all(fd, message)) return Handover::Gone;
  char answer = 0;
  ssize_t n;
  do {
    n = recv(fd, &answer, 1, 0);
  } while (n < 0 && errno == EINTR);
  if (n == 1 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return Handover::Taken;
  return Handover::Gone;
}

// Waits for an ending instance to let go of the lock; true once this process holds it.
bool take_lock_of_ending_instance(int lock_fd) {
  auto deadline = std::chrono::steady_clock::now() + kEndingPatience;
  while (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

struct SingleInstanceServer {
  struct Peer {
    int fd = -1;
    guint watch = 0;
    guint timeout = 0;
    std::string bytes;
  };

  int lock_fd = -1;
  int listen_fd = -1;
  guint listen_watch = 0;
  fs::path socket_path;
  SecondInstanceHandler handler;
  std::list<Peer> peers;

  void drop(std::list<Peer>::iterator peer) {
    if (peer->watch != 0) g_source_remove(peer->watch);
    if (peer->timeout != 0) g_source_remove(peer->timeout);
    close(peer->fd);
    peers.erase(peer);
  }

  std::list<Peer>::iterator find(int fd) {
    for (auto it = peers.begin(); it != peers.end(); ++it) {
      if (it->fd == fd) return it;
    }
    return peers.end();
  }

  static gboolean on_timeout(gpointer data);
  static gboolean on_readable(gint fd, GIOCondition, gpointer data);
  static gboolean on_accept(gint fd, GIOCondition, gpointer data);
};

gboolean SingleInstanceServer::on_timeout(gpointer data) {
  auto* peer = static_cast<Peer*>(data);
  peer->timeout = 0;
  shutdown(peer->fd, SHUT_RDWR);  // the next readable event drops it
  return G_SOURCE_REMOVE;
}

gboolean SingleInstanceServer::on_readable(gint fd, GIOCondition, gpointer data) {
  auto* server = static_cast<SingleInstanceServer*>(data);
  auto peer = server->find(fd);
  if (peer == server->peers.end()) return G_SOURCE_REMOVE;
  char buffer[16384];
  ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
  if (n <= 0) {
    peer->watch = 0;
    server->drop(peer);
    return G_SOURCE_REMOVE;
  }
  peer->bytes.append(buffer, static_cast<std::size_t>(n));
  if (peer->bytes.size() < kHeaderSize) return G_SOURCE_CONTINUE;
  std::uint32_t tag = get_u32(peer->bytes, 0);
  std::uint32_t length = get_u32(peer->bytes, 4);
  if (length > kMaxPayload) {
    peer->watch = 0;
    server->drop(peer);
    return G_SOURCE_REMOVE;
  }
  if (peer->bytes.size() < kHeaderSize + length) return G_SOURCE_CONTINUE;

  // Answered after the handler has run: the second process ends only once the start is taken. A
  // message with another tag is answered too, and otherwise ignored.
  peer->watch = 0;
  if (tag == kStartTag && server->handler) {
    std::vector<std::string> args;
    std::string cwd;
    parse_second_instance_payload(peer->bytes.substr(kHeaderSize, length), args, cwd);
    server->handler(args, cwd);
  }
  char answer = 1;
  send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  server->drop(peer);
  return G_SOURCE_REMOVE;
}

gboolean SingleInstanceServer::on_accept(gint fd, GIOCondition, gpointer data) {
  auto* server = static_cast<SingleInstanceServer*>(data);
  while (true) {
    int peer_fd = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer_fd < 0) break;
    if (!peer_is_same_user(peer_fd)) {
      close(peer_fd);
      continue;
    }
    Peer& peer = server->peers.emplace_back();
    peer.fd = peer_fd;
    peer.watch = g_unix_fd_add(peer_fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                               on_readable, server);
    peer.timeout = g_timeout_add_seconds(kPeerSeconds, on_timeout, &peer);
  }
  return G_SOURCE_CONTINUE;
}

void SingleInstanceServerDeleter::operator()(SingleInstanceServer* server) const {
  if (server == nullptr) return;
  while (!server->peers.empty()) server->drop(server->peers.begin());
  if (server->listen_watch != 0) g_source_remove(server->listen_watch);
  if (server->listen_fd >= 0) {
    close(server->listen_fd);
    unlink(server->socket_path.c_str());
  }
  if (server->lock_fd >= 0) close(server->lock_fd);
  delete server;
}

fs::path single_instance_folder(const std::string& identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return fs::path(runtime) / identifier;
  std::error_code ignored;
  fs::path temporary = fs::temp_directory_path(ignored);
  if (temporary.empty()) temporary = "/tmp";
  return temporary / (identifier + "-" + std::to_string(getuid()));
}

SingleInstance acquire_single_instance(const fs::path& folder, const std::string& payload,
                                       SecondInstanceHandler on_second_instance) {
  SingleInstance result;
  if (!secure_folder(folder, result.note)) return result;
  sockaddr_un address{};
  const fs::path socket_path = folder / "instance.sock";
  if (!socket_address(socket_path, address)) {
    result.note = "the instance socket's path is too long";
    return result;
  }

  int lock_fd =
      open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) {
    result.note = errno_text("cannot open the instance lock");
    return result;
  }
  if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    // A running instance holds the lock: hand the start to it.
    int fd = connect_to_running(address);
    if (fd < 0) {
      close(lock_fd);
      result.note = "the running instance does not answer";
      return result;
    }
    Handover handover = hand_over(fd, payload);
    close(fd);
    if (handover == Handover::Taken) {
      close(lock_fd);
      result.role = SingleInstance::Role::HandedOver;
      return result;
    }
    if (handover == Handover::Refused || !take_lock_of_ending_instance(lock_fd)) {
      close(lock_fd);
      result.note = "the running instance did not take the start";
      return result;
    }
    // The instance ended while it was being handed the start: this one is the instance now.
  }

  // The first instance. A socket file left by a crashed instance is in the way of bind; the lock
  // proves nobody serves it any more.
  std::unique_ptr<SingleInstanceServer, SingleInstanceServerDeleter> server(
      new SingleInstanceServer{});
  server->lock_fd = lock_fd;
  server->socket_path = socket_path;
  server->handler = std::move(on_second_instance);
  unlink(socket_path.c_str());
  server->listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server->listen_fd < 0 ||
      bind(server->listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(server->listen_fd, 16) != 0) {
    // Keep the lock: a later start then finds no socket and starts as a further instance, as it
    // would beside an instance that cannot be reached.
    result.note = errno_text("cannot serve the instance socket");
    if (server->listen_fd >= 0) close(server->listen_fd);
    server->listen_fd = -1;
    result.role = SingleInstance::Role::First;
    result.server = std::move(server);
    return result;
  }
  server->listen_watch =
      g_unix_fd_add(server->listen_fd, G_IO_IN, SingleInstanceServer::on_accept, server.get());
  result.role = SingleInstance::Role::First;
  result.server = std::move(server);
  return result;
}

std::string second_instance_payload(const std::vector<std::string>& args) {
  std::string payload;
  if (char* cwd = get_current_dir_name()) {
    if (g_utf8_validate(cwd, -1, nullptr)) payload = cwd;
    std::free(cwd);
  }
  for (const auto& arg : args) {
    payload += '|';
    payload += arg;
  }
  if (args.empty()) payload += '|';
  return payload;
}

void parse_second_instance_payload(const std::string& payload, std::vector<std::string>& args,
                                   std::string& cwd) {
  gchar* valid = g_utf8_make_valid(payload.data(), static_cast<gssize>(payload.size()));
  std::string text(valid);
  g_free(valid);
  args.clear();
  std::size_t start = 0;
  std::vector<std::string> pieces;
  while (true) {
    std::size_t bar = text.find('|', start);
    pieces.push_back(
        text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  cwd = pieces.front();
  args.assign(pieces.begin() + 1, pieces.end());
}

}  // namespace mavlet
