#pragma once
// A program of the build run as a child process for the end-to-end tests: its standard input
// from a text, its standard output read line by line, and a way to end it as a crash would.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace mavlet::test {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path) with `input` as its whole standard input; standard error is
  // inherited, so a failing child tells why in the test's output.
  ChildProcess(const std::vector<std::string>& argv, const std::string& input);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its standard output without the line end; none at its end.
  std::optional<std::string> read_line();
  // Every remaining line.
  std::vector<std::string> read_all();
  void kill_hard();
  // The raw wait status.
  int wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool waited_ = false;
  int status_ = 0;
};

}  // namespace mavlet::test
