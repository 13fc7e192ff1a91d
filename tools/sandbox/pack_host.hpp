#pragma once
// The pack host: the download server that tickets point at, on a loopback port of its own. It
// serves the release packs with Range (206, 416) straight from their archive layout, one request
// per connection, and can be told to misbehave the ways real download hosts do, so that the
// launcher's download job meets each of them in its tests:
//
//   status        answers with the given status instead of the pack
//   cut           sends `afterBytes` bytes of the body, then closes the connection
//   stall         sends `afterBytes` bytes, then keeps the connection open and silent
//   ignore-range  answers 200 with the whole pack even when a range was asked for
//   short         ends the body after `afterBytes` bytes, with a Content-Length to match
//   long          sends `afterBytes` bytes more than the pack, with a Content-Length to match
//   corrupt       sends the pack with the byte at `afterBytes` (from the body's start) changed
//
// A fault applies to the next `times` pack requests (all of them when not given), and a rate
// limit slows every body, so that a test can pause or stop a transfer half-way.
//
// Tickets carry addresses /packs/{productId}/{version}/{file}?expires=..&sig=..; the signature is
// an HMAC under a key of this run, so a link cannot be made up or reused for another file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http.hpp"
#include "lib/result.hpp"
#include "listener.hpp"
#include "zip_image.hpp"

namespace mavlet::sandbox {

struct PackFault {
  std::string kind = "none";
  int status = 503;
  uint64_t after_bytes = 0;
  std::optional<int> times;  // nullopt: every request until changed
};

inline constexpr const char* kPackFaultKinds[] = {"none",         "status", "cut",  "stall",
                                                  "ignore-range", "short",  "long", "corrupt"};

// One pack request as the host saw and answered it.
struct PackServed {
  std::string path;                  // without the query
  std::optional<std::string> range;  // the Range header as sent
  int status = 0;
  uint64_t bytes_sent = 0;  // of the body
  std::string fault;        // the fault applied, "none" for none
};

// What the control routes change and the host's connections read; its own lock.
struct PackHostControl {
  std::mutex mutex;
  PackFault fault;
  uint64_t rate = 0;  // bytes per second of every body; 0: as fast as the socket takes them
  // A request is entered once its answer is decided, and its count of bytes grows before each
  // piece of the body goes out, so the record is never behind what the client has received.
  std::vector<PackServed> served;
  // Bumped by every reset; a request that began before it no longer touches `served`.
  uint64_t epoch = 0;
};

// The pack file behind a path, or the status to refuse it with.
struct PackLookup {
  std::shared_ptr<const ZipImage> image;
  int status = 200;
};

// What the host needs of the service: the file behind a request (its path and signed query).
using PackResolver = std::function<PackLookup(const Request& request)>;

class PackHost {
 public:
  static Result<std::unique_ptr<PackHost>, std::string> start(PackResolver resolve,
                                                              PackHostControl& control);
  ~PackHost();
  PackHost(const PackHost&) = delete;
  PackHost& operator=(const PackHost&) = delete;

  uint16_t port() const;
  // Stops accepting, ends every connection (stalled ones too) and waits for their threads.
  void stop();

 private:
  PackHost(PackResolver resolve, PackHostControl& control);
  void serve(int fd);

  PackResolver resolve_;
  PackHostControl& control_;
  std::atomic<bool> stopping_{false};
  std::unique_ptr<Listener> listener_;
};

// The byte range a Range header asks for in a pack of `size` bytes: nullopt when the header is
// absent or not one "bytes=N-" or "bytes=N-M" range (the whole pack is sent then), or the range
// [first, last] clipped to the pack; `satisfiable` false when it starts at or after the end.
struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;
  bool satisfiable = true;
};
std::optional<ByteRange> parse_range(const std::optional<std::string>& header, uint64_t size);

}  // namespace mavlet::sandbox
