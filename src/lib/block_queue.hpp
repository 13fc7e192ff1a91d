#pragma once
// Work on a stream of bytes beside the thread that produces them: the bytes are copied into
// blocks and handed to a sink on a thread of its own through a bounded queue, so that hashing a
// pack overlaps its transfer and writing a large file overlaps reading it, instead of adding their
// times. The queue holds at most kQueuedBlocks blocks: a sink slower than its producer holds the
// producer back (put waits for room) rather than letting memory grow.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mavlet {

class BlockQueue {
 public:
  static constexpr std::size_t kBlockBytes = 1024 * 1024;
  static constexpr std::size_t kQueuedBlocks = 8;

  // Takes one block; false when it failed, after which every later block is dropped. A sink that
  // throws has failed.
  using Sink = std::function<bool(std::string_view block)>;

  explicit BlockQueue(Sink sink);
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;
  // Waits for the thread, which first hands the sink what is queued already.
  ~BlockQueue();

  // Copies `bytes` for the sink; waits while the queue is full. False once the sink has failed.
  bool put(std::string_view bytes);
  // Hands the bytes put so far to the thread without waiting for a full block (waits only while
  // the queue is full). False once the sink has failed.
  bool flush();
  // Waits until the sink has taken every byte put. False when it failed.
  bool finish();

 private:
  bool hand_over();  // the current block to the thread
  void run();        // the thread

  Sink sink_;
  std::string current_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;
  std::vector<std::string> spare_;
  bool closing_ = false;
  bool busy_ = false;  // the thread holds a block
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace mavlet
