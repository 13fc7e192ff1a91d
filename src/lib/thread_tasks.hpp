#pragma once
// The task runner of the headless runner and the launcher: every task gets a thread of its own, so
// commands that block in the HTTP client never wait for each other, and blocking jobs run beside
// them on threads of their own.

#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <thread>

#include "lib/services.hpp"

namespace mavlet {

class ThreadTaskRunner final : public TaskRunner {
 public:
  ThreadTaskRunner() = default;
  ThreadTaskRunner(const ThreadTaskRunner&) = delete;
  ThreadTaskRunner& operator=(const ThreadTaskRunner&) = delete;
  ~ThreadTaskRunner() override;

  void spawn(std::function<void()> task) override;
  void run_blocking(const std::function<void()>& job) override;

  // Waits until every spawned task (and every task those spawned) has ended and its thread is
  // gone.
  void wait_idle();

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };

  // Joins the threads of finished tasks; called with `mutex_` held.
  void reap_finished();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::list<Worker> workers_;
  std::size_t running_ = 0;
};

}  // namespace mavlet
