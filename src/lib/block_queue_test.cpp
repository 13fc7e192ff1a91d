#include "lib/block_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "lib/digest.hpp"
#include "testing/download_service.hpp"
#include "testing/ticket_signer.hpp"

namespace mavlet {
namespace {

constexpr std::size_t kBlock = BlockQueue::kBlockBytes;

BlockQueue::Sink into(Digest& digest) {
  return [&digest](std::string_view block) {
    digest.update(block);
    return true;
  };
}

// Chunk sizes as a transfer or an archive hands them over: tiny, odd, exactly a block, across
// blocks, and more at once than the whole queue holds (which must wait for room, not drop or
// reorder bytes).
TEST(BlockQueueTest, TheSinkGetsEveryByteInOrder) {
  const std::string bytes = test::pack_bytes((BlockQueue::kQueuedBlocks + 3) * kBlock + 12345, 7);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{16 * 1024 + 3}, kBlock, kBlock + 1,
                                  (BlockQueue::kQueuedBlocks + 2) * kBlock}) {
    Digest digest;
    BlockQueue queue(into(digest));
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      ASSERT_TRUE(queue.put(std::string_view(bytes).substr(at, chunk)));
    }
    ASSERT_TRUE(queue.finish());
    EXPECT_EQ(digest.finish_hex(), test::sha256_hex(bytes)) << chunk;
  }
}

// A transfer whose host falls silent flushes what it has: the sink gets it then, not with the
// next full block, and the bytes still arrive once each and in order.
TEST(BlockQueueTest, AFlushHandsOverAPartBlock) {
  std::mutex mutex;
  std::condition_variable changed;
  std::string taken;
  BlockQueue queue([&](std::string_view block) {
    const std::lock_guard lock(mutex);
    taken.append(block);
    changed.notify_all();
    return true;
  });
  auto wait_for = [&](std::size_t size) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return taken.size() == size; });
  };
  const std::string bytes = test::pack_bytes(kBlock + 300, 5);
  ASSERT_TRUE(queue.put(std::string_view(bytes).substr(0, 100)));
  ASSERT_TRUE(queue.flush());
  EXPECT_TRUE(wait_for(100));
  ASSERT_TRUE(queue.flush());  // nothing new: nothing handed over
  ASSERT_TRUE(queue.put(std::string_view(bytes).substr(100)));
  ASSERT_TRUE(queue.flush());
  EXPECT_TRUE(wait_for(bytes.size()));
  ASSERT_TRUE(queue.finish());
  const std::lock_guard lock(mutex);
  EXPECT_TRUE(taken == bytes);
}

TEST(BlockQueueTest, NothingPutIsNothingTaken) {
  Digest digest;
  BlockQueue queue(into(digest));
  ASSERT_TRUE(queue.finish());
  EXPECT_EQ(digest.finish_hex(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(BlockQueueTest, AFailedSinkStopsTheProducerAndTakesNothingMore) {
  // A disk that fills up: the writer fails at its third block, and the producer hears of it
  // instead of waiting for room that never comes.
  for (const bool throws : {false, true}) {
    std::atomic<int> taken{0};
    BlockQueue queue([&](std::string_view) {
      if (++taken == 3) {
        if (throws) throw std::runtime_error("no space");
        return false;
      }
      return true;
    });
    const std::string block(kBlock, 'x');
    bool accepted = true;
    for (int i = 0; i < 64 && accepted; ++i) accepted = queue.put(block);
    EXPECT_FALSE(accepted) << throws;
    EXPECT_FALSE(queue.finish()) << throws;
    EXPECT_EQ(taken.load(), 3) << throws;
  }
}

TEST(BlockQueueTest, DroppingAnUnfinishedQueueEndsItsThread) {
  // A paused or failed transfer drops its queue with blocks still in it; a thread left waiting
  // would hang here (and the sanitizer build would see a block used after it was freed).
  Digest digest;
  {
    BlockQueue queue(into(digest));
    queue.put(test::pack_bytes(3 * kBlock + 5));
  }
  digest.update("abc");
  EXPECT_EQ(digest.finish_hex().size(), 64u);
}

}  // namespace
}  // namespace mavlet
