#include "lib/dispatcher.hpp"

#include <exception>
#include <memory>

#include "lib/command.hpp"
#include "lib/json.hpp"

namespace mavlet {
namespace {

void run_command(const CommandEntry& entry, Services& services, Invocation& invocation) {
  CommandCall call{entry.name, Args(entry.name, invocation.args ? &*invocation.args : nullptr),
                   services};
  // A handler reports its failures as values; this net only keeps an unforeseen exception (an
  // allocation failure, a library throwing) from ending the process with the invocation unanswered.
  try {
    CommandReply reply = entry.handler(call);
    invocation.respond(reply.ok, std::move(reply.json));
  } catch (const std::exception& e) {
    invocation.respond(false, to_json_text(std::string("internal error: ") + e.what()));
  }
}

}  // namespace

bool dispatch_command(Services& services, Invocation invocation) {
  const CommandEntry* entry = find_command(invocation.name);
  if (entry == nullptr) return false;
  if (entry->runs_as == RunsAs::Immediate) {
    run_command(*entry, services, invocation);
    return true;
  }
  auto moved = std::make_shared<Invocation>(std::move(invocation));
  services.tasks.spawn([entry, &services, moved] { run_command(*entry, services, *moved); });
  return true;
}

std::string command_not_found_json(const std::string& name) {
  return to_json_text("Command " + name + " not found");
}

const CommandEntry* find_command(std::string_view name) {
  // The table is small; comparing lengths first keeps an unknown name to a few byte comparisons.
  for (const CommandEntry& entry : command_table()) {
    if (entry.name.size() == name.size() && entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace mavlet
