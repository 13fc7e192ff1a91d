#pragma once
// URLs as the WHATWG URL Standard parses and writes them: the basic URL parser for absolute URLs
// (no base URL: a relative reference is a failure), the serializer, the origin, and the parts the
// URL interface of a browser shows. Host names go through UTS #46 via libidn2.
//
// Everything works on UTF-8. Ill-formed UTF-8 in the input reads as U+FFFD, the way a lone
// surrogate does in a browser, so every input has one well-defined outcome.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace mavlet {

// Why a text is no URL: the Standard's validation errors that end parsing.
enum class UrlFailure {
  MissingScheme,  // no "scheme:" in front, and there is no base URL to resolve against
  HostMissing,
  PortOutOfRange,
  PortInvalid,
  DomainToAscii,
  DomainInvalidCodePoint,
  HostInvalidCodePoint,
  Ipv4TooManyParts,
  Ipv4NonNumericPart,
  Ipv4OutOfRangePart,
  Ipv6Unclosed,
  Ipv6InvalidCompression,
  Ipv6TooManyPieces,
  Ipv6MultipleCompression,
  Ipv6InvalidCodePoint,
  Ipv6TooFewPieces,
  Ipv4InIpv6TooManyPieces,
  Ipv4InIpv6InvalidCodePoint,
  Ipv4InIpv6OutOfRangePart,
  Ipv4InIpv6TooFewParts,
};

// The Standard's name of the error, such as "host-missing" or "IPv6-unclosed".
std::string_view url_failure_name(UrlFailure failure);

// A parsed URL. Every text is ASCII and already percent-encoded where the Standard says so.
struct Url {
  std::string scheme;  // lower case, without the ":"
  std::string username;
  std::string password;
  // The serialised host: a domain in its ASCII form, a dotted IPv4 address, "[" IPv6 "]", an
  // opaque host, or "" (the empty host of "file:///"); nullopt when the URL has no host at all.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // nullopt when absent or the scheme's default
  // The path segments ("/a/b" is {"a", "b"}), unless the URL has an opaque path instead
  // ("mailto:someone@example.com", "javascript:void(0)").
  std::vector<std::string> path;
  std::optional<std::string> opaque_path;
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  bool operator==(const Url&) const = default;
};

// Parses an absolute URL.
Result<Url, UrlFailure> parse_url(std::string_view input);

// The URL as text (the `href`); parsing it again gives the same URL.
std::string serialize_url(const Url& url);

// "/a/b" for a path of segments, the opaque path as it is otherwise.
std::string serialize_path(const Url& url);

// "https://example.com:8443" for the network schemes, the origin of the inner URL for "blob:",
// and "null" (an opaque origin) for every other scheme, "file:" included.
std::string serialize_origin(const Url& url);

// The parts of a URL as a browser's URL object shows them.
struct UrlFields {
  std::string href;
  std::string origin;
  std::string protocol;  // "https:"
  std::string username;
  std::string password;
  std::string host;  // with ":port" when there is a port
  std::string hostname;
  std::string port;
  std::string pathname;
  std::string search;  // "" or "?" and the query
  std::string hash;    // "" or "#" and the fragment

  bool operator==(const UrlFields&) const = default;
};

UrlFields url_fields(const Url& url);

}  // namespace mavlet
