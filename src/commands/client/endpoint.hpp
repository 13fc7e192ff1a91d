#pragma once
// Where the service is: the built-in address of the build, or `MAVLET_CORE_URL` for a test or
// staging instance. Nothing is cached: the variable is read anew on every call, so a test may point
// the core elsewhere between two commands.

#include <optional>
#include <string>
#include <string_view>

namespace mavlet {

inline constexpr const char* kCoreUrlVariable = "MAVLET_CORE_URL";

// The built-in https origin, a setting of the build.
std::string_view builtin_base_url();

// The base address of the service, never ending in "/".
std::string base_url();
// "{base}/api/v1{path}"; `path` begins with "/" and is appended as given.
std::string api_url(std::string_view path);
// False only when `MAVLET_CORE_URL` asks for plain http ("http://", exactly that case).
bool https_only();

// The same rules for a given value of `MAVLET_CORE_URL` (nullopt: not set).
std::string base_url_for(std::optional<std::string_view> core_url);
bool https_only_for(std::optional<std::string_view> core_url);

}  // namespace mavlet
