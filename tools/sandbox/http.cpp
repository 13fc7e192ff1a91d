/*
 * Parses request targets into an encoded path and decoded query pairs, and looks up headers, query
 * values and reason phrases. A target is cut at its separators before the pieces are decoded, so
 * an escaped "/", "&" or "=" never acts as a separator. Malformed escapes travel upwards as
 * nullopt, except in the building of a request record, which always yields a record.
 */
#include "http.hpp"

#include <algorithm>
#include <cctype>

#include "lib/ascii.hpp"

namespace mavlet::sandbox {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Negative, so that it can't be mistaken for a digit's value, 0 to 15.
  return -1;
}

}  // namespace

std::optional<std::string> header(const Pairs& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: in "%4" the size is 2 and 0 + 2 reaches it, so the
      // escape is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For "%2F" this is 2 * 16 + 15 = 47, the slash. The result isn't scanned again, so "%2541"
      // gives "%41" and not "A".
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<Target> parse_target(std::string_view target) {
  if (target.empty() || target.front() != '/') return std::nullopt;
  // A fragment never belongs in a request target; a client that sends one is faulty.
  if (target.find('#') != std::string_view::npos) return std::nullopt;
  Target out;
  size_t question = target.find('?');
  out.path = std::string(target.substr(0, question));
  // Called only to check the escapes. The path itself stays encoded, so that a later split can
  // still tell "%2F" from a real slash.
  if (!path_segments(out.path)) return std::nullopt;
  if (question == std::string_view::npos) return out;
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    // Empty pairs, as in "a=1&&b=2" or after a trailing "&", are skipped and not refused.
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    auto key = percent_decode(pair.substr(0, eq), true);
    // The first "=" divides the pair, so "a=b=c" has the value "b=c"; a key without "=" gets an
    // empty value.
    auto value = percent_decode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    out.query.emplace_back(std::move(*key), std::move(*value));
  }
  return out;
}

Request make_request(std::string method, std::string target, Pairs headers, std::string body) {
  Request request;
  request.method = std::move(method);
  request.target = std::move(target);
  // Parses the stored copy, since the parameter has been moved from by now.
  if (auto parsed = parse_target(request.target)) {
    request.path = std::move(parsed->path);
    request.query = std::move(parsed->query);
  } else {
    // A target that can't be parsed still gives a record: the path is then the whole target, with
    // any "?" part, and the query stays empty.
    request.path = request.target;
  }
  request.headers = std::move(headers);
  request.body = std::move(body);
  return request;
}

std::optional<std::vector<std::string>> path_segments(std::string_view path) {
  std::vector<std::string> segments;
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string_view rest = path.substr(1);
  // Runs at least once and also keeps what follows the last slash, so "/" gives one empty segment
  // and never an empty list.
  while (true) {
    size_t slash = rest.find('/');
    auto segment = percent_decode(rest.substr(0, slash), false);
    if (!segment) return std::nullopt;
    segments.push_back(std::move(*segment));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return segments;
}

std::vector<std::string> query_values(const Pairs& query, std::string_view key) {
  std::vector<std::string> values;
  for (const auto& [k, v] : query) {
    if (k == key) values.push_back(v);
  }
  return values;
}

}  // namespace mavlet::sandbox
