#include "commands/secrets/secret_text.hpp"

namespace mavlet {

Outcome<Done> check_secret_to_write(std::string_view key, std::string_view secret) {
  const auto units = utf16_length(secret);
  if (!units) {
    return fail(AppError::secure_store("secret for " + std::string(key) + " is not valid UTF-8"));
  }
  if (*units > kMaxSecretUtf16Units) {
    return fail(AppError::secure_store("secret for " + std::string(key) + " takes " +
                                       std::to_string(*units) + " UTF-16 units, more than " +
                                       std::to_string(kMaxSecretUtf16Units)));
  }
  return Done{};
}

Outcome<std::string> secret_from_stored(std::string_view key, std::string_view bytes) {
  if (!utf16_length(bytes)) {
    return fail(
        AppError::secure_store("stored secret of " + std::string(key) + " is not valid UTF-8"));
  }
  return std::string(bytes);
}

}  // namespace mavlet
