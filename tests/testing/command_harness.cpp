/*
 * Sends a named command with JSON arguments through dispatch_command and blocks until the reply
 * callback has delivered an answer, which comes back as text with a prefix for its kind.
 * RecordingEvents guards its list with a mutex, so events may be emitted on one thread and read on
 * another.
 */
#include "testing/command_harness.hpp"

#include <future>
#include <memory>

#include "lib/json.hpp"

namespace mavlet::test {

void RecordingEvents::emit(std::string_view name, std::string payload_json) {
  std::lock_guard guard(mutex_);
  seen_.push_back(std::string(name) + " " + payload_json);
}

std::vector<std::string> RecordingEvents::seen() const {
  std::lock_guard guard(mutex_);
  return seen_;
}

CommandHarness::CommandHarness() : services{store, events, tasks, {}, nullptr, nullptr, {}} {}

std::string CommandHarness::call(const std::string& name, const std::string& args) {
  std::optional<nlohmann::json> object;
  if (auto parsed = parse_json(args); parsed && parsed->is_object()) object = *parsed;
  // Shared ownership keeps the promise alive for as long as the callback holds it.
  auto answer = std::make_shared<std::promise<std::string>>();
  auto answered = answer->get_future();
  Invocation invocation{name, std::move(object), [answer](bool ok, std::string json) {
                          answer->set_value((ok ? "ok " : "err ") + json);
                        }};
  if (!dispatch_command(services, std::move(invocation))) {
    return "not found " + command_not_found_json(name);
  }
  return answered.get();
}

}  // namespace mavlet::test
