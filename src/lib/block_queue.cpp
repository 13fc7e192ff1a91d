/*
 * The producing thread fills current_ without a lock, so put, flush and finish must not run
 * concurrently with each other. hand_over moves that block into queued_ under mutex_, and run
 * takes blocks from the front and calls the sink. mutex_ guards queued_, spare_ and the three
 * flags. changed_ serves every wait, so notify_all is needed: each waiter tests its own condition.
 */
#include "lib/block_queue.hpp"

#include <exception>
#include <utility>

namespace mavlet {

BlockQueue::BlockQueue(Sink sink) : sink_(std::move(sink)) {
  current_.reserve(kBlockBytes);
  thread_ = std::thread([this] { run(); });
}

BlockQueue::~BlockQueue() {
  {
    const std::lock_guard lock(mutex_);
    // Bytes still in current_ are not handed over here; flush or finish must come first.
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool BlockQueue::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = kBlockBytes - current_.size();
    const std::string_view part = bytes.substr(0, room);
    current_.append(part);
    bytes.remove_prefix(part.size());
    if (current_.size() == kBlockBytes && !hand_over()) return false;
  }
  const std::lock_guard lock(mutex_);
  return !failed_;
}

bool BlockQueue::hand_over() {
  std::string next;
  bool failed = false;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_.size() < kQueuedBlocks || failed_; });
    failed = failed_;
    if (!failed) queued_.push_back(std::move(current_));
    if (!spare_.empty()) {
      // A spent block keeps its capacity, so the reserve below need not allocate again.
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
  next.clear();
  next.reserve(kBlockBytes);
  current_ = std::move(next);
  return !failed;
}

bool BlockQueue::flush() {
  if (!current_.empty()) return hand_over();
  const std::lock_guard lock(mutex_);
  return !failed_;
}

bool BlockQueue::finish() {
  if (!current_.empty()) hand_over();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (queued_.empty() && !busy_) || failed_; });
  return !failed_;
}

void BlockQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
    if (queued_.empty()) return;
    std::string block = std::move(queued_.front());
    queued_.pop_front();
    // Set under the same lock as the pop, or finish could see an empty queue while the sink still
    // works.
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    bool taken = false;
    try {
      taken = sink_(block);
    } catch (const std::exception&) {
      taken = false;
    } catch (...) {
      taken = false;
    }
    lock.lock();
    busy_ = false;
    if (!taken) {
      failed_ = true;
      queued_.clear();
    }
    if (spare_.size() < kQueuedBlocks) spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace mavlet
