/*
 * Answers one pack request per connection, with byte ranges, a rate limit and deliberate faults.
 * The listener passes each connection to serve, which reads the request, asks the resolver for the
 * pack, takes the current fault, settles status and lengths, and then streams the body in blocks.
 * Connections share PackHostControl with whoever sets the faults and reads the record, so its
 * fields are touched only under its mutex, and the lock is not held while sending. stopping_ is
 * polled in the loops so that a stop can end slow or stalled transfers.
 */
#include "pack_host.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "transport.hpp"

namespace mavlet::sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// Tested before each read, so the buffer can pass it by up to one 4096-byte chunk.
constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kBlock = 256 * 1024;
// A stalled body is held at most this long, so a forgotten test cannot keep a thread forever.
constexpr auto kStallLimit = std::chrono::seconds(300);

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed connection
// into a false return instead of SIGPIPE. After false, some of the bytes may already have gone
// out.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool all_digits(std::string_view text) {
  // Nineteen digits fit in 64 bits, so the stoull calls in parse_range cannot throw.
  return !text.empty() && text.size() <= 19 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string out =
      "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason_phrase(status)) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Connection: close\r\n\r\n";
  return out;
}

std::string small_reply(int status, const std::string& text) {
  return head(status, {{"Content-Type", "text/plain; charset=utf-8"},
                       {"Content-Length", std::to_string(text.size())}}) +
         text;
}

// The fault that applies to this request; uses up one of its `times`.
PackFault take_fault(PackHostControl& control) {
  std::lock_guard lock(control.mutex);
  // Returns a copy taken before the countdown. With `times` at 2, the first request leaves 1; the
  // second brings it to 0 and resets the shared fault, yet still gets the fault itself.
  PackFault fault = control.fault;
  if (fault.kind != "none" && control.fault.times) {
    if (--*control.fault.times <= 0) control.fault = PackFault{};
  }
  return fault;
}

}  // namespace

// For a pack of 1000 bytes, "bytes=200-" and "bytes=200-5000" both give 200 to 999, "bytes=1000-"
// is unsatisfiable, and "bytes=300-200" or a list with a comma gives nullopt.
std::optional<ByteRange> parse_range(const std::optional<std::string>& header, uint64_t size) {
  if (!header || header->rfind("bytes=", 0) != 0) return std::nullopt;
  const std::string spec = header->substr(6);
  const size_t dash = spec.find('-');
  if (dash == std::string::npos || spec.find(',') != std::string::npos) return std::nullopt;
  const std::string first = spec.substr(0, dash);
  const std::string last = spec.substr(dash + 1);
  // Suffix ranges ("bytes=-500") are valid HTTP but no launcher asks for them; served whole.
  if (!all_digits(first) || (!last.empty() && !all_digits(last))) return std::nullopt;
  ByteRange range;
  range.first = std::stoull(first);
  if (!last.empty()) {
    range.last = std::stoull(last);
    // An invalid range is not an error in HTTP: the whole pack is the answer.
    if (range.last < range.first) return std::nullopt;
  }
  // Also catches an empty pack, so size - 1 below cannot wrap around.
  if (range.first >= size) {
    range.satisfiable = false;
    return range;
  }
  if (last.empty()) range.last = size - 1;
  range.last = std::min(range.last, size - 1);
  return range;
}

Result<std::unique_ptr<PackHost>, std::string> PackHost::start(PackResolver resolve,
                                                               PackHostControl& control) {
  std::unique_ptr<PackHost> host(new PackHost(std::move(resolve), control));
  // The raw pointer stays good when the unique_ptr is moved to the caller, since the host itself
  // does not move. Connections may arrive before listener_ is assigned; serve does not use that
  // field.
  auto listener = Listener::start([raw = host.get()](int fd) { raw->serve(fd); }, "pack host");
  if (!listener) return fail(std::move(listener).error());
  host->listener_ = std::move(listener).value();
  return host;
}

PackHost::PackHost(PackResolver resolve, PackHostControl& control)
    : resolve_(std::move(resolve)), control_(control) {}

PackHost::~PackHost() {
  stop();
}

uint16_t PackHost::port() const {
  return listener_->port();
}

void PackHost::stop() {
  // Set before the listener is stopped, so that the loops in serve see it and return while the
  // listener shuts down.
  stopping_ = true;
  // Null when start failed to get a listener and the half-built host is being destroyed.
  if (listener_) listener_->stop();
}

void PackHost::serve(int fd) {
  std::string buffer;
  char chunk[4096];
  Parsed parsed;
  while (!stopping_) {
    // Parses the whole buffer again after each read, as a request can arrive in pieces of any
    // size.
    parsed = parse_request(buffer, TransportLimits{});
    if (parsed.kind != Parsed::Kind::NeedMore) break;
    if (buffer.size() > kMaxHead) return;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    buffer.append(chunk, static_cast<size_t>(got));
  }
  if (parsed.kind == Parsed::Kind::Refused) {
    send_all(fd, small_reply(parsed.refusal, "bad request\n"));
    return;
  }
  // Reached with an unfinished request when the host stops during reading; there is nothing to
  // answer.
  if (parsed.kind != Parsed::Kind::Complete) return;
  const Request& request = parsed.request;
  PackServed served;
  served.path = request.path;
  served.range = header(request.headers, "Range");
  served.fault = "none";
  // The entry of this request in the record, while no reset has come in between.
  uint64_t epoch = 0;
  size_t index = 0;
  auto record = [&] {
    std::lock_guard lock(control_.mutex);
    // Keeps the record bounded. Clearing it makes the indexes held by running requests stale, so
    // this counts as a reset and bumps the epoch.
    if (control_.served.size() >= 10000) {
      control_.served.clear();
      ++control_.epoch;
    }
    epoch = control_.epoch;
    index = control_.served.size();
    control_.served.push_back(served);
  };
  auto count = [&](uint64_t bytes_sent) {
    std::lock_guard lock(control_.mutex);
    // Suppose a request is entry 3 and the record is cleared and refilled: without the epoch test
    // its next count would land on another request's entry 3.
    if (control_.epoch == epoch && index < control_.served.size()) {
      control_.served[index].bytes_sent = bytes_sent;
    }
  };

  if (request.method != "GET") {
    served.status = 405;
    record();
    send_all(fd, head(405, {{"Allow", "GET"}, {"Content-Length", "0"}}));
    return;
  }
  const PackLookup found = resolve_(request);
  if (!found.image) {
    served.status = found.status;
    record();
    send_all(
        fd, small_reply(found.status, found.status == 403 ? "link not valid\n" : "no such pack\n"));
    return;
  }
  const ZipImage& image = *found.image;
  // Taken only after the method and the lookup have passed, so a refused request does not use up
  // one of the fault's `times`.
  const PackFault fault = take_fault(control_);
  served.fault = fault.kind;
  if (fault.kind == "status") {
    served.status = fault.status;
    record();
    send_all(fd, small_reply(fault.status, "the pack host is not serving this now\n"));
    return;
  }

  // Treating the header as absent also rules out a 416. The record still shows the range that was
  // asked for.
  std::optional<ByteRange> range =
      fault.kind == "ignore-range" ? std::nullopt : parse_range(served.range, image.size());
  if (range && !range->satisfiable) {
    served.status = 416;
    record();
    send_all(fd, head(416, {{"Content-Range", "bytes */" + std::to_string(image.size())},
                            {"Content-Length", "0"}}));
    return;
  }
  const uint64_t first = range ? range->first : 0;
  // One past the last byte: "bytes=10-19" gives first 10, end 20 and a body of 10 bytes.
  const uint64_t end = range ? range->last + 1 : image.size();
  uint64_t body = end - first;  // bytes of the pack to send
  uint64_t extra = 0;           // bytes past the pack ("long")
  uint64_t stop_after = body;   // where "cut" and "stall" end the body
  // "short" and "long" change the announced Content-Length along with the body. "cut" and "stall"
  // leave it alone and only limit what is sent, so the client is left waiting for bytes it was
  // promised.
  if (fault.kind == "short") body = std::min(body, fault.after_bytes);
  if (fault.kind == "long") extra = fault.after_bytes;
  if (fault.kind == "cut" || fault.kind == "stall") stop_after = std::min(body, fault.after_bytes);

  served.status = range ? 206 : 200;
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", "application/zip"},
      {"Accept-Ranges", "bytes"},
      {"Content-Length", std::to_string(body + extra)}};
  if (range) {
    headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                              std::to_string(end - 1) + "/" +
                                              std::to_string(image.size()));
  }
  record();
  if (!send_all(fd, head(served.status, headers))) return;

  uint64_t rate;
  {
    std::lock_guard lock(control_.mutex);
    // Read once per request: a new rate applies to later requests, not to a transfer already
    // running.
    rate = control_.rate;
  }
  // About a twentieth of a second of data per block, which keeps a limited transfer even: 100000
  // bytes per second gives blocks of 5000. The lower bound of 512 avoids tiny sends at very low
  // rates.
  const size_t block_size =
      rate == 0 ? kBlock : static_cast<size_t>(std::clamp<uint64_t>(rate / 20, 512, kBlock));
  std::vector<char> block(block_size);
  const auto started = Clock::now();
  // For a 1000-byte body, "cut" after 100 gives 100, and "long" by 50 gives 1050.
  const uint64_t total = std::min(stop_after, body) + (stop_after < body ? 0 : extra);
  while (served.bytes_sent < total && !stopping_) {
    const size_t take =
        static_cast<size_t>(std::min<uint64_t>(block.size(), total - served.bytes_sent));
    const uint64_t at = served.bytes_sent;
    if (at < body) {
      // A block may straddle the end of the pack in a "long" answer; the part past it is filled
      // with X. Otherwise the fill range is empty.
      const size_t from_pack = static_cast<size_t>(std::min<uint64_t>(take, body - at));
      image.read(first + at, std::span(block.data(), from_pack));
      std::fill(block.begin() + static_cast<std::ptrdiff_t>(from_pack),
                block.begin() + static_cast<std::ptrdiff_t>(take), 'X');
    } else {
      std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take), 'X');
    }
    // The offset counts from the start of the body, not of the pack. With 262144-byte blocks,
    // offset 300000 falls in the second block at index 37856. XOR with a nonzero value is sure to
    // change the byte.
    if (fault.kind == "corrupt" && fault.after_bytes >= at && fault.after_bytes < at + take) {
      block[static_cast<size_t>(fault.after_bytes - at)] ^= 0x5A;
    }
    count(served.bytes_sent + take);
    if (!send_all(fd, std::string_view(block.data(), take))) {
      // Takes back the count announced before the failed send.
      count(served.bytes_sent);
      break;
    }
    served.bytes_sent += take;
    if (rate > 0) {
      // Sleeps until the average since the start is back at the rate.
      const auto due = started + std::chrono::microseconds(served.bytes_sent * 1000000 / rate);
      while (Clock::now() < due && !stopping_) {
        // Sleeps in slices of at most 50 ms so that a stop is noticed soon.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(50)));
      }
    }
  }
  // Skipped when the loop ended early through a failed send or a stop.
  if (fault.kind == "stall" && served.bytes_sent == total) {
    // Silent until the client gives up (it closes) or the host stops.
    const auto until = Clock::now() + kStallLimit;
    while (!stopping_ && Clock::now() < until) {
      pollfd wait{fd, POLLIN, 0};
      // The 100 ms timeout lets the loop look at stopping_. Bytes the client still sends are read
      // and dropped; a result of 0 or less means the connection is over.
      if (::poll(&wait, 1, 100) > 0) {
        char ignored;
        if (::recv(fd, &ignored, 1, 0) <= 0) break;
      }
    }
  }
}

}  // namespace mavlet::sandbox
