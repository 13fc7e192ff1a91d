#pragma once
// How this process was started, recorded before anything can replace its executable, and the one
// way to start a program in place of this process.

#include <filesystem>
#include <string>
#include <vector>

namespace mavlet {

struct ProgramStart {
  // The real path (links resolved) of the running executable; empty when it cannot be read.
  std::filesystem::path executable;
  // The arguments as given, the program's name first.
  std::vector<std::string> arguments;
};

// Reads /proc/self/exe now: once an update has replaced the file, it names the deleted old one.
ProgramStart record_program_start(int argc, char** argv);

// Replaces this process with `executable` started with `arguments` (the first one its name),
// every signal unblocked. Returns only when that failed, with the system's reason.
using ExecProgram = std::string (*)(const std::filesystem::path& executable,
                                    const std::vector<std::string>& arguments);
std::string exec_program(const std::filesystem::path& executable,
                         const std::vector<std::string>& arguments);

}  // namespace mavlet
