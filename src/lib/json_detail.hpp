#pragma once
// Inner workings of lib/json.hpp; include that header, not this one.
//
// Both roads are decoded from one flat token stream: nlohmann's SAX parser turns text into tokens
// (with the byte position of each), and a parsed value is walked into the same tokens. The
// templates below walk a record description over that stream, so a record is decoded by one set of
// rules whatever its source, and a fault is met in document order: a type error before a syntax
// error further on is the one reported.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace mavlet::json_detail {

enum class TokenKind : std::uint8_t {
  null,
  boolean,
  negative,   // an integer below zero
  unsigned_,  // an integer from zero up
  floating,   // fraction, exponent, out of the 64-bit ranges, or -0
  string,
  begin_object,
  key,
  end_object,
  begin_array,
  end_array,
  error,  // the text could not be read further; `text` says why
  end,    // the document is over
};

struct Token {
  TokenKind kind = TokenKind::null;
  bool boolean = false;
  std::int64_t negative = 0;
  // The value of `unsigned_`; for `begin_array` read from a value, the number of elements.
  std::uint64_t unsigned_ = 0;
  double floating = 0;
  std::string text;  // string, key, error message
  // Read from text: the byte offset of the token's last byte (of the fault, for `error`).
  std::size_t at = 0;
};

// A cursor over the tokens, which also keeps the first error.
class Reader {
 public:
  static Reader over_text(std::string_view text);
  static Reader over_value(const nlohmann::json& value);

  const Token& peek() const { return tokens_[next_]; }
  Token& take();
  const Token& last_taken() const { return tokens_[next_ == 0 ? 0 : next_ - 1]; }

  bool read(std::string& out);
  bool read(bool& out);
  bool read(nlohmann::json& out);
  bool read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expectation);
  bool read_signed(std::int64_t& out, std::int64_t min, std::int64_t max,
                   std::string_view expectation);
  // Consumes one value of any type; it must still be well-formed.
  bool skip_value();

  // "invalid type: {token}, expected {expectation}", or the token's own fault.
  bool unexpected(const Token& token, std::string_view expectation);
  bool fail(std::string message, const Token& where) {
    return fail_at(std::move(message), where.at);
  }
  // After the last field of a record in the array form: the closing bracket must follow.
  bool close_array_form(std::uint64_t element_count);
  // After the top-level value: nothing else may follow.
  bool finish();

  JsonError take_error() { return std::move(error_); }

 private:
  bool fail_at(std::string message, std::size_t at);

  std::vector<Token> tokens_;  // never empty: ends with `error` or `end`
  std::size_t next_ = 0;
  std::string_view text_;
  bool from_text_ = false;
  bool failed_ = false;
  JsonError error_;
};

std::string invalid_length(std::uint64_t n, std::string_view expectation);
std::string array_form_expectation(std::string_view name, std::size_t field_count);
std::string duplicate_field(std::string_view key);
std::string missing_field(std::string_view key);
std::string dump_ordered(const nlohmann::ordered_json& value, int indent);

template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;

template <class T>
concept record = requires {
  JsonRecord<T>::name;
  JsonRecord<T>::fields;
};

template <class T>
concept custom = requires(const nlohmann::json& value, const T& typed) {
  JsonCustom<T>::from_json(value);
  JsonCustom<T>::to_json(typed);
};

template <class T>
inline constexpr bool is_integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// "u8", "u32", "u64", "i64", ...: the expectation texts of the integer kinds.
template <class T>
constexpr std::string_view integer_expectation() {
  constexpr bool is_signed = std::is_signed_v<T>;
  switch (std::numeric_limits<T>::digits + (is_signed ? 1 : 0)) {
    case 8:
      return is_signed ? "i8" : "u8";
    case 16:
      return is_signed ? "i16" : "u16";
    case 32:
      return is_signed ? "i32" : "u32";
    default:
      return is_signed ? "i64" : "u64";
  }
}

template <class T>
constexpr std::size_t field_count =
    std::tuple_size_v<std::decay_t<decltype(JsonRecord<T>::fields)>>;

template <class T>
constexpr auto field_keys() {
  return std::apply(
      [](const auto&... field) {
        return std::array<std::string_view, sizeof...(field)>{field.key...};
      },
      JsonRecord<T>::fields);
}

template <class T>
constexpr auto field_presences() {
  return std::apply(
      [](const auto&... field) {
        return std::array<Presence, sizeof...(field)>{field.presence...};
      },
      JsonRecord<T>::fields);
}

template <class T>
std::string record_expectation() {
  return "struct " + std::string(JsonRecord<T>::name);
}

template <class T>
bool read_kind(Reader& reader, T& out);

template <class T>
bool read_field(Reader& reader, T& out, std::size_t index) {
  bool ok = true;
  std::size_t position = 0;
  std::apply(
      [&](const auto&... field) {
        ((position++ == index ? void(ok = read_kind(reader, out.*field.member)) : void()), ...);
      },
      JsonRecord<T>::fields);
  return ok;
}

template <class T>
bool read_record_object(Reader& reader, T& out) {
  static constexpr auto keys = field_keys<T>();
  static constexpr auto presences = field_presences<T>();
  std::array<bool, keys.size()> seen{};
  reader.take();  // '{'
  while (true) {
    const Token& token = reader.take();
    if (token.kind == TokenKind::end_object) break;
    if (token.kind != TokenKind::key) return reader.unexpected(token, {});
    std::size_t index = 0;
    while (index < keys.size() && keys[index] != token.text) ++index;
    if (index == keys.size()) {
      if (!reader.skip_value()) return false;
      continue;
    }
    // Refused here, before the value is read, so a fault inside that value cannot hide it.
    if (seen[index]) return reader.fail(duplicate_field(token.text), token);
    seen[index] = true;
    if (!read_field(reader, out, index)) return false;
  }
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (!seen[index] && presences[index] == Presence::required) {
      return reader.fail(missing_field(keys[index]), reader.last_taken());
    }
  }
  return true;
}

template <class T, class Field>
bool read_array_element(Reader& reader, T& out, const Field& field, std::size_t index,
                        bool& closed) {
  if (!closed && reader.peek().kind == TokenKind::end_array) {
    reader.take();
    closed = true;
  }
  if (!closed) return read_kind(reader, out.*field.member);
  if (field.presence != Presence::required && !field.array_element_required) return true;
  // `index` is the element's place among all fields, so a defaulted field left out before a
  // required one counts as read.
  return reader.fail(
      invalid_length(index, array_form_expectation(JsonRecord<T>::name, field_count<T>)),
      reader.last_taken());
}

template <class T>
bool read_record_array(Reader& reader, T& out) {
  const std::uint64_t element_count = reader.take().unsigned_;  // '['
  bool closed = false;
  bool ok = true;
  std::size_t index = 0;
  std::apply(
      [&](const auto&... field) {
        ((ok = ok && read_array_element(reader, out, field, index++, closed)), ...);
      },
      JsonRecord<T>::fields);
  if (!ok) return false;
  return closed || reader.close_array_form(element_count);
}

template <class T>
bool read_record(Reader& reader, T& out) {
  const Token& token = reader.peek();
  if (token.kind == TokenKind::begin_object) return read_record_object(reader, out);
  if (token.kind == TokenKind::begin_array) return read_record_array(reader, out);
  return reader.unexpected(token, record_expectation<T>());
}

template <class T>
bool read_vector(Reader& reader, std::vector<T>& out) {
  const Token& token = reader.peek();
  if (token.kind != TokenKind::begin_array) return reader.unexpected(token, "a sequence");
  reader.take();
  while (reader.peek().kind != TokenKind::end_array) {
    T item{};
    if (!read_kind(reader, item)) return false;
    out.push_back(std::move(item));
  }
  reader.take();
  return true;
}

template <class T>
bool read_kind(Reader& reader, T& out) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                std::is_same_v<T, nlohmann::json>) {
    return reader.read(out);
  } else if constexpr (is_integer<T> && std::is_unsigned_v<T>) {
    std::uint64_t value = 0;
    if (!reader.read_unsigned(value, std::numeric_limits<T>::max(), integer_expectation<T>())) {
      return false;
    }
    out = static_cast<T>(value);
    return true;
  } else if constexpr (is_integer<T>) {
    std::int64_t value = 0;
    if (!reader.read_signed(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                            integer_expectation<T>())) {
      return false;
    }
    out = static_cast<T>(value);
    return true;
  } else if constexpr (is_optional<T>) {
    if (reader.peek().kind == TokenKind::null) {
      reader.take();
      out.reset();
      return true;
    }
    return read_kind(reader, out.emplace());
  } else if constexpr (is_vector<T>) {
    return read_vector(reader, out);
  } else if constexpr (record<T>) {
    return read_record(reader, out);
  } else if constexpr (custom<T>) {
    nlohmann::json value;
    if (!reader.read(value)) return false;
    auto converted = JsonCustom<T>::from_json(value);
    if (!converted.ok()) return reader.fail(std::move(converted).error(), reader.last_taken());
    out = std::move(converted).value();
    return true;
  } else {
    static_assert(record<T>, "no JSON form is known for this type: describe it with JsonRecord");
    return false;
  }
}

template <class T>
nlohmann::ordered_json to_ordered(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || is_integer<T>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (is_optional<T>) {
    if (!value.has_value()) return nullptr;
    return to_ordered(*value);
  } else if constexpr (is_vector<T>) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& item : value) array.push_back(to_ordered(item));
    return array;
  } else if constexpr (record<T>) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... field) {
          auto write = [&](const auto& f) {
            const auto& member = value.*f.member;
            if constexpr (is_optional<std::decay_t<decltype(member)>>) {
              if (f.omit_when_absent && !member.has_value()) return;
            }
            object[std::string(f.key)] = to_ordered(member);
          };
          (write(field), ...);
        },
        JsonRecord<T>::fields);
    return object;
  } else if constexpr (custom<T>) {
    return nlohmann::ordered_json(JsonCustom<T>::to_json(value));
  } else {
    static_assert(record<T>, "no JSON form is known for this type: describe it with JsonRecord");
    return nullptr;
  }
}

}  // namespace mavlet::json_detail

namespace mavlet {

template <class T>
Result<T, JsonError> decode_json_text(std::string_view text) {
  json_detail::Reader reader = json_detail::Reader::over_text(text);
  T value{};
  if (json_detail::read_kind(reader, value) && reader.finish()) return value;
  return fail(reader.take_error());
}

template <class T>
Result<T, JsonError> decode_json_value(const nlohmann::json& value) {
  json_detail::Reader reader = json_detail::Reader::over_value(value);
  T decoded{};
  if (json_detail::read_kind(reader, decoded) && reader.finish()) return decoded;
  return fail(reader.take_error());
}

template <class T>
std::string write_record_json(const T& value) {
  return json_detail::dump_ordered(json_detail::to_ordered(value), -1);
}

template <class T>
std::string write_pretty_json(const T& value) {
  return json_detail::dump_ordered(json_detail::to_ordered(value), 2);
}

}  // namespace mavlet
