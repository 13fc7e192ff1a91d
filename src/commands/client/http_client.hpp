#pragma once
// The HTTP client of the core, on libcurl. Every operation builds its own client (a new easy
// handle: no connection, cookie or cache is shared between operations) and drops it when done; the
// one resend after a token refresh goes over the same client.
//
// The service's clients: User-Agent "MavletLauncher/{version}", Accept "*/*", HTTP/1.1 only,
// TLS 1.2 or later checked against the root certificates compiled into the program (never the
// system store), host names checked, https only unless `MAVLET_CORE_URL` asks for plain http (also
// for redirect targets), at most 10 redirects and none to another origin (a redirect that leaves
// the service would carry the request's body there: the password of a sign-in, the refresh token),
// the proxy variables of the environment, no Accept-Encoding, no cookies, paths sent exactly as
// given. The client writes no diagnostics of its own.
//
// The pack host's clients are the same but for redirects, which may lead to any origin (a pack
// host hands downloads on to its mirrors; its requests carry no secret, and Authorization is never
// carried to another origin).
//
// The self-update builds its clients with settings of its own (ClientSettings): the system's
// trust store, its own User-Agent, https only, a connect limit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/client/http_text.hpp"
#include "lib/app_error.hpp"

namespace mavlet {

// Whole-request limits of the service's operations: every request, and the attachment upload.
inline constexpr int kRequestSeconds = 30;
inline constexpr int kUploadSeconds = 180;

inline constexpr std::string_view kUserAgent = "MavletLauncher/" MAVLET_VERSION;

// A reply read whole (ReadWhole) may be this long at most: the service's largest answers (a page
// of the catalogue, the library) are some hundred KiB, and one of a hundred MB would otherwise be
// held, parsed and handed to the page whole. A longer body fails the request (Upstream) instead of
// giving part of it.
inline constexpr std::size_t kWholeBodyCap = 8 * 1024 * 1024;

// Where a client follows redirects to.
enum class Redirects {
  // The service's requests: only within the origin (scheme, host and port) of the request; a
  // redirect elsewhere fails with Network before anything is sent there.
  same_origin,
  // A pack host's or the update's downloads: anywhere the protocols allow.
  any,
};

// Whose certificate authorities a client trusts.
enum class Trust {
  // The roots compiled into the program: every exchange with the service.
  BuiltIn,
  // The system's store, or the file and folder that `SSL_CERT_FILE` and `SSL_CERT_DIR` name when
  // set (the OpenSSL convention): the self-update, whose bundles carry a signature of their own.
  System,
};

struct ClientSettings {
  // The whole-request limit of every request whose body is not streamed.
  int seconds = kRequestSeconds;
  // Above 0: connecting may take at most this long, whatever the whole-request limit.
  int connect_seconds = 0;
  Trust trust = Trust::BuiltIn;
  std::string user_agent = std::string(kUserAgent);
  // Plain http refused, for redirect targets too.
  bool https_only = true;
  Redirects redirects = Redirects::any;
};

struct HttpHeader {
  std::string name;
  std::string value;
  // A secret (the bearer token). No failure text of the client carries any header value; the mark
  // keeps it that way for whatever diagnostics are ever added.
  bool sensitive = false;
  bool operator==(const HttpHeader&) const = default;
};

struct HttpBody {
  std::string bytes;
  // Sent as Content-Type unless the request's headers already carry one; empty: none at all.
  std::string content_type;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Appended to the URL's query in this order, form-URL-encoded; none: the URL is left as given.
  std::vector<QueryPair> query;
  std::vector<HttpHeader> headers;
  std::optional<HttpBody> body;
  // Sends "Range: bytes={range_from}-" to continue a partial download.
  std::optional<std::uint64_t> range_from;
};

struct HttpReply {
  int status = 0;
  // The reason phrase exactly as the peer sent it (may be empty or made up).
  std::string reason;
  // The final reply's header lines in order, names as sent, values without surrounding blanks.
  std::vector<HttpHeader> headers;
  std::string body;
  // ReadAtMost: the body went past the cap; `body` holds the first `max_bytes` bytes only.
  bool over_cap = false;
  // The body was dropped unread after the headers.
  bool dropped = false;
  // StreamBody: the sink or the stop check ended the transfer early. A stop before the final
  // headers arrived leaves `status` at 0.
  bool stopped = false;

  // The value of the first header of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
};

// How `send` treats the body of the final reply.
// The whole body, at most kWholeBodyCap bytes.
struct ReadWhole {};
struct ReadAtMost {
  std::size_t max_bytes = 0;
};
struct DropUnread {};

enum class ChunkVerdict { Continue, Stop };

// Hands the body to the caller chunk by chunk as it arrives; nothing is kept in the reply. Instead
// of the client's whole-request limit, a long transfer is bounded by a connect limit and a limit on
// silence: it fails with Network once no byte has moved for `stall_seconds`.
struct StreamBody {
  // Called once with the final reply's status and headers, before its first chunk; Stop ends the
  // transfer there (the reply comes back `stopped`, with its status and headers). May be empty.
  std::function<ChunkVerdict(const HttpReply& head)> on_head;
  // A sink that fails (a chunk it cannot write) keeps its own error and answers Stop; a sink that
  // throws ends the transfer with Network.
  std::function<ChunkVerdict(std::string_view chunk)> on_chunk;
  // Asked with every chunk and about once a second while nothing arrives; true stops the transfer.
  // May be empty.
  std::function<bool()> should_stop;
  // Called at the same moments, before should_stop: after the chunks of each read from the
  // connection, and while the host is silent. A sink that gathers chunks into larger writes hands
  // them on here, so that what has arrived does not wait for more. May be empty.
  std::function<void()> between_reads;
  int connect_seconds = kRequestSeconds;
  int stall_seconds = kRequestSeconds;
};

using BodyHandling = std::variant<ReadWhole, ReadAtMost, DropUnread, StreamBody>;

struct SendOptions {
  SendOptions() = default;
  // `{ReadAtMost{n}}`, `{StreamBody{...}, is_success}`, `{ReadWhole{}, not_401}`.
  SendOptions(BodyHandling handling, std::function<bool(int status)> read_if = {})
      : body(std::move(handling)), read_body_if(std::move(read_if)) {}

  BodyHandling body = ReadWhole{};
  // Replies whose status this refuses are dropped unread whatever `body` says: a 401 before the
  // token refresh, a failure that is mapped by its status alone. Empty: every final reply goes to
  // `body`.
  std::function<bool(int status)> read_body_if;
};

class HttpClient {
 public:
  // A new client whose requests may take `seconds` in all (connecting, sending, the whole reply).
  // https only is read from `MAVLET_CORE_URL` now. Network when libcurl cannot give a handle or
  // `seconds` is not positive (libcurl would read 0 as "no limit"). The service's requests keep
  // to its origin; a pack host's client passes Redirects::any.
  static Outcome<HttpClient> build(int seconds, Redirects redirects = Redirects::same_origin);
  // A client with settings of its own; Network as above.
  static Outcome<HttpClient> build(ClientSettings settings);

  // Sends one request and returns the final reply, whatever its status. Network for every failure
  // of the exchange: a URL or header the client refuses (then nothing is sent), a refused scheme,
  // no connection, the time limit, a reply cut short, a redirect the client does not follow.
  // Upstream for a body read whole that is longer than kWholeBodyCap. One request at a time per
  // client.
  Outcome<HttpReply> send(const HttpRequest& request, const SendOptions& options = {});

  bool https_only() const { return settings_.https_only; }

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

 private:
  struct Handle;
  HttpClient(std::unique_ptr<Handle> handle, ClientSettings settings);

  std::unique_ptr<Handle> handle_;
  ClientSettings settings_;
};

}  // namespace mavlet
