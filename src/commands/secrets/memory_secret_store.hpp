#pragma once
// The credential store kept in memory, with the same contract as the system's store: for the tests
// and for `mavlet-invoke --store memory`. Beside the items it keeps a log of the calls it served,
// and lets a test make chosen calls fail or wait, so that the order in which callers write and
// delete the token pair, and their races, can be checked without a keyring.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/secret_store.hpp"

namespace mavlet {

class MemorySecretStore final : public SecretStore {
 public:
  enum class Op { Get, Set, Remove };

  Outcome<std::optional<std::string>> get(std::string_view key) override;
  Outcome<Done> set(std::string_view key, std::string_view secret) override;
  Outcome<Done> remove(std::string_view key) override;

  // Every call so far in the order the calls arrived, as "get access_token", "set refresh_token",
  // "remove access_token": the operation and the key, never a secret.
  std::vector<std::string> log() const;
  void clear_log();

  // Makes the `nth` call from now (1: the very next) of `op` on `key` fail with SecureStore; that
  // call changes nothing. Several failures may be armed at once.
  void fail_on(Op op, std::string_view key, int nth = 1);

  // While the gate of `op` on `key` is closed, every such call waits after being logged and before
  // it looks at the items. Callers held at a gate must be released before the store goes away.
  void close_gate(Op op, std::string_view key);
  void open_gate(Op op, std::string_view key);
  // Waits until `count` calls are held at the closed gate; false if `timeout` passed first.
  bool await_held(Op op, std::string_view key, std::size_t count,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // For the set-up and the checks of a test, past the log, the gates and the checks of `set`:
  // `put_raw` stores bytes as another program could; `peek` shows what is stored.
  void put_raw(std::string_view key, std::string bytes);
  std::optional<std::string> peek(std::string_view key) const;

 private:
  using CallKey = std::pair<Op, std::string>;
  struct ArmedFailure {
    CallKey call;
    int remaining;
  };
  struct Gate {
    bool closed = false;
    std::size_t held = 0;
  };

  // Logs the call, waits at its gate, and tells whether an armed failure hits it. Needs `lock`.
  bool enter(std::unique_lock<std::mutex>& lock, Op op, std::string_view key);

  mutable std::mutex mutex_;
  std::condition_variable gate_changed_;
  std::map<std::string, std::string, std::less<>> items_;
  std::vector<std::string> log_;
  std::vector<ArmedFailure> failures_;
  std::map<CallKey, Gate> gates_;
};

}  // namespace mavlet
