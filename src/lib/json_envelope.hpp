#pragma once
// The two shapes of the service's reply bodies: the success body that wraps its result in "data",
// and the error body with the service's machine code and the message meant for the user.

#include <string>
#include <tuple>

#include "lib/json.hpp"

namespace mavlet {

// {"data": T}; other members of the body are skipped.
template <class T>
struct Envelope {
  T data{};

  bool operator==(const Envelope&) const = default;
};

template <class T>
struct JsonRecord<Envelope<T>> {
  static constexpr std::string_view name = "Envelope";
  static constexpr auto fields = std::make_tuple(required("data", &Envelope<T>::data));
};

// {"code": text, "message": text}; a "details" member or any other is skipped.
struct ErrBody {
  std::string code;
  std::string message;

  bool operator==(const ErrBody&) const = default;
};

template <>
struct JsonRecord<ErrBody> {
  static constexpr std::string_view name = "ErrBody";
  static constexpr auto fields =
      std::make_tuple(required("code", &ErrBody::code), required("message", &ErrBody::message));
};

// {"error": ErrBody}
struct ErrEnvelope {
  ErrBody error;

  bool operator==(const ErrEnvelope&) const = default;
};

template <>
struct JsonRecord<ErrEnvelope> {
  static constexpr std::string_view name = "ErrEnvelope";
  static constexpr auto fields = std::make_tuple(required("error", &ErrEnvelope::error));
};

}  // namespace mavlet
