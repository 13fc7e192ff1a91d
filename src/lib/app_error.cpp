/*
 * Builds the outward texts of an error from its kind and two strings. display() is the base form;
 * the JSON and event forms fall back to it for every kind but Api, the only one whose message_
 * they use.
 */
#include "lib/app_error.hpp"

#include <nlohmann/json.hpp>

namespace mavlet {

AppError AppError::io(std::error_code code) {
  // The number is folded into the text here: code 2 is displayed as "io error: No such file or
  // directory (os error 2)".
  return {Kind::Io, code.message() + " (os error " + std::to_string(code.value()) + ")", {}};
}

std::string AppError::display() const {
  switch (kind_) {
    case Kind::Network:
      return "network error";
    case Kind::SecureStore:
      return "secure store error";
    case Kind::NotAuthenticated:
      return "not authenticated";
    case Kind::Io:
      return "io error: " + detail_;
    case Kind::Integrity:
      return "integrity error: " + detail_;
    case Kind::Download:
      return "download error: " + detail_;
    case Kind::Install:
      return "install error: " + detail_;
    case Kind::Upstream:
      return "upstream error: " + detail_;
    case Kind::Api:
      return "api error: " + detail_;
  }
  // No default label above, so compilers can warn about an unhandled Kind.
  return {};
}

std::string AppError::to_command_json() const {
  // Invalid UTF-8 from a peer must not make the answer itself fail; it is replaced instead.
  constexpr auto replace = nlohmann::json::error_handler_t::replace;
  if (kind_ == Kind::Api) {
    nlohmann::ordered_json object;
    object["code"] = detail_;
    object["message"] = message_;
    return object.dump(-1, ' ', false, replace);
  }
  return nlohmann::json(display()).dump(-1, ' ', false, replace);
}

std::string AppError::to_event_text() const {
  return kind_ == Kind::Api ? message_ : display();
}

}  // namespace mavlet
