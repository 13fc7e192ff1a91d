#pragma once
// Reading a command's arguments by key: the one set of rules and texts every command shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/json.hpp"
#include "lib/result.hpp"

namespace mavlet {

// "invalid args `{key}` for command `{command}`: {detail}"; answered as a JSON string.
struct ArgError {
  std::string text;
  std::string to_json() const { return to_json_text(text); }
};

template <class T>
using ArgResult = Result<T, ArgError>;

class Args {
 public:
  // `object` is the invocation's arguments object, or null when the caller sent a byte payload.
  Args(std::string_view command, const nlohmann::json* object)
      : command_(command), object_(object) {}

  // A required argument of kind T (std::string, bool, uint32_t, int64_t, std::vector<std::string>,
  // or a record): a missing key fails; any value that is not of T's JSON form fails.
  template <class T>
  ArgResult<T> get(std::string_view key) const {
    const nlohmann::json* value = nullptr;
    if (auto failure = find(key, /*optional=*/false, value)) return fail(std::move(*failure));
    return convert<T>(key, *value);
  }

  // An optional argument: a missing key or null leaves it absent.
  template <class T>
  ArgResult<std::optional<T>> optional(std::string_view key) const {
    const nlohmann::json* value = nullptr;
    if (auto failure = find(key, /*optional=*/true, value)) return fail(std::move(*failure));
    if (value == nullptr || value->is_null()) return std::optional<T>();
    auto converted = convert<T>(key, *value);
    if (!converted) return fail(std::move(converted).error());
    return std::optional<T>(std::move(converted).value());
  }

  ArgResult<std::string> text(std::string_view key) const { return get<std::string>(key); }

 private:
  template <class T>
  ArgResult<T> convert(std::string_view key, const nlohmann::json& value) const {
    auto decoded = decode_json_value<T>(value);
    if (!decoded) return fail(error(key, decoded.error().text()));
    return std::move(decoded).value();
  }

  // Null on success with `value` set (or left null for an absent optional); else the failure.
  std::optional<ArgError> find(std::string_view key, bool optional,
                               const nlohmann::json*& value) const;
  ArgError error(std::string_view key, const std::string& detail) const;

  std::string_view command_;
  const nlohmann::json* object_;
};

}  // namespace mavlet
