#include "lib/fifo_mutex.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace mavlet {
namespace {

// Waiters that queue up one after another are served in that order.
TEST(FifoMutexTest, WaitersEnterInArrivalOrder) {
  FifoMutex lock;
  std::mutex order_mutex;
  std::vector<int> order;

  lock.lock();
  std::vector<std::thread> waiters;
  for (int i = 0; i < 5; ++i) {
    // Start each waiter only once the previous one has taken its ticket.
    waiters.emplace_back([&, i] {
      lock.lock();
      {
        std::lock_guard guard(order_mutex);
        order.push_back(i);
      }
      lock.unlock();
    });
    while (lock.contenders() != static_cast<std::uint64_t>(i) + 2) std::this_thread::yield();
  }
  lock.unlock();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace mavlet
