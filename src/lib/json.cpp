#include "lib/json.hpp"

#include <algorithm>
#include <charconv>
#include <istream>
#include <streambuf>

namespace mavlet {

namespace json_detail {
namespace {

// Deeper documents are refused while reading, so nothing after the reader (copying, dumping,
// destroying a value; the decoders here) can be driven into deep recursion by a hostile body.
constexpr std::size_t kMaxDepth = 128;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Token token(TokenKind kind, std::size_t at = 0) {
  Token made;
  made.kind = kind;
  made.at = at;
  return made;
}

Token error_token(std::string message, std::size_t at = 0) {
  Token made = token(TokenKind::error, at);
  made.text = std::move(message);
  return made;
}

Token boolean_token(bool value, std::size_t at = 0) {
  Token made = token(TokenKind::boolean, at);
  made.boolean = value;
  return made;
}

Token negative_token(std::int64_t value, std::size_t at = 0) {
  Token made = token(TokenKind::negative, at);
  made.negative = value;
  return made;
}

Token unsigned_token(std::uint64_t value, std::size_t at = 0) {
  Token made = token(TokenKind::unsigned_, at);
  made.unsigned_ = value;
  return made;
}

Token floating_token(double value, std::size_t at = 0) {
  Token made = token(TokenKind::floating, at);
  made.floating = value;
  return made;
}

Token text_token(TokenKind kind, std::string text, std::size_t at = 0) {
  Token made = token(kind, at);
  made.text = std::move(text);
  return made;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// Hands the bytes to nlohmann's lexer through a stream buffer, so that at every SAX event we know
// how many bytes it has taken and whether it has looked past the end (it reads one byte beyond a
// number to see where the number stops).
class CountingBuffer : public std::streambuf {
 public:
  explicit CountingBuffer(std::string_view text) {
    // The lexer only reads: nothing is ever written through these pointers.
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
  std::size_t taken() const { return static_cast<std::size_t>(gptr() - eback()); }
  bool saw_end() const { return saw_end_; }

 protected:
  int_type underflow() override {
    saw_end_ = true;
    return traits_type::eof();
  }

 private:
  bool saw_end_ = false;
};

// nlohmann's parse errors read "[json.exception.parse_error.101] parse error at line 1, column 2:
// syntax error while parsing value - invalid literal; last read: 'x'". The position is ours to
// add, and the last-read part can hold raw (even invalid UTF-8) input, so both are cut.
std::string syntax_message(std::string_view what) {
  const std::size_t colon = what.find(": ");
  if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
  const std::size_t last_read = what.find("; last read: '");
  if (last_read == std::string_view::npos) return std::string(what);
  std::string message(what.substr(0, last_read));
  const std::size_t expected = what.rfind("'; expected ");
  if (expected != std::string_view::npos && expected > last_read) {
    message += what.substr(expected + 1);
  }
  return message;
}

struct TokenRecorder {
  std::vector<Token>& tokens;
  const CountingBuffer& input;
  std::string_view text;
  std::size_t depth = 0;
  bool complete = false;      // the top-level value has been read
  std::size_t value_end = 0;  // one past its last byte

  std::size_t last_byte() const { return input.taken() - 1; }
  // The byte after a number has been taken too, unless the text ended there.
  std::size_t number_last_byte() const { return input.taken() - (input.saw_end() ? 1 : 2); }

  bool push(Token token) {
    if (depth == 0) {
      complete = true;
      value_end = token.at + 1;
    }
    tokens.push_back(std::move(token));
    return true;
  }
  bool push_error(std::string message, std::size_t at) {
    tokens.push_back(error_token(std::move(message), at));
    return false;
  }

  bool null() { return push(token(TokenKind::null, last_byte())); }
  bool boolean(bool value) { return push(boolean_token(value, last_byte())); }
  bool number_integer(std::int64_t value) {
    // The lexer gives every integer written with a minus sign here; "-0" is no integer of ours
    // (an integer field refuses it like a fraction), so it becomes the double -0.0.
    if (value == 0) {
      return push(floating_token(-0.0, number_last_byte()));
    }
    return push(negative_token(value, number_last_byte()));
  }
  bool number_unsigned(std::uint64_t value) {
    return push(unsigned_token(value, number_last_byte()));
  }
  bool number_float(double value, const std::string& /*raw*/) {
    return push(floating_token(value, number_last_byte()));
  }
  bool string(std::string& value) {
    return push(text_token(TokenKind::string, std::move(value), last_byte()));
  }
  bool binary(nlohmann::json::binary_t& /*value*/) { return false; }  // not in JSON text
  bool key(std::string& value) {
    tokens.push_back(text_token(TokenKind::key, std::move(value), last_byte()));
    return true;
  }
  bool start_object(std::size_t /*size*/) { return open(TokenKind::begin_object); }
  bool start_array(std::size_t /*size*/) { return open(TokenKind::begin_array); }
  bool end_object() { return close(TokenKind::end_object); }
  bool end_array() { return close(TokenKind::end_array); }

  bool open(TokenKind kind) {
    if (depth == kMaxDepth) return push_error("recursion limit exceeded", last_byte());
    tokens.push_back(token(kind, last_byte()));
    ++depth;
    return true;
  }
  bool close(TokenKind kind) {
    --depth;
    return push(token(kind, last_byte()));
  }

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) {
    if (complete) return push_error("trailing characters", skip_space(text, value_end));
    if (error.id == 406) return push_error("number out of range", number_last_byte());
    // `position` counts the bytes read, the one that stopped the parser included (and the end of
    // the text as one more).
    const std::size_t at = position == 0 ? 0 : position - 1;
    if (at < text.size() && (text[at] == ']' || text[at] == '}')) {
      std::size_t before = at;
      while (before > 0 && is_space(text[before - 1])) --before;
      if (before > 0 && text[before - 1] == ',') return push_error("trailing comma", at);
    }
    return push_error(syntax_message(error.what()), at);
  }
};

std::vector<Token> tokens_from_text(std::string_view text) {
  std::vector<Token> tokens;
  // nlohmann's lexer skips a byte-order mark by itself; our bodies and files must not have one.
  if (text.starts_with(kByteOrderMark)) {
    tokens.push_back(error_token("unexpected byte order mark", 0));
    return tokens;
  }
  CountingBuffer buffer(text);
  std::istream stream(&buffer);
  TokenRecorder recorder{.tokens = tokens, .input = buffer, .text = text};
  if (nlohmann::json::sax_parse(stream, &recorder)) {
    // nlohmann's lexer takes a NUL byte for the end of the input, which would let anything after
    // one pass unread.
    const std::size_t rest = skip_space(text, recorder.value_end);
    if (rest < text.size()) {
      tokens.push_back(error_token("trailing characters", rest));
    } else {
      tokens.push_back(token(TokenKind::end, text.size()));
    }
  }
  return tokens;
}

std::vector<Token> tokens_from_value(const nlohmann::json& root) {
  struct Open {
    const nlohmann::json* value;
    nlohmann::json::const_iterator next;
  };
  std::vector<Token> tokens;
  std::vector<Open> open;
  // Appends the tokens that start `value`; false when it cannot be walked (too deep, not JSON).
  auto start = [&](const nlohmann::json& value) {
    switch (value.type()) {
      case nlohmann::json::value_t::null:
        tokens.push_back(token(TokenKind::null));
        return true;
      case nlohmann::json::value_t::boolean:
        tokens.push_back(boolean_token(value.get<bool>()));
        return true;
      case nlohmann::json::value_t::number_integer: {
        const auto number = value.get<std::int64_t>();
        if (number < 0) {
          tokens.push_back(negative_token(number));
        } else {
          tokens.push_back(unsigned_token(static_cast<std::uint64_t>(number)));
        }
        return true;
      }
      case nlohmann::json::value_t::number_unsigned:
        tokens.push_back(unsigned_token(value.get<std::uint64_t>()));
        return true;
      case nlohmann::json::value_t::number_float:
        tokens.push_back(floating_token(value.get<double>()));
        return true;
      case nlohmann::json::value_t::string:
        tokens.push_back(text_token(TokenKind::string, value.get<std::string>()));
        return true;
      case nlohmann::json::value_t::object:
      case nlohmann::json::value_t::array:
        if (open.size() == kMaxDepth) {
          tokens.push_back(error_token("recursion limit exceeded"));
          return false;
        }
        if (value.is_object()) {
          tokens.push_back(token(TokenKind::begin_object));
        } else {
          Token begin = token(TokenKind::begin_array);
          begin.unsigned_ = value.size();
          tokens.push_back(begin);
        }
        open.push_back({&value, value.cbegin()});
        return true;
      case nlohmann::json::value_t::binary:
      case nlohmann::json::value_t::discarded:
        break;
    }
    tokens.push_back(error_token("not a JSON value"));
    return false;
  };
  if (!start(root)) return tokens;
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.value->cend()) {
      tokens.push_back(
          token(top.value->is_object() ? TokenKind::end_object : TokenKind::end_array));
      open.pop_back();
      continue;
    }
    const auto item = top.next++;  // `top` may move once `start` opens a child
    if (top.value->is_object()) tokens.push_back(text_token(TokenKind::key, item.key()));
    if (!start(*item)) return tokens;
  }
  tokens.push_back(token(TokenKind::end));
  return tokens;
}

// Rendered like a JSON number that is visibly not an integer: 1.0, 1000.0, -0.0, 1e+300.
std::string format_floating(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          static constexpr char kHex[] = "0123456789abcdef";
          const auto byte = static_cast<unsigned char>(c);
          quoted += "\\u{";
          if (byte >= 0x10) quoted += kHex[byte >> 4];
          quoted += kHex[byte & 0xf];
          quoted += '}';
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::null:
      return "null";
    case TokenKind::boolean:
      return token.boolean ? "boolean `true`" : "boolean `false`";
    case TokenKind::negative:
      return "integer `" + std::to_string(token.negative) + "`";
    case TokenKind::unsigned_:
      return "integer `" + std::to_string(token.unsigned_) + "`";
    case TokenKind::floating:
      return "floating point `" + format_floating(token.floating) + "`";
    case TokenKind::string:
      return "string " + quote(token.text);
    case TokenKind::begin_object:
      return "map";
    case TokenKind::begin_array:
      return "sequence";
    case TokenKind::key:
    case TokenKind::end_object:
    case TokenKind::end_array:
    case TokenKind::error:
    case TokenKind::end:
      break;
  }
  return "end of input";
}

std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  const std::string_view before = text.substr(0, at);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  return {line, at - line_start + 1};
}

template <class Json>
std::string dump(const Json& value, int indent) {
  // Replacing keeps a command answerable even when a text it carries is not valid UTF-8.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Reader Reader::over_text(std::string_view text) {
  Reader reader;
  reader.tokens_ = tokens_from_text(text);
  reader.text_ = text;
  reader.from_text_ = true;
  return reader;
}

Reader Reader::over_value(const nlohmann::json& value) {
  Reader reader;
  reader.tokens_ = tokens_from_value(value);
  return reader;
}

Token& Reader::take() {
  Token& token = tokens_[next_];
  // The last token (`end` or `error`) stays put, so a reader can never run past the stream.
  if (next_ + 1 < tokens_.size()) ++next_;
  return token;
}

bool Reader::fail_at(std::string message, std::size_t at) {
  if (failed_) return false;
  failed_ = true;
  error_.message = std::move(message);
  if (from_text_) std::tie(error_.line, error_.column) = line_and_column(text_, at);
  return false;
}

bool Reader::unexpected(const Token& token, std::string_view expectation) {
  if (token.kind == TokenKind::error) return fail_at(token.text, token.at);
  if (token.kind == TokenKind::end) return fail_at("EOF while parsing a value", token.at);
  return fail_at("invalid type: " + describe(token) + ", expected " + std::string(expectation),
                 token.at);
}

bool Reader::read(std::string& out) {
  if (peek().kind != TokenKind::string) return unexpected(peek(), "a string");
  out = std::move(take().text);
  return true;
}

bool Reader::read(bool& out) {
  if (peek().kind != TokenKind::boolean) return unexpected(peek(), "a boolean");
  out = take().boolean;
  return true;
}

bool Reader::read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expectation) {
  const Token& token = peek();
  if (token.kind == TokenKind::negative ||
      (token.kind == TokenKind::unsigned_ && token.unsigned_ > max)) {
    return fail_at("invalid value: " + describe(token) + ", expected " + std::string(expectation),
                   token.at);
  }
  if (token.kind != TokenKind::unsigned_) return unexpected(token, expectation);
  out = take().unsigned_;
  return true;
}

bool Reader::read_signed(std::int64_t& out, std::int64_t min, std::int64_t max,
                         std::string_view expectation) {
  const Token& token = peek();
  const bool fits = token.kind == TokenKind::negative
                        ? token.negative >= min
                        : token.kind == TokenKind::unsigned_ &&
                              token.unsigned_ <= static_cast<std::uint64_t>(max);
  if ((token.kind == TokenKind::negative || token.kind == TokenKind::unsigned_) && !fits) {
    return fail_at("invalid value: " + describe(token) + ", expected " + std::string(expectation),
                   token.at);
  }
  if (token.kind == TokenKind::negative) {
    out = take().negative;
    return true;
  }
  if (token.kind == TokenKind::unsigned_) {
    out = static_cast<std::int64_t>(take().unsigned_);
    return true;
  }
  return unexpected(token, expectation);
}

bool Reader::read(nlohmann::json& out) {
  // Built with a stack of its own rather than by recursion; the depth is capped by the tokens.
  std::vector<nlohmann::json*> open;
  std::string key;
  auto place = [&](nlohmann::json value) -> nlohmann::json* {
    if (open.empty()) {
      out = std::move(value);
      return &out;
    }
    nlohmann::json& parent = *open.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A key repeated in one object keeps its last value.
    nlohmann::json& slot = parent[key];
    slot = std::move(value);
    return &slot;
  };
  do {
    Token& token = take();
    switch (token.kind) {
      case TokenKind::null:
        place(nullptr);
        break;
      case TokenKind::boolean:
        place(token.boolean);
        break;
      case TokenKind::negative:
        place(token.negative);
        break;
      case TokenKind::unsigned_:
        place(token.unsigned_);
        break;
      case TokenKind::floating:
        place(token.floating);
        break;
      case TokenKind::string:
        place(std::move(token.text));
        break;
      case TokenKind::begin_object:
        open.push_back(place(nlohmann::json::object()));
        break;
      case TokenKind::begin_array:
        open.push_back(place(nlohmann::json::array()));
        break;
      case TokenKind::key:
        key = std::move(token.text);
        break;
      case TokenKind::end_object:
      case TokenKind::end_array:
        open.pop_back();
        break;
      case TokenKind::error:
      case TokenKind::end:
        return unexpected(token, {});
    }
  } while (!open.empty());
  return true;
}

bool Reader::skip_value() {
  std::size_t depth = 0;
  do {
    const Token& token = take();
    switch (token.kind) {
      case TokenKind::begin_object:
      case TokenKind::begin_array:
        ++depth;
        break;
      case TokenKind::end_object:
      case TokenKind::end_array:
        --depth;
        break;
      case TokenKind::error:
      case TokenKind::end:
        return unexpected(token, {});
      default:
        break;
    }
  } while (depth > 0);
  return true;
}

bool Reader::close_array_form(std::uint64_t element_count) {
  if (peek().kind == TokenKind::end_array) {
    take();
    return true;
  }
  if (!from_text_) {
    return fail_at(invalid_length(element_count, "fewer elements in array"), 0);
  }
  // Judged on the bytes after the last field, the way a reader that stops there sees them: a
  // further element is trailing data, a lone comma before the bracket a trailing comma.
  const std::size_t after = skip_space(text_, last_taken().at + 1);
  if (after >= text_.size()) return unexpected(peek(), {});
  if (text_[after] != ',') return fail_at("trailing characters", after);
  const std::size_t next = skip_space(text_, after + 1);
  if (next < text_.size() && text_[next] == ']') return fail_at("trailing comma", next);
  return fail_at("trailing characters", next);
}

bool Reader::finish() {
  if (peek().kind == TokenKind::end) return true;
  return unexpected(peek(), {});
}

std::string invalid_length(std::uint64_t n, std::string_view expectation) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expectation);
}

std::string array_form_expectation(std::string_view name, std::size_t field_count) {
  return "struct " + std::string(name) + " with " + std::to_string(field_count) +
         (field_count == 1 ? " element" : " elements");
}

std::string duplicate_field(std::string_view key) {
  return "duplicate field `" + std::string(key) + "`";
}

std::string missing_field(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

std::string dump_ordered(const nlohmann::ordered_json& value, int indent) {
  return dump(value, indent);
}

}  // namespace json_detail

std::string JsonError::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<nlohmann::json, JsonError> parse_json(std::string_view text) {
  return decode_json_text<nlohmann::json>(text);
}

nlohmann::json unwrap_data(nlohmann::json value) {
  if (value.is_object()) {
    const auto data = value.find("data");
    if (data != value.end()) {
      nlohmann::json inner = std::move(*data);
      return inner;
    }
  }
  return value;
}

std::string to_json_text(const nlohmann::json& value) {
  return json_detail::dump(value, -1);
}

}  // namespace mavlet
