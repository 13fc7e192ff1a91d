#include "lib/program_start.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mavlet {

ProgramStart record_program_start(int argc, char** argv) {
  ProgramStart start;
  std::error_code error;
  const auto executable = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) start.executable = executable;
  start.arguments.assign(argv, argv + argc);
  return start;
}

std::string exec_program(const std::filesystem::path& executable,
                         const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
  argv.push_back(nullptr);
  // What this process wrote must reach its readers before the new program writes after it.
  std::fflush(nullptr);
  // The calling thread's mask would carry over into the new program, whose threads would then
  // never see those signals.
  sigset_t none;
  sigemptyset(&none);
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, &none, &before);
  ::execv(executable.c_str(), argv.data());
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return std::strerror(error) + std::string(" (os error ") + std::to_string(error) + ")";
}

}  // namespace mavlet
