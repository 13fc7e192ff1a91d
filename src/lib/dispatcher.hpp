#pragma once
// Routes every command invocation of the interface (or of the headless runner) to its handler.
// Independent of any window: the desktop bridge and `mavlet-invoke` both call it.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/services.hpp"

namespace mavlet {

struct Invocation {
  std::string name;
  // The arguments object; nullopt when the caller sent a raw byte payload instead of JSON.
  std::optional<nlohmann::json> args;
  // Answers exactly once: ok with the result as JSON text, or not ok with the error's JSON text.
  std::function<void(bool ok, std::string json)> respond;
};

// True when the name is one of the program's commands: the command has been started (or, for the
// one immediate command, answered). False otherwise; the caller then answers with
// `command_not_found_json`.
bool dispatch_command(Services& services, Invocation invocation);

// "Command {name} not found" as a JSON string.
std::string command_not_found_json(const std::string& name);

}  // namespace mavlet
