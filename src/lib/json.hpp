#pragma once
// The one JSON reader and writer of the core.
//
// Two roads read JSON:
// - untyped: `parse_json` gives a general value (replies that are handed on to the interface);
// - typed: `decode_json_text<T>` / `decode_json_value<T>` read a record described by
//   `JsonRecord<T>` (replies, our own files, command arguments).
// Both are strict: RFC 8259 syntax, only space, tab, LF and CR around the value, no byte-order
// mark, valid UTF-8, at most 128 nested arrays and objects. A hostile body therefore cannot make
// any later step (copy, dump, destroy) recurse deeply.
//
// Error texts (the first fault in document order wins):
//   "invalid type: {found}, expected {expectation}"     found: null, boolean `true`, integer `5`,
//                                                       floating point `1.0`, string "x", map,
//                                                       sequence
//   "invalid value: integer `{n}`, expected {u32|...}"  an integer outside the field's range
//   "missing field `{key}`", "duplicate field `{key}`"
//   "invalid length {n}, expected struct {Name} with {N} elements"
//   "invalid length {n}, expected fewer elements in array"   (value road, too long an array)
//   "trailing characters", "trailing comma", "recursion limit exceeded", and syntax errors.
// Read from text, the message is followed by " at line {line} column {column}" (both from 1,
// columns in bytes). The position is the last byte the reader took before it stopped, so it
// follows one rule: the last byte of the value that was refused (the closing quote of a string,
// the last digit of a number; the opening bracket of a map or sequence where something else was
// expected), the closing quote of a repeated key, the closing brace or bracket for missing fields
// and short arrays, the last byte of an unexpected token or the byte that made a token malformed,
// and one past the last byte when the text ends too early. Trailing data and a trailing comma
// are shown at their first byte.
//
// Describing a record (fields in declaration order: the array form and the order of
// missing-field reports and of writing):
//
//   struct RefreshData { std::string accessToken; std::string refreshToken; };
//   template <> struct JsonRecord<RefreshData> {
//     static constexpr std::string_view name = "RefreshData";
//     static constexpr auto fields = std::make_tuple(
//         required("accessToken", &RefreshData::accessToken),
//         required("refreshToken", &RefreshData::refreshToken));
//   };
//
// Field kinds: std::string ("a string"), bool ("a boolean"), the unsigned and signed integers
// ("u8", "u32", "u64", "i64", ...; exact integers only: no fraction, no exponent, no -0),
// std::vector<T> ("a sequence"), std::optional<T> (null gives nullopt), nested records,
// nlohmann::json (any value, taken as it is), and kinds with a `JsonCustom` specialisation.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"

namespace mavlet {

struct JsonError {
  std::string message;
  // From 1; both 0 when the input was an already parsed value (command arguments).
  std::size_t line = 0;
  std::size_t column = 0;

  // The message, followed by " at line {line} column {column}" when there is a position.
  std::string text() const;
  bool operator==(const JsonError&) const = default;
};

// ---- Untyped road ----------------------------------------------------------------------------

// One general JSON value. Objects keep their members ordered by the keys' bytes, a key repeated in
// one object keeps its last value, integers that fit in int64 or uint64 stay exact, every other
// number (fraction, exponent, too large, -0) becomes a double.
Result<nlohmann::json, JsonError> parse_json(std::string_view text);

// The reply data: the member "data" of an object that has one (whatever it holds, null included),
// else the whole value.
nlohmann::json unwrap_data(nlohmann::json value);

// Compact JSON text, non-ASCII characters written as UTF-8. Invalid UTF-8 inside strings is
// replaced by U+FFFD instead of failing, so that any value can be answered with.
std::string to_json_text(const nlohmann::json& value);

// ---- Record descriptions ---------------------------------------------------------------------

namespace json_detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace json_detail

enum class Presence {
  required,   // absent: "missing field"; in the array form it cannot be left out
  optional,   // a std::optional member: absent or null gives nullopt
  defaulted,  // absent keeps the member's default (its initializer); null goes to the kind
};

template <class R, class M>
struct JsonField {
  std::string_view key;
  M R::*member;
  Presence presence;
  // Array form: an optional or defaulted element may be left out at the end unless this is set
  // (then the element must be there, null giving nullopt).
  bool array_element_required = false;
  // Writing only: an absent optional leaves its key out instead of writing null.
  bool omit_when_absent = false;

  constexpr JsonField required_in_array_form() const {
    JsonField field = *this;
    field.array_element_required = true;
    return field;
  }

  constexpr JsonField omitted_when_absent() const {
    static_assert(json_detail::is_optional<M>, "only an optional field can be left out");
    JsonField field = *this;
    field.omit_when_absent = true;
    return field;
  }
};

template <class R, class M>
constexpr JsonField<R, M> required(std::string_view key, M R::*member) {
  return {key, member, Presence::required};
}

template <class R, class M>
constexpr JsonField<R, M> optional(std::string_view key, M R::*member) {
  static_assert(json_detail::is_optional<M>, "an optional field must be a std::optional");
  return {key, member, Presence::optional};
}

template <class R, class M>
constexpr JsonField<R, M> defaulted(std::string_view key, M R::*member) {
  return {key, member, Presence::defaulted};
}

// Specialise with `name` ("ReleaseManifest", for "struct ReleaseManifest") and `fields` (a tuple
// of required/optional/defaulted). The record must be default-constructible: decoding starts
// from `T{}`, which is where defaulted fields take their value.
template <class T>
struct JsonRecord;

// Specialise for a kind whose JSON form is judged as a whole (a text-or-list filter, say):
//   static Result<T, std::string> from_json(const nlohmann::json&);  // the text is the error
//   static nlohmann::json to_json(const T&);
// The value is first read as a general value (well-formed, nesting capped), then converted; a
// refusal is reported at the value's last byte.
template <class T>
struct JsonCustom;

// ---- Typed road ------------------------------------------------------------------------------

// Reads one T from the bytes of a reply or a file.
template <class T>
Result<T, JsonError> decode_json_text(std::string_view text);

// Reads one T from a value that was already parsed (a command argument). The same texts, without
// position. An array longer than a record gives "invalid length {n}, expected fewer elements in
// array" here, {n} being the array's length, where text gives "trailing characters".
template <class T>
Result<T, JsonError> decode_json_value(const nlohmann::json& value);

// ---- Writers ---------------------------------------------------------------------------------

// Compact JSON of a record (fields in declaration order, nested records too), or of any other
// field kind. An absent optional is written as null unless its field says otherwise.
template <class T>
std::string write_record_json(const T& value);

// The same with two-space indentation and no final line break: the form of our own files.
template <class T>
std::string write_pretty_json(const T& value);

}  // namespace mavlet

#include "lib/json_detail.hpp"
