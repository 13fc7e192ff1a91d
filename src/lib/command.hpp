#pragma once
// What one command sees of its invocation, and how it answers.

#include <span>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/args.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The answer of a command: its result as JSON text, or a rejection as JSON text (an AppError in its
// failure form, or the invalid-arguments text as a JSON string).
struct CommandReply {
  bool ok;
  std::string json;

  static CommandReply success(std::string json_text) { return {true, std::move(json_text)}; }
  CommandReply(bool is_ok, std::string text) : ok(is_ok), json(std::move(text)) {}
  CommandReply(const AppError& error) : ok(false), json(error.to_command_json()) {}
  CommandReply(const ArgError& error) : ok(false), json(error.to_json()) {}
};

struct CommandCall {
  std::string_view name;
  Args args;
  Services& services;
};

using CommandHandler = CommandReply (*)(CommandCall&);

enum class RunsAs {
  Task,       // started on the task runner; the dispatcher does not wait
  Immediate,  // answered on the calling thread before dispatch returns
};

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
  RunsAs runs_as;
};

// The fixed table of the program's commands. Its definition (command_table.cpp) is the
// composition root of the core: the one file of `lib` that includes every area, so that the areas
// never include each other to reach a command.
std::span<const CommandEntry> command_table();

// The entry whose name equals `name` byte for byte, or null.
const CommandEntry* find_command(std::string_view name);

}  // namespace mavlet
