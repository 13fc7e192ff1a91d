#pragma once
// File descriptors and the few plain reads and writes on them that every folder of the core
// needs: a descriptor that closes itself, a write of all bytes, and the whole of a small file.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// A system call's failure: the errno value.
template <class T>
using Sys = Result<T, int>;

// Writes all of `bytes`, retrying short writes.
Outcome<Done> write_all(int fd, std::string_view bytes);

// The whole of a small file (records, descriptions); EFBIG when it holds more than `cap` bytes,
// EISDIR for a folder.
Sys<std::string> read_small_file(const std::filesystem::path& path, std::size_t cap);

}  // namespace mavlet
