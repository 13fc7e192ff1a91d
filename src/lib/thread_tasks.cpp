#include "lib/thread_tasks.hpp"

#include <thread>

namespace mavlet {

ThreadTaskRunner::~ThreadTaskRunner() {
  wait_idle();
}

void ThreadTaskRunner::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  std::thread([this, task = std::move(task)]() mutable {
    std::function<void()> own = std::move(task);
    own();
    // The task's captures go before the count drops, so nothing of it outlives wait_idle().
    own = nullptr;
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void ThreadTaskRunner::run_blocking(const std::function<void()>& job) {
  std::thread worker(job);
  worker.join();
}

void ThreadTaskRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace mavlet
