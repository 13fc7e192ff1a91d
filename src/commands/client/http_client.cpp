#include "commands/client/http_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "commands/client/endpoint.hpp"
#include "commands/client/root_certificates.hpp"
#include "lib/ascii.hpp"

namespace mavlet {

struct HttpClient::Handle {
  CURL* curl;
  // libcurl writes its failure text here; it must live as long as the handle.
  char error_text[CURL_ERROR_SIZE] = {};
  explicit Handle(CURL* easy) : curl(easy) {}
  ~Handle() { curl_easy_cleanup(curl); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

namespace {

using Clock = std::chrono::steady_clock;

// Redirects followed in a row before the request fails.
constexpr long kMaxRedirects = 10;

// The receive buffer of a streamed body (libcurl's own is 16 KiB).
constexpr long kStreamBufferBytes = 512 * 1024;

// RFC 9110 token characters, for header names and methods.
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(ch) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool has_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (ascii_iequals(header.name, name)) return true;
  }
  return false;
}

// The URL with the query pairs appended to its query, before any fragment.
std::string url_with_query(const std::string& url, const std::vector<QueryPair>& query) {
  if (query.empty()) return url;
  const std::size_t hash = url.find('#');
  std::string head = url.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
  const std::size_t question = head.find('?');
  if (question == std::string::npos) {
    head += '?';
  } else if (question + 1 < head.size()) {
    head += '&';
  }
  head += encode_query(query);
  return head + fragment;
}

struct CurlUrl {
  CURLU* url = curl_url();
  ~CurlUrl() { curl_url_cleanup(url); }
  CurlUrl() = default;
  CurlUrl(const CurlUrl&) = delete;
  CurlUrl& operator=(const CurlUrl&) = delete;
};

// The URL's scheme in lower case, or the reason the URL is refused. Parsed without libcurl's
// scheme guessing, which would turn "mavlet.ir/api" into an http:// address.
Result<std::string, std::string> url_scheme(const std::string& url) {
  CurlUrl parsed;
  if (parsed.url == nullptr) return fail(std::string("out of memory"));
  const CURLUcode set = curl_url_set(parsed.url, CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS);
  if (set != CURLUE_OK) return fail(std::string("invalid URL: ") + curl_url_strerror(set));
  char* scheme = nullptr;
  if (curl_url_get(parsed.url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
    return fail(std::string("invalid URL: no scheme"));
  }
  std::string text(scheme);
  curl_free(scheme);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// An absolute URL and its origin ("{scheme}://{host}:{port}", scheme and host in lower case, the
// port always written), or none for a text that is no URL.
struct Target {
  std::string url;
  std::string origin;
};

// `reference` (a Location value, or empty for `base` itself) resolved against `base` as libcurl
// resolves the redirects it follows.
std::optional<Target> resolve_target(const std::string& base, const std::string& reference) {
  CurlUrl parsed;
  if (parsed.url == nullptr) return std::nullopt;
  if (curl_url_set(parsed.url, CURLUPART_URL, base.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  if (!reference.empty() &&
      curl_url_set(parsed.url, CURLUPART_URL, reference.c_str(),
                   CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(parsed.url, which, &text, flags) != CURLUE_OK || text == nullptr) {
      return std::nullopt;
    }
    std::string out(text);
    curl_free(text);
    return out;
  };
  const auto url = part(CURLUPART_URL, 0);
  const auto scheme = part(CURLUPART_SCHEME, 0);
  const auto host = part(CURLUPART_HOST, 0);
  const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!url || !scheme || !host || !port) return std::nullopt;
  return Target{*url, ascii_lower(*scheme) + "://" + ascii_lower(*host) + ":" + *port};
}

// The header lines of the final reply and how its body is taken, shared with the callbacks.
struct Exchange {
  const SendOptions& options;
  Redirects redirects;
  // The URL whose reply is arriving now and the origin of the request, for Redirects::same_origin.
  std::string current_url;
  std::string origin;
  HttpReply reply;

  // The response whose header lines are arriving now (after redirects and interim replies, the
  // final one).
  int status = 0;
  std::string reason;
  std::vector<HttpHeader> headers;
  std::string location;  // of the response arriving now; empty: none
  bool final_headers_done = false;

  enum class End {
    Running,
    Dropped,
    OverCap,
    Stopped,
    Stalled,
    Threw,
    LeftOrigin,
    TooLarge
  } end = End::Running;
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;

  Exchange(const SendOptions& send_options, Redirects follow)
      : options(send_options), redirects(follow) {}
};

void take_status_line(Exchange& exchange, std::string_view line) {
  exchange.status = 0;
  exchange.reason.clear();
  exchange.headers.clear();
  exchange.location.clear();
  // "HTTP/1.1 200 OK": the version, one blank, three digits, then the phrase after one blank.
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view rest = line.substr(blank + 1);
  int code = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
    code = code * 10 + (rest[digits] - '0');
    ++digits;
  }
  exchange.status = code;
  rest.remove_prefix(digits);
  if (!rest.empty() && rest.front() == ' ') exchange.reason = std::string(rest.substr(1));
}

// Whether the reply whose headers just ended is the one the caller gets: interim replies (1xx)
// and redirects that libcurl is about to follow are not.
bool is_final(const Exchange& exchange) {
  if (exchange.status < 200) return false;
  return !(exchange.status >= 300 && exchange.status < 400 && !exchange.location.empty());
}

// Whether libcurl may follow the redirect whose headers just ended: always, unless the client
// keeps to the request's origin and the target lies elsewhere (or is no URL at all).
bool may_follow(Exchange& exchange) {
  if (exchange.redirects == Redirects::any) return true;
  const auto target = resolve_target(exchange.current_url, exchange.location);
  if (!target || target->origin != exchange.origin) return false;
  exchange.current_url = target->url;
  return true;
}

bool drops_body(const Exchange& exchange) {
  if (std::holds_alternative<DropUnread>(exchange.options.body)) return true;
  const auto& read_if = exchange.options.read_body_if;
  return read_if && !read_if(exchange.status);
}

size_t take_header(Exchange& exchange, char* data, size_t size, size_t count) {
  const std::size_t length = size * count;
  // Trailer lines of a chunked body come here too; they belong to no reply the caller reads.
  if (exchange.final_headers_done) return length;
  exchange.last_activity = Clock::now();
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  if (line.starts_with("HTTP/")) {
    take_status_line(exchange, line);
  } else if (line.empty()) {
    if (!is_final(exchange)) {
      if (exchange.status < 300 || may_follow(exchange)) return length;
      // Ended before libcurl follows it: the request (its body above all) never goes there.
      exchange.end = Exchange::End::LeftOrigin;
      return 0;
    }
    exchange.final_headers_done = true;
    exchange.reply.status = exchange.status;
    exchange.reply.reason = std::move(exchange.reason);
    exchange.reply.headers = std::move(exchange.headers);
    if (drops_body(exchange)) {
      // Ending the transfer here spares reading a body nobody looks at (and waiting for it); the
      // connection is closed, which costs nothing since no client outlives its operation.
      exchange.reply.dropped = true;
      exchange.end = Exchange::End::Dropped;
      return 0;
    }
    const auto* stream = std::get_if<StreamBody>(&exchange.options.body);
    if (stream && stream->on_head && stream->on_head(exchange.reply) == ChunkVerdict::Stop) {
      exchange.reply.stopped = true;
      exchange.end = Exchange::End::Stopped;
      return 0;
    }
  } else if (line.front() == ' ' || line.front() == '\t') {
    // An obsolete folded line continues the previous header's value, joined by one blank. The
    // join is trimmed again: an empty first or last line would otherwise leave a blank at an end,
    // and readers compare values such as Content-Type as they stand.
    if (!exchange.headers.empty()) {
      std::string& value = exchange.headers.back().value;
      value += ' ';
      value += trim_ows(line);
      value = std::string(trim_ows(value));
    }
  } else {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    HttpHeader header{std::string(line.substr(0, colon)),
                      std::string(trim_ows(line.substr(colon + 1))), false};
    if (ascii_iequals(header.name, "Location") && exchange.location.empty()) {
      exchange.location = header.value;
    }
    exchange.headers.push_back(std::move(header));
  }
  return length;
}

size_t take_body(Exchange& exchange, char* data, size_t size, size_t count) {
  const std::size_t length = size * count;
  if (!exchange.final_headers_done) return length;
  exchange.last_activity = Clock::now();
  const std::string_view chunk(data, length);
  HttpReply& reply = exchange.reply;
  if (const auto* cap = std::get_if<ReadAtMost>(&exchange.options.body)) {
    const std::size_t room = cap->max_bytes - reply.body.size();
    if (chunk.size() > room) {
      reply.body.append(chunk.substr(0, room));
      reply.over_cap = true;
      exchange.end = Exchange::End::OverCap;
      return 0;
    }
    reply.body.append(chunk);
  } else if (const auto* stream = std::get_if<StreamBody>(&exchange.options.body)) {
    if (stream->on_chunk && stream->on_chunk(chunk) == ChunkVerdict::Stop) {
      reply.stopped = true;
      exchange.end = Exchange::End::Stopped;
      return 0;
    }
  } else if (std::holds_alternative<ReadWhole>(exchange.options.body)) {
    if (chunk.size() > kWholeBodyCap - reply.body.size()) {
      exchange.end = Exchange::End::TooLarge;
      return 0;
    }
    reply.body.append(chunk);
  } else {
    return 0;
  }
  return length;
}

int check_progress(Exchange& exchange, curl_off_t down, curl_off_t up) {
  const auto now = Clock::now();
  if (down != exchange.last_down || up != exchange.last_up) {
    exchange.last_down = down;
    exchange.last_up = up;
    exchange.last_activity = now;
  }
  const auto* stream = std::get_if<StreamBody>(&exchange.options.body);
  if (stream == nullptr) return 0;
  if (stream->between_reads) stream->between_reads();
  if (stream->should_stop && stream->should_stop()) {
    exchange.reply.stopped = true;
    exchange.end = Exchange::End::Stopped;
    return 1;
  }
  if (now - exchange.last_activity >= std::chrono::seconds(stream->stall_seconds)) {
    exchange.end = Exchange::End::Stalled;
    return 1;
  }
  return 0;
}

// The callbacks run inside libcurl's C frames, which no exception may cross: a throwing caller
// sink, or memory running out while the body grows, ends the transfer as a failure instead.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  try {
    return take_header(exchange, data, size, count);
  } catch (...) {
    exchange.end = Exchange::End::Threw;
    return 0;
  }
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  try {
    return take_body(exchange, data, size, count);
  } catch (...) {
    exchange.end = Exchange::End::Threw;
    return 0;
  }
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& exchange = *static_cast<Exchange*>(user);
  try {
    return check_progress(exchange, down, up);
  } catch (...) {
    exchange.end = Exchange::End::Threw;
    return 1;
  }
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  bool add(const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) return false;
    list = longer;
    return true;
  }
};

// The proxy for a plain-http URL where libcurl would miss it. libcurl reads only the lower-case
// http_proxy, a guard for CGI programs, where HTTP_PROXY can come from a request header; the
// launcher is no CGI program and honours both spellings like every other proxy variable.
std::optional<std::string> upper_case_http_proxy(std::string_view scheme) {
  if (scheme != "http" || std::getenv("http_proxy") != nullptr) return std::nullopt;
  const char* upper = std::getenv("HTTP_PROXY");
  if (upper == nullptr || *upper == '\0') return std::nullopt;
  return std::string(upper);
}

// Why a header would be refused before anything is sent: a name that is not a token, or a value
// with CR, LF, DEL or another control byte but tab.
std::optional<std::string> header_fault(const HttpHeader& header) {
  // libcurl passes header lines through as given, so a line break in a value (a token read from
  // the store, say) would end the header and let the rest be read as further headers.
  if (!is_token(header.name)) return "header name is not a token";
  for (const char ch : header.value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      return "value of header " + header.name + " holds a control character";
    }
  }
  return std::nullopt;
}

#define MAVLET_SETOPT(option, value)                                          \
  do {                                                                        \
    const CURLcode set_code = curl_easy_setopt(curl, option, value);          \
    if (set_code != CURLE_OK) {                                               \
      return fail(AppError::network(std::string("cannot set " #option ": ") + \
                                    curl_easy_strerror(set_code)));           \
    }                                                                         \
  } while (false)

}  // namespace

std::optional<std::string> HttpReply::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (ascii_iequals(h.name, name)) return h.value;
  }
  return std::nullopt;
}

HttpClient::HttpClient(std::unique_ptr<Handle> handle, ClientSettings settings)
    : handle_(std::move(handle)), settings_(std::move(settings)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Outcome<HttpClient> HttpClient::build(int seconds, Redirects redirects) {
  ClientSettings settings;
  settings.seconds = seconds;
  settings.https_only = mavlet::https_only();
  settings.redirects = redirects;
  return build(std::move(settings));
}

Outcome<HttpClient> HttpClient::build(ClientSettings settings) {
  // libcurl's global set-up is not safe to race with the first handles of other threads.
  static std::once_flag global_init;
  static CURLcode global_code = CURLE_OK;
  std::call_once(global_init, [] { global_code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_code != CURLE_OK) {
    return fail(AppError::network(std::string("libcurl: ") + curl_easy_strerror(global_code)));
  }
  if (settings.seconds <= 0 || settings.connect_seconds < 0) {
    return fail(AppError::network("time limit must be at least one second"));
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail(AppError::network("libcurl: no easy handle"));
  return HttpClient(std::make_unique<Handle>(curl), std::move(settings));
}

Outcome<HttpReply> HttpClient::send(const HttpRequest& request, const SendOptions& options) {
  // Everything that can be refused is checked before libcurl is touched, so nothing is sent.
  if (!is_token(request.method)) return fail(AppError::network("method is not a token"));
  const std::string url = url_with_query(request.url, request.query);
  auto scheme = url_scheme(url);
  if (!scheme) return fail(AppError::network(scheme.error()));
  Exchange exchange(options, settings_.redirects);
  if (settings_.redirects == Redirects::same_origin) {
    const auto target = resolve_target(url, {});
    if (!target) return fail(AppError::network("invalid URL"));
    exchange.current_url = target->url;
    exchange.origin = target->origin;
  }

  std::vector<HttpHeader> headers;
  if (!has_header(request.headers, "Accept")) headers.push_back({"Accept", "*/*", false});
  headers.insert(headers.end(), request.headers.begin(), request.headers.end());
  const bool has_content_type = has_header(headers, "Content-Type");
  if (request.body && !request.body->content_type.empty() && !has_content_type) {
    headers.push_back({"Content-Type", request.body->content_type, false});
  }
  if (request.range_from) {
    headers.push_back({"Range", "bytes=" + std::to_string(*request.range_from) + "-", false});
  }
  for (const auto& header : headers) {
    if (auto fault = header_fault(header)) return fail(AppError::network(*fault));
  }

  const auto* stream = std::get_if<StreamBody>(&options.body);
  if (stream && (stream->connect_seconds <= 0 || stream->stall_seconds <= 0)) {
    return fail(AppError::network("stream limits must be at least one second"));
  }

  HeaderList list;
  bool listed = true;
  for (const auto& header : headers) {
    // "Name:" alone would remove a header in libcurl; "Name;" sends it with an empty value.
    listed = listed &&
             list.add(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  const std::string method = request.method;
  const bool sends_body =
      request.body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  if (sends_body && !has_header(headers, "Content-Type")) {
    // libcurl would otherwise label every body application/x-www-form-urlencoded.
    listed = listed && list.add("Content-Type:");
  }
  // libcurl asks larger bodies to wait for "100 Continue", which many servers never send; the
  // request would then idle for a second before the body goes out.
  listed = listed && list.add("Expect:");
  if (!listed) return fail(AppError::network("out of memory"));

  CURL* curl = handle_->curl;
  // A reset keeps the live connections of this client (the resend after a token refresh reuses
  // them) and clears whatever the previous request set.
  curl_easy_reset(curl);
  char* error_text = handle_->error_text;
  error_text[0] = '\0';
  const char* protocols = settings_.https_only ? "https" : "http,https";
  const std::string_view pem = root_certificates_pem();
  curl_blob roots{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};

  MAVLET_SETOPT(CURLOPT_URL, url.c_str());
  MAVLET_SETOPT(CURLOPT_ERRORBUFFER, error_text);
  MAVLET_SETOPT(CURLOPT_NOSIGNAL, 1L);
  MAVLET_SETOPT(CURLOPT_PROTOCOLS_STR, protocols);
  MAVLET_SETOPT(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  MAVLET_SETOPT(CURLOPT_FOLLOWLOCATION, 1L);
  MAVLET_SETOPT(CURLOPT_MAXREDIRS, kMaxRedirects);
  MAVLET_SETOPT(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  MAVLET_SETOPT(CURLOPT_PATH_AS_IS, 1L);
  MAVLET_SETOPT(CURLOPT_USERAGENT, settings_.user_agent.c_str());
  MAVLET_SETOPT(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  MAVLET_SETOPT(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // TLS: 1.2 or later, peer and host name checked, for the server and an https proxy alike.
  MAVLET_SETOPT(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  MAVLET_SETOPT(CURLOPT_SSL_VERIFYPEER, 1L);
  MAVLET_SETOPT(CURLOPT_SSL_VERIFYHOST, 2L);
  MAVLET_SETOPT(CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  MAVLET_SETOPT(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  MAVLET_SETOPT(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  const char* cert_file = std::getenv("SSL_CERT_FILE");
  const char* cert_dir = std::getenv("SSL_CERT_DIR");
  if (settings_.trust == Trust::BuiltIn) {
    // The compiled-in roots only. The file and folder settings are cleared because libcurl
    // otherwise adds the system bundle it was built with.
    MAVLET_SETOPT(CURLOPT_CAINFO, static_cast<char*>(nullptr));
    MAVLET_SETOPT(CURLOPT_CAPATH, static_cast<char*>(nullptr));
    MAVLET_SETOPT(CURLOPT_CAINFO_BLOB, &roots);
    MAVLET_SETOPT(CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
    MAVLET_SETOPT(CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
    MAVLET_SETOPT(CURLOPT_PROXY_CAINFO_BLOB, &roots);
  } else {
    // libcurl's own default is the system bundle it was built with; the OpenSSL variables
    // replace it, as they do for every other OpenSSL program of the system.
    if (cert_file != nullptr && *cert_file != '\0') {
      MAVLET_SETOPT(CURLOPT_CAINFO, cert_file);
      MAVLET_SETOPT(CURLOPT_PROXY_CAINFO, cert_file);
    }
    if (cert_dir != nullptr && *cert_dir != '\0') {
      MAVLET_SETOPT(CURLOPT_CAPATH, cert_dir);
      MAVLET_SETOPT(CURLOPT_PROXY_CAPATH, cert_dir);
    }
  }
  if (const auto proxy = upper_case_http_proxy(*scheme)) {
    MAVLET_SETOPT(CURLOPT_PROXY, proxy->c_str());
  }

  if (stream) {
    MAVLET_SETOPT(CURLOPT_CONNECTTIMEOUT, static_cast<long>(stream->connect_seconds));
    // Larger receive reads than libcurl's 16 KiB: a pack of a gigabyte otherwise costs tens of
    // thousands of calls into the sink and writes to the disk per second on a fast line.
    MAVLET_SETOPT(CURLOPT_BUFFERSIZE, kStreamBufferBytes);
  } else {
    MAVLET_SETOPT(CURLOPT_TIMEOUT, static_cast<long>(settings_.seconds));
    if (settings_.connect_seconds > 0) {
      MAVLET_SETOPT(CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connect_seconds));
    }
  }
  MAVLET_SETOPT(CURLOPT_HEADERFUNCTION, &on_header);
  MAVLET_SETOPT(CURLOPT_HEADERDATA, &exchange);
  MAVLET_SETOPT(CURLOPT_WRITEFUNCTION, &on_body);
  MAVLET_SETOPT(CURLOPT_WRITEDATA, &exchange);
  MAVLET_SETOPT(CURLOPT_XFERINFOFUNCTION, &on_progress);
  MAVLET_SETOPT(CURLOPT_XFERINFODATA, &exchange);
  MAVLET_SETOPT(CURLOPT_NOPROGRESS, 0L);
  MAVLET_SETOPT(CURLOPT_HTTPHEADER, list.list);

  static const std::string kNoBytes;
  const std::string& body = request.body ? request.body->bytes : kNoBytes;
  if (method == "GET" && !request.body) {
    MAVLET_SETOPT(CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD" && !request.body) {
    MAVLET_SETOPT(CURLOPT_NOBODY, 1L);
  } else {
    // A real POST lets libcurl turn it into a GET on a 301, 302 or 303 as browsers do; every
    // other method goes out under its own name.
    if (method == "POST") {
      MAVLET_SETOPT(CURLOPT_POST, 1L);
    } else {
      MAVLET_SETOPT(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (sends_body) {
      MAVLET_SETOPT(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      MAVLET_SETOPT(CURLOPT_POSTFIELDS, body.data());
    }
  }

  const CURLcode code = curl_easy_perform(curl);
  // Nothing of this request may be reached through the handle once `send` has returned.
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
  switch (exchange.end) {
    case Exchange::End::Dropped:
    case Exchange::End::OverCap:
    case Exchange::End::Stopped:
      return std::move(exchange.reply);
    case Exchange::End::Stalled:
      return fail(AppError::network("no data for " + std::to_string(stream->stall_seconds) + " s"));
    case Exchange::End::Threw:
      return fail(AppError::network("the reply could not be taken in"));
    case Exchange::End::LeftOrigin:
      return fail(
          AppError::network("redirect to another origin not followed: " + exchange.location));
    case Exchange::End::TooLarge:
      return fail(AppError::upstream("reply larger than " +
                                     std::to_string(kWholeBodyCap / (1024 * 1024)) + " MiB"));
    case Exchange::End::Running:
      break;
  }
  if (code != CURLE_OK) {
    std::string cause = curl_easy_strerror(code);
    if (error_text[0] != '\0') cause += std::string(": ") + error_text;
    return fail(AppError::network(std::move(cause)));
  }
  if (!exchange.final_headers_done) return fail(AppError::network("no reply"));
  return std::move(exchange.reply);
}

}  // namespace mavlet
