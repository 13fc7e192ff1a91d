#pragma once
// Reading one message of the page: {"cmd": name, "args": {...}} for a command with JSON arguments,
// {"cmd": name, "bytes": true} for one whose arguments were a byte payload. Every member is read
// with a check of its type, so that no message, however malformed, can throw out of the webview's
// callback and end the program; a message that fails a check is refused with a text for the page.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"

namespace mavlet {

struct PageMessage {
  std::string command;
  // The page sent a byte payload instead of JSON arguments.
  bool bytes = false;
  // An object; `{}` when the page sent none (or null), and for a byte payload.
  nlohmann::json args = nlohmann::json::object();
};

// The message, or "invalid message" for text that is not one JSON object, a `cmd` that is not
// text, a `bytes` that is not a boolean, or `args` that are neither an object nor null.
Result<PageMessage, std::string> read_page_message(std::string_view text);

}  // namespace mavlet
