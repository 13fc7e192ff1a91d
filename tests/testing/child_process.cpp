/*
 * Starts a program with posix_spawn, gives it an unlinked temporary file as standard input and
 * reads its standard output through a pipe. read_line keeps the bytes after a line end in buffer_
 * for the next call, and read_all repeats it until the output ends. wait collects the exit status
 * once and remembers it; the destructor relies on this to kill and reap a child that was not
 * waited for.
 */
#include "testing/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace mavlet::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& input) {
  // The input goes through a file that is removed at once, so no writer thread is needed and a
  // child that stops reading early cannot block the test.
  char input_path[] = "/tmp/mavlet-child-input-XXXXXX";
  const int input_fd = ::mkstemp(input_path);
  if (input_fd < 0) throw std::runtime_error("mkstemp");
  ::unlink(input_path);
  if (::write(input_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("write input");
  }
  ::lseek(input_fd, 0, SEEK_SET);
  int pipe_fds[2];
  // Both ends close on exec, so the child keeps only the copy placed on descriptor 1. A stray
  // write end would keep the reader from seeing the end of the output.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input_fd);
  ::close(pipe_fds[1]);
  out_ = pipe_fds[0];
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess() {
  if (!waited_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_ >= 0) ::close(out_);
}

std::optional<std::string> ChildProcess::read_line() {
  for (;;) {
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    char block[4096];
    const ssize_t got = ::read(out_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (buffer_.empty()) return std::nullopt;
      // The last line may lack a line end: "a\nb" gives "a", then "b", then none.
      std::string line = std::move(buffer_);
      buffer_.clear();
      return line;
    }
    buffer_.append(block, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> ChildProcess::read_all() {
  std::vector<std::string> lines;
  while (auto line = read_line()) lines.push_back(std::move(*line));
  return lines;
}

void ChildProcess::kill_hard() {
  ::kill(pid_, SIGKILL);
}

int ChildProcess::wait() {
  // A child can be reaped only once, so later calls return the stored status.
  if (!waited_) {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
  }
  return status_;
}

}  // namespace mavlet::test
