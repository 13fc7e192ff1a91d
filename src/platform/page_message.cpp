/*
 * Parses the text once, then checks and takes `cmd`, `bytes` and `args` in that order, refusing at
 * the first mismatch.
 */
#include "platform/page_message.hpp"

#include "lib/json.hpp"

namespace mavlet {

Result<PageMessage, std::string> read_page_message(std::string_view text) {
  const std::string invalid = "invalid message";
  auto read = parse_json(text);
  if (!read || !read->is_object()) return fail(invalid);
  nlohmann::json& parsed = *read;
  PageMessage message;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return fail(invalid);
  message.command = cmd->get<std::string>();
  if (auto bytes = parsed.find("bytes"); bytes != parsed.end()) {
    if (!bytes->is_boolean()) return fail(invalid);
    message.bytes = bytes->get<bool>();
  }
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return fail(invalid);
    // Needs `bytes` read first: {"cmd":"x","bytes":true,"args":{"a":1}} passes the checks, yet its
    // args are dropped and `message.args` stays `{}`.
    if (!message.bytes) message.args = std::move(*args);
  }
  return message;
}

}  // namespace mavlet
