/*
 * Turns HTTP status codes into readable text, and turns ids and key/value pairs into URL text.
 * Status lookups scan a constant table, and a code missing from it falls back to a fixed
 * placeholder. The two encoders share the percent writer and the alphanumeric test but keep
 * different punctuation and treat a space differently, so they are not interchangeable. Nothing
 * here keeps state between calls.
 */
#include "commands/client/http_text.hpp"

#include <utility>

namespace mavlet {
namespace {

// The phrases are views of string literals, which live as long as the program, so reason_phrase
// can hand them out without copying. A code left out, such as 306, gives nullopt.
constexpr std::pair<int, std::string_view> kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

constexpr char kHex[] = "0123456789ABCDEF";

// Splits the byte into two four-bit halves that index kHex: 0x2F gives 2 and 15, hence "%2F". The
// parameter is unsigned because a negative value would index outside the digits.
void append_percent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool is_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Since a space becomes '+', a literal '+' has to become "%2B" to stay distinct. '~' is escaped
// here although encode_path_segment keeps it, and '*' is the reverse.
void append_form_encoded(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      append_percent(out, c);
    }
  }
}

}  // namespace

std::optional<std::string_view> reason_phrase(int code) {
  for (const auto& [known, phrase] : kReasonPhrases) {
    if (known == code) return phrase;
  }
  return std::nullopt;
}

std::string status_text(int code) {
  std::string text = std::to_string(code);
  text += ' ';
  text += reason_phrase(code).value_or("<unknown status code>");
  return text;
}

std::string encode_path_segment(std::string_view id) {
  // A segment of dots alone is a path step, not a name: a server (or a proxy) that resolves dot
  // segments would send the request to another resource, so those dots are encoded too.
  const bool dots_only = id == "." || id == "..";
  std::string out;
  // The worst case is three characters per input byte, so the appends below need no reallocation.
  out.reserve(id.size() * 3);
  for (const char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved && !dots_only) {
      out += ch;
    } else {
      append_percent(out, c);
    }
  }
  return out;
}

std::string encode_query(const std::vector<QueryPair>& pairs) {
  std::string out;
  for (const auto& pair : pairs) {
    // An empty `out` marks the first pair, because even a pair with empty key and value leaves "="
    // behind: {"",""} then {"x",""} gives "=&x=".
    if (!out.empty()) out += '&';
    append_form_encoded(out, pair.key);
    out += '=';
    append_form_encoded(out, pair.value);
  }
  return out;
}

}  // namespace mavlet
