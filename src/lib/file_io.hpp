#pragma once
// File descriptors and the few plain reads and writes on them that every folder of the core
// needs: a descriptor that closes itself, a write of all bytes, and the whole of a small file.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/app_error.hpp"

namespace mavlet {

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// Closes descriptors on threads of its own, several at a time. The last close of a file that is
// gone from its folder frees its blocks, and where the file system discards freed blocks as it
// frees them (a disk mounted with discard, as virtual disks often are) that close waits for the
// disk: a job that takes away thousands of files would otherwise wait for each in turn.
class LateCloser {
 public:
  static constexpr std::size_t kThreads = 8;
  // Descriptors waiting for a thread; close_later waits while this many do.
  static constexpr std::size_t kWaiting = 64;

  LateCloser();
  LateCloser(const LateCloser&) = delete;
  LateCloser& operator=(const LateCloser&) = delete;
  // Waits until every descriptor handed over is closed.
  ~LateCloser();

  void close_later(Fd fd);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> waiting_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// A system call's failure: the errno value.
template <class T>
using Sys = Result<T, int>;

// Writes all of `bytes`, retrying short writes.
Outcome<Done> write_all(int fd, std::string_view bytes);

// Writes a long stream to a new file from its start while keeping only a few MiB of it in the page
// cache: every full window is handed to the disk as soon as it is written, and the window before
// it, once on disk, is dropped from the cache. Gigabytes that nobody reads back soon then reuse the
// same few pages instead of taking fresh ones, which on a virtual machine whose host takes back
// free memory costs more than the disk itself; and the final sync finds little left to write. No
// durability comes from it: the caller syncs as it would otherwise.
class DropBehindWriter {
 public:
  static constexpr off_t kWindowBytes = 8 * 1024 * 1024;

  explicit DropBehindWriter(int fd) : fd_(fd) {}
  Outcome<Done> write(std::string_view bytes);

 private:
  int fd_;
  off_t written_ = 0;  // bytes written
  off_t started_ = 0;  // of those, handed to the disk
  off_t dropped_ = 0;  // of those, on disk and out of the cache
  bool windowed_ = true;
};

// The whole of a small file (records, descriptions); EFBIG when it holds more than `cap` bytes,
// EISDIR for a folder.
Sys<std::string> read_small_file(const std::filesystem::path& path, std::size_t cap);

}  // namespace mavlet
