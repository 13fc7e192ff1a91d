#pragma once
// The plain records that pass between a transport and the local service: one request in, one
// response out. Everything the service does is a function from the first to the second, so the
// handlers are tested without sockets and any transport can carry them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mavlet::sandbox {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // "GET", "POST", ... as sent (methods are case-sensitive)
  std::string target;  // the request target as sent: "/api/v1/catalog?page=1"
  std::string path;    // the target up to "?", still percent-encoded
  Pairs query;         // the decoded query pairs in the order sent
  Pairs headers;       // names as sent; look them up with `header`
  std::string body;    // the whole body, de-chunked
};

struct Response {
  int status = 200;
  Pairs headers;
  std::string body;
};

// The first header of that name, compared without regard to ASCII case.
std::optional<std::string> header(const Pairs& headers, std::string_view name);

// The standard reason phrase of a status code, or "Unknown" for codes without one.
std::string_view reason_phrase(int status);

// Decodes %XX escapes; with `plus_is_space` also "+" as a blank (form encoding). Nullopt for a
// malformed escape, so that a broken request is refused instead of being read differently.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

// Splits a request target into its path and decoded query pairs; nullopt when it is not an
// origin-form target ("/..." ) or an escape is malformed.
struct Target {
  std::string path;
  Pairs query;
};
std::optional<Target> parse_target(std::string_view target);

// A request record from its parts, for the handler tests and for transports.
Request make_request(std::string method, std::string target, Pairs headers = {},
                     std::string body = {});

// The path split at "/" with every segment percent-decoded (a "%2F" stays inside its segment);
// nullopt for a malformed escape. "/a/b" gives {"a", "b"}, "/a/" gives {"a", ""}.
std::optional<std::vector<std::string>> path_segments(std::string_view path);

// All values of a query key, in the order sent.
std::vector<std::string> query_values(const Pairs& query, std::string_view key);

}  // namespace mavlet::sandbox
