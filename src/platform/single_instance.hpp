#pragma once
// Only one instance of the launcher runs per user. A second start hands its working folder and
// arguments to the running instance, which brings its window to the front, and ends with exit
// code 0 before it shows anything.
//
// The handover travels over a Unix socket in a folder of the user's runtime folder that only the
// user can enter; both ends check that the other is the same user. A lock held by the running
// instance tells it apart from the socket file a crashed instance left behind.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mavlet {

// Called in the running instance, on the main thread, once for each second start: `args` with the
// program path first, `cwd` the second process's working folder (empty when it had none).
using SecondInstanceHandler =
    std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

struct SingleInstanceServer;
struct SingleInstanceServerDeleter {
  void operator()(SingleInstanceServer* server) const;
};

struct SingleInstance {
  enum class Role {
    First,       // this process is the running instance; `server` serves later starts
    HandedOver,  // another instance runs and has taken this start: exit with code 0
    Further,  // the handover cannot work (no safe folder, no answer): start as a further instance
  };
  Role role = Role::Further;
  std::unique_ptr<SingleInstanceServer, SingleInstanceServerDeleter> server;
  std::string note;  // why the role is Further, for diagnosis
};

// The folder of the handover: $XDG_RUNTIME_DIR/{id}, else a folder named for the user under the
// system's temporary folder.
std::filesystem::path single_instance_folder(const std::string& identifier);

// Decides this process's role and, as the first instance, starts serving the socket on the main
// loop (the handler runs there). As a second start it hands `payload` over and returns once the
// running instance has handled it.
SingleInstance acquire_single_instance(const std::filesystem::path& folder,
                                       const std::string& payload,
                                       SecondInstanceHandler on_second_instance);

// The handover payload: the working folder (empty when unreadable or not UTF-8), "|", and the
// arguments joined with "|", the program path first.
std::string second_instance_payload(const std::vector<std::string>& args);

// The reverse: invalid UTF-8 replaced, split at every "|"; the first piece is the working folder.
void parse_second_instance_payload(const std::string& payload, std::vector<std::string>& args,
                                   std::string& cwd);

}  // namespace mavlet
