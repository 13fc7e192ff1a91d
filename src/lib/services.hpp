#pragma once
// The few things the core needs from outside itself. The desktop layer implements them for Linux,
// the headless runner and the tests implement them in memory; the core never names a platform.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/area_state.hpp"

namespace mavlet {

class SecretStore;

// Delivers the progress events of the long jobs ("download://progress", ...) to the interface.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // `payload_json` is one JSON value as text.
  virtual void emit(std::string_view name, std::string payload_json) = 0;
};

// Runs commands and background jobs concurrently, and blocking work beside them.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // Starts `task` at once on a thread of its own kind; never waits for it and never serialises
  // tasks against each other (they block in the HTTP client).
  virtual void spawn(std::function<void()> task) = 0;
  // Runs `job` (file, hashing, archive work) on the blocking pool and waits for it.
  virtual void run_blocking(const std::function<void()>& job) = 0;
};

// Folders that must not be chosen as a game folder, besides "/" and the application's own data
// folder with everything below it, which are always refused.
struct GameDirRules {
  // Refused only when the game folder is exactly one of them: an installation would scatter pack
  // files over the user's home or the system, while a game inside any of them is fine.
  std::vector<std::filesystem::path> exact;
  // Refused together with everything below them: nothing there is a game.
  std::vector<std::filesystem::path> trees;
};

// The per-user folders of the application.
struct AppPaths {
  // $XDG_DATA_HOME/ir.mavlet.launcher, or where --data-dir points; empty when it cannot be found.
  std::filesystem::path data_dir;
  // Why `data_dir` is empty, for the "no app data dir: {error}" texts.
  std::string data_dir_error;
  GameDirRules game_dir_rules = {};
};

// One file-type filter of a file-open dialog: its label and the extensions it admits, without the
// dot and in lower case. The dialog matches them regardless of case ("PNG" as well as "png").
struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;
};

// Native dialogs, shown on the desktop's main thread while the calling thread (a blocking job)
// waits. A cancelled dialog, or a choice that is no local path, is no choice (nullopt), never an
// error.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::filesystem::path> pick_folder() = 0;
  // One existing file; `filters` in the order shown, the first one selected.
  virtual std::optional<std::filesystem::path> pick_file(
      const std::vector<FileFilter>& filters) = 0;
  // Where to save a file, `proposed_name` filled in (a bare file name); the dialog asks before an
  // existing file is replaced.
  virtual std::optional<std::filesystem::path> choose_save_path(
      const std::string& proposed_name) = 0;
};

// Hands a checked URL to the system's default application.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  virtual Outcome<Done> open(const std::string& url) = 0;
};

// The running program as the self-update sees it. Both paths are recorded at start-up, before
// anything could replace the executable: after an update has replaced it, /proc/self/exe names
// the old, deleted file.
struct RunningProgram {
  // The real path of the executable (links resolved) that an update replaces; empty where the
  // runner has none to replace (then every update install is refused).
  std::filesystem::path executable;
  // Starts the program anew in place of this process: the desktop's clean-up, then `executable`
  // with the arguments the process was started with. Returns only when that failed, with the
  // reason. Empty where the runner cannot restart.
  std::function<std::string()> restart;
};

// Everything a command may reach besides its arguments. Owned by the executable that runs the
// dispatcher; every member outlives every task.
struct Services {
  SecretStore& secrets;
  EventSink& events;
  TaskRunner& tasks;
  AppPaths paths;
  Dialogs* dialogs = nullptr;                    // null where no desktop is available
  SystemOpener* opener = nullptr;                // null where no desktop is available
  std::function<std::string()> webview_version;  // for the diagnostics; may be empty
  RunningProgram program = {};
  // Shared by copies of these Services, which are the same program.
  std::shared_ptr<AreaStates> states = std::make_shared<AreaStates>();
};

}  // namespace mavlet
