#include "commands/secrets/memory_secret_store.hpp"

#include <algorithm>

#include "commands/secrets/secret_text.hpp"

namespace mavlet {
namespace {

const char* op_name(MemorySecretStore::Op op) {
  switch (op) {
    case MemorySecretStore::Op::Get:
      return "get";
    case MemorySecretStore::Op::Set:
      return "set";
    case MemorySecretStore::Op::Remove:
      return "remove";
  }
  return "?";
}

AppError injected(MemorySecretStore::Op op, std::string_view key) {
  return AppError::secure_store(std::string("injected failure of ") + op_name(op) + " " +
                                std::string(key));
}

}  // namespace

bool MemorySecretStore::enter(std::unique_lock<std::mutex>& lock, Op op, std::string_view key) {
  log_.push_back(std::string(op_name(op)) + " " + std::string(key));

  const CallKey call{op, std::string(key)};
  if (auto gate = gates_.find(call); gate != gates_.end() && gate->second.closed) {
    ++gate->second.held;
    gate_changed_.notify_all();
    gate_changed_.wait(lock, [&] { return !gate->second.closed; });
    --gate->second.held;
  }

  bool hit = false;
  for (auto& failure : failures_) {
    if (failure.call == call && --failure.remaining == 0) hit = true;
  }
  std::erase_if(failures_, [](const ArmedFailure& failure) { return failure.remaining <= 0; });
  return hit;
}

Outcome<std::optional<std::string>> MemorySecretStore::get(std::string_view key) {
  std::unique_lock lock(mutex_);
  if (enter(lock, Op::Get, key)) return fail(injected(Op::Get, key));
  const auto item = items_.find(key);
  if (item == items_.end()) return std::optional<std::string>{};
  auto secret = secret_from_stored(key, item->second);
  if (!secret) return fail(std::move(secret).error());
  return std::optional<std::string>(std::move(secret).value());
}

Outcome<Done> MemorySecretStore::set(std::string_view key, std::string_view secret) {
  std::unique_lock lock(mutex_);
  if (enter(lock, Op::Set, key)) return fail(injected(Op::Set, key));
  auto checked = check_secret_to_write(key, secret);
  if (!checked) return checked;
  items_.insert_or_assign(std::string(key), std::string(secret));
  return Done{};
}

Outcome<Done> MemorySecretStore::remove(std::string_view key) {
  std::unique_lock lock(mutex_);
  if (enter(lock, Op::Remove, key)) return fail(injected(Op::Remove, key));
  if (const auto item = items_.find(key); item != items_.end()) items_.erase(item);
  return Done{};
}

std::vector<std::string> MemorySecretStore::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void MemorySecretStore::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void MemorySecretStore::fail_on(Op op, std::string_view key, int nth) {
  std::lock_guard lock(mutex_);
  failures_.push_back({{op, std::string(key)}, std::max(nth, 1)});
}

void MemorySecretStore::close_gate(Op op, std::string_view key) {
  std::lock_guard lock(mutex_);
  gates_[{op, std::string(key)}].closed = true;
}

void MemorySecretStore::open_gate(Op op, std::string_view key) {
  std::lock_guard lock(mutex_);
  gates_[{op, std::string(key)}].closed = false;
  gate_changed_.notify_all();
}

bool MemorySecretStore::await_held(Op op, std::string_view key, std::size_t count,
                                   std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  Gate& gate = gates_[{op, std::string(key)}];
  return gate_changed_.wait_for(lock, timeout, [&] { return gate.held >= count; });
}

void MemorySecretStore::put_raw(std::string_view key, std::string bytes) {
  std::lock_guard lock(mutex_);
  items_.insert_or_assign(std::string(key), std::move(bytes));
}

std::optional<std::string> MemorySecretStore::peek(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto item = items_.find(key);
  if (item == items_.end()) return std::nullopt;
  return item->second;
}

}  // namespace mavlet
