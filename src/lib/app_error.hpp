#pragma once
// The one error of the native core and its outward forms: the display text, the JSON value a failed
// command answers with, and the short text carried by the progress events of the long jobs.

#include <string>
#include <system_error>

#include "lib/result.hpp"

namespace mavlet {

class AppError {
 public:
  enum class Kind {
    Network,
    SecureStore,
    NotAuthenticated,
    Io,
    Integrity,
    Download,
    Install,
    Upstream,
    Api
  };

  // `cause` of Network and SecureStore is kept for diagnosis only: neither outward form shows it.
  static AppError network(std::string cause = {}) { return {Kind::Network, std::move(cause), {}}; }
  static AppError secure_store(std::string cause = {}) {
    return {Kind::SecureStore, std::move(cause), {}};
  }
  static AppError not_authenticated() { return {Kind::NotAuthenticated, {}, {}}; }
  // An operating-system failure: "{system message} (os error {code})".
  static AppError io(std::error_code code);
  static AppError io_errno(int errnum) {
    return io(std::error_code(errnum, std::generic_category()));
  }
  // An I/O failure that carries no system error number.
  static AppError io_text(std::string text) { return {Kind::Io, std::move(text), {}}; }
  static AppError integrity(std::string text) { return {Kind::Integrity, std::move(text), {}}; }
  static AppError download(std::string text) { return {Kind::Download, std::move(text), {}}; }
  static AppError install(std::string text) { return {Kind::Install, std::move(text), {}}; }
  static AppError upstream(std::string text) { return {Kind::Upstream, std::move(text), {}}; }
  static AppError api(std::string code, std::string message) {
    return {Kind::Api, std::move(code), std::move(message)};
  }

  Kind kind() const { return kind_; }
  // The variant's text (Io, Integrity, ...), the Api code, or the hidden cause of
  // Network/SecureStore.
  const std::string& detail() const { return detail_; }
  // The Api message; empty for every other variant.
  const std::string& message() const { return message_; }

  // "network error", "io error: ...", "api error: CODE", ...
  std::string display() const;
  // What a failed command answers with, as JSON text: {"code":..,"message":..} for Api, else the
  // display text as a JSON string.
  std::string to_command_json() const;
  // The text put into the error field of the progress events: the Api message, else the display
  // text.
  std::string to_event_text() const;

  bool operator==(const AppError&) const = default;

 private:
  AppError(Kind kind, std::string detail, std::string message)
      : kind_(kind), detail_(std::move(detail)), message_(std::move(message)) {}

  Kind kind_;
  std::string detail_;
  std::string message_;
};

template <class T>
using Outcome = Result<T, AppError>;

}  // namespace mavlet
