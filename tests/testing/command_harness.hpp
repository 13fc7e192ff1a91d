#pragma once
// Runs commands through the real dispatcher with in-memory outside services, the way the
// interface would, and waits for each answer.

#include <mutex>
#include <string>
#include <vector>

#include "commands/secrets/memory_secret_store.hpp"
#include "lib/dispatcher.hpp"
#include "lib/thread_tasks.hpp"

namespace mavlet::test {

class RecordingEvents final : public EventSink {
 public:
  void emit(std::string_view name, std::string payload_json) override;
  // "{name} {payload}" per event, in order.
  std::vector<std::string> seen() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

class CommandHarness {
 public:
  CommandHarness();

  // "ok {result}" or "err {error}"; "not found {text}" for a name outside the table. `args` is
  // JSON text; anything that is not an object stands for a byte payload.
  std::string call(const std::string& name, const std::string& args = "{}");

  MemorySecretStore store;
  RecordingEvents events;
  ThreadTaskRunner tasks;
  Services services;
};

}  // namespace mavlet::test
