// The real executable, as scripts and the launcher's end-to-end tests start it.

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// POSIX leaves this declaration to the program; posix_spawn below passes it on, so the child
// inherits the test's environment.
extern char** environ;

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

// The running service: a test that ends early kills it, since it holds the test's output open and
// ctest would wait for that until its own time-out.
struct Child {
  pid_t pid = -1;
  int out = -1;
  Child() = default;
  // The source is left with -1 in both members, so its destructor neither kills the child nor
  // closes the pipe.
  Child(Child&& other) noexcept
      : pid(std::exchange(other.pid, -1)), out(std::exchange(other.out, -1)) {}
  Child& operator=(Child&&) = delete;
  ~Child() {
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (out >= 0) ::close(out);
  }
};

Child spawn_sandbox(std::vector<std::string> args) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends from leaking into the child. The copy that adddup2 makes on
  // standard output does not carry the flag and stays open there.
  EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  args.insert(args.begin(), MAVLET_SANDBOX_BINARY);
  // The pointers lead into the strings of args, so the program name has to be inserted before they
  // are taken.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, MAVLET_SANDBOX_BINARY, &actions, nullptr, argv.data(), environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // With the parent's write end closed, reading reports end of file once the child has exited.
  child.out = pipe_fds[0];
  return child;
}

// The child's first line of output, or what came of it in a minute: making its catalogue and
// packs took the sanitizer build over five seconds on a busy machine.
std::string first_line(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Waits at most 100 ms at a time, so that the deadline is looked at even when the child stays
    // silent.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c;
    // Reads single bytes so as to take nothing past the line break. At end of file the unfinished
    // line is returned.
    if (::read(fd, &c, 1) != 1) break;
    line.push_back(c);
  }
  return line;
}

// Blocks until the child ends, and gives -1 if a signal ended it. The pid is cleared so that the
// destructor does not signal a number the system may have given to another process.
int wait_exit(Child& child) {
  int status = 0;
  ::waitpid(std::exchange(child.pid, -1), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  // libcurl takes a count other than the one it delivered as a write error and stops the transfer.
  return size * count;
}

struct Reply {
  long status = 0;
  std::string body;
};

// A GET when body is empty, otherwise a POST. libcurl does not copy the text given as
// CURLOPT_POSTFIELDS, so body has to live until the transfer is over.
Reply request(const std::string& url, const std::string& body = "") {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  if (!body.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  }
  // An HTTP error such as 404 still counts as CURLE_OK here; the status is read separately.
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << url;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

TEST(SandboxBinary, AnnouncesItsPortAndServesOverLoopback) {
  Child child = spawn_sandbox({"--port", "0", "--token-ttl", "2", "--seed", "3"});
  std::string line = first_line(child.out);
  const std::string prefix = "listening on http://127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  ASSERT_EQ(line.back(), '\n');
  std::string base = line.substr(std::string("listening on ").size());
  base.pop_back();
  int port = std::stoi(base.substr(base.rfind(':') + 1));
  EXPECT_GT(port, 0);

  Reply unknown = request(base + "/api/v1/nope");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(json::parse(unknown.body)["error"]["code"], "NOT_FOUND");

  Reply login = request(base + "/api/v1/auth/login",
                        R"({"email":"demo@example.com","password":"demo-pass"})");
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_EQ(json::parse(login.body)["data"]["expiresIn"], 2);

  ::kill(child.pid, SIGTERM);
  // Expects an orderly stop: a child that SIGTERM simply killed would give -1.
  EXPECT_EQ(wait_exit(child), 0);
}

TEST(SandboxBinary, RefusesBadOptions) {
  Child child = spawn_sandbox({"--port", "nope"});
  // No signal is sent, so the program has to end by itself.
  EXPECT_EQ(wait_exit(child), 2);
}

}  // namespace
}  // namespace mavlet::sandbox
