#pragma once
// The credential store of the token pair: one secret text per item under the service
// "ir.mavlet.launcher". A missing item is told apart from a failure.

#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"

namespace mavlet {

inline constexpr std::string_view kServiceName = "ir.mavlet.launcher";
inline constexpr std::string_view kAccessTokenKey = "access_token";
inline constexpr std::string_view kRefreshTokenKey = "refresh_token";

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret, or nullopt when the item does not exist; SecureStore on any other failure.
  virtual Outcome<std::optional<std::string>> get(std::string_view key) = 0;
  // Replaces any earlier secret; SecureStore on failure (the old secret then stays).
  virtual Outcome<Done> set(std::string_view key, std::string_view secret) = 0;
  // A missing item counts as deleted.
  virtual Outcome<Done> remove(std::string_view key) = 0;
};

}  // namespace mavlet
