#pragma once
// A mutual-exclusion lock whose waiters enter in the order in which they arrived. The token refresh
// needs that order: a task that met 401 early must not be overtaken by later ones forever.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace mavlet {

class FifoMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  // The holder plus the waiters; lets tests line waiters up deterministically.
  std::uint64_t contenders() {
    std::lock_guard guard(mutex_);
    return next_ticket_ - serving_;
  }
  void unlock() {
    std::lock_guard guard(mutex_);
    ++serving_;
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace mavlet
