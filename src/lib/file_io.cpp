/*
 * Implements owned descriptors, a pool of threads that closes them, and the write and read loops
 * over raw system calls. An interrupted read or write is repeated; other failures come back as
 * errno values or io errors. The pool shares one queue, one mutex and one condition variable
 * between those who hand over and those who close. The windowed writer builds on the full write
 * and tracks three offsets, dropped, started and written, each no greater than the next.
 */
#include "lib/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace mavlet {

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without the check, a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

// The caller now owns the descriptor; the destructor finds -1 and closes nothing.
int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

LateCloser::LateCloser() {
  for (std::size_t i = 0; i < kThreads; ++i) threads_.emplace_back([this] { run(); });
}

LateCloser::~LateCloser() {
  {
    // Set under the mutex, or a thread that has just checked its condition could miss the wake-up
    // and sleep on.
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LateCloser::close_later(Fd fd) {
  if (!fd.valid()) return;
  {
    std::unique_lock lock(mutex_);
    // With 64 descriptors queued the caller blocks until a thread takes one, which bounds how many
    // stay open.
    changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
    waiting_.push_back(fd.release());
  }
  // Callers and closing threads wait on the same condition, so waking just one could wake the
  // wrong kind.
  changed_.notify_all();
}

void LateCloser::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
    // Reached with an empty queue only when closing, so what was queued is closed before the
    // thread ends.
    if (waiting_.empty()) return;
    const int fd = waiting_.front();
    waiting_.pop_front();
    // The close may be slow; without the lock, other threads and callers go on meanwhile.
    lock.unlock();
    changed_.notify_all();
    ::close(fd);
    lock.lock();
  }
}

Outcome<Done> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    // A short write leaves the rest for the next round: 4 of 10 bytes written leaves 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Done{};
}

Outcome<Done> DropBehindWriter::write(std::string_view bytes) {
  if (auto written = write_all(fd_, bytes); !written) return written;
  written_ += static_cast<off_t>(bytes.size());
  if (!windowed_ || written_ - started_ < kWindowBytes) return Done{};
  // A file system that offers no ranged writeback just keeps its pages; a failed writeback (the
  // disk, its space) fails the write.
  auto settle = [this](off_t from, off_t length, unsigned flags) -> Outcome<Done> {
    if (::sync_file_range(fd_, from, length, flags) == 0) return Done{};
    if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EOPNOTSUPP) {
      windowed_ = false;
      return Done{};
    }
    return fail(AppError::io_errno(errno));
  };
  if (auto handed = settle(started_, written_ - started_, SYNC_FILE_RANGE_WRITE); !handed) {
    return handed;
  }
  started_ = written_;
  // One window stays in flight while the one before it is waited for, so the disk is never idle.
  const off_t settled = started_ - kWindowBytes;
  // At 8 MiB written, settled is 0 and nothing is dropped. At 16 MiB it is 8 MiB, so the first
  // window is waited for and dropped while the second is in flight.
  if (!windowed_ || settled - dropped_ < kWindowBytes) return Done{};
  auto waited =
      settle(dropped_, settled - dropped_,
             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  // Writeback may just have proved unsupported; then dropped_ stays put and later calls only
  // write.
  if (!waited || !windowed_) return waited;
  // Advice only: pages the kernel keeps cost memory, not correctness.
  (void)::posix_fadvise(fd_, dropped_, settled - dropped_, POSIX_FADV_DONTNEED);
  dropped_ = settled;
  return Done{};
}

// O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a terminal
// from becoming the controlling one.
Sys<std::string> read_small_file(const std::filesystem::path& path, std::size_t cap) {
  Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return fail(errno);
  std::string text;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(file.get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) return text;
    // Checked before appending, so the text never outgrows the cap; exactly `cap` bytes still
    // pass.
    if (text.size() + static_cast<std::size_t>(got) > cap) return fail(EFBIG);
    text.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace mavlet
