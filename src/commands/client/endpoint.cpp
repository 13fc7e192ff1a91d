#include "commands/client/endpoint.hpp"

#include <cstdlib>

#include "lib/utf8.hpp"

#ifndef MAVLET_SERVICE_URL
#error "MAVLET_SERVICE_URL must name the service's https origin"
#endif

namespace mavlet {
namespace {

std::optional<std::string_view> read_core_url() {
  const char* value = std::getenv(kCoreUrlVariable);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// A value that is not UTF-8 counts as not set, as a value that is not text at all would.
std::optional<std::string_view> usable(std::optional<std::string_view> core_url) {
  if (core_url && !is_valid_utf8(*core_url)) return std::nullopt;
  return core_url;
}

}  // namespace

std::string_view builtin_base_url() {
  return MAVLET_SERVICE_URL;
}

std::string base_url_for(std::optional<std::string_view> core_url) {
  core_url = usable(core_url);
  // Taken exactly as written once it holds anything but white space: a value with a stray blank is
  // a fault of whoever set it and fails visibly when the request is built, rather than being
  // quietly repaired into some other address.
  std::string base(core_url && !is_blank(*core_url) ? *core_url : builtin_base_url());
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

bool https_only_for(std::optional<std::string_view> core_url) {
  core_url = usable(core_url);
  if (!core_url) return true;
  // Case-sensitive on purpose: only the exact lower-case scheme opts out of TLS.
  return !trim_white_space(*core_url).starts_with("http://");
}

std::string base_url() {
  return base_url_for(read_core_url());
}

std::string api_url(std::string_view path) {
  std::string url = base_url();
  url += "/api/v1";
  url += path;
  return url;
}

bool https_only() {
  return https_only_for(read_core_url());
}

}  // namespace mavlet
