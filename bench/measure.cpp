// mavlet-measure: runs one command and reports what it cost, for the benchmark scripts.
//
//   mavlet-measure [--stdin FILE] -- COMMAND [ARGS...]
//
// The command's standard output comes through line by line, each line prefixed with the
// milliseconds since the start and a tab, so a script can time what happens between two lines.
// At the end one more line: "# wall_ms=W max_rss_kib=R exit=E", R being the peak resident memory
// of the command (its own, not this program's).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int usage() {
  std::fputs("usage: mavlet-measure [--stdin FILE] -- COMMAND [ARGS...]\n", stderr);
  return 2;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--stdin" && first + 1 < argc) {
      input = argv[++first];
    } else if (arg == "--") {
      ++first;
      break;
    } else {
      return usage();
    }
  }
  if (first >= argc) return usage();

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (!input.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  }
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[first], &actions, nullptr, argv + first, environ) != 0) {
    std::perror(argv[first]);
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  std::string pending;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::printf("%.1f\t%s\n", since(start), pending.substr(0, end).c_str());
      pending.erase(0, end + 1);
    }
    std::fflush(stdout);
  }
  if (!pending.empty()) std::printf("%.1f\t%s\n", since(start), pending.c_str());
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall = since(start);
  std::printf("# wall_ms=%.1f max_rss_kib=%ld exit=%d\n", wall, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
