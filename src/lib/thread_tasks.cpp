#include "lib/thread_tasks.hpp"

#include <iterator>

namespace mavlet {

ThreadTaskRunner::~ThreadTaskRunner() {
  wait_idle();
}

void ThreadTaskRunner::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  reap_finished();
  ++running_;
  auto worker = workers_.emplace(workers_.end());
  // Threads are joined, never detached: a thread still unwinding its thread-local state (the TLS
  // library's, say) when the process ends would otherwise be cut off half-way.
  worker->thread = std::thread([this, worker, task = std::move(task)]() mutable {
    std::function<void()> own = std::move(task);
    own();
    // The task's captures go before the count drops, so nothing of it outlives wait_idle().
    own = nullptr;
    std::lock_guard done_lock(mutex_);
    worker->done = true;
    if (--running_ == 0) idle_.notify_all();
  });
}

void ThreadTaskRunner::run_blocking(const std::function<void()>& job) {
  std::thread worker(job);
  worker.join();
}

void ThreadTaskRunner::reap_finished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    // A finished worker only has its exit left; it needs no lock for that.
    it->thread.join();
    it = workers_.erase(it);
  }
}

void ThreadTaskRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
  reap_finished();
}

}  // namespace mavlet
