#include "commands/shell_commands.hpp"

#include <filesystem>
#include <optional>

#include "commands/open_external.hpp"
#include "lib/json.hpp"

namespace mavlet {
namespace {

// Where no desktop is attached (the headless runner), every check still runs and only the last
// step, the hand-over, fails.
class NoDesktopOpener final : public SystemOpener {
 public:
  Outcome<Done> open(const std::string&) override {
    return fail(AppError::io_text("no desktop to open it with"));
  }
};

}  // namespace

CommandReply pick_folder(CommandCall& call) {
  Dialogs* dialogs = call.services.dialogs;
  if (dialogs == nullptr) return CommandReply::success("null");
  // The dialog holds a blocking thread while the user chooses; this task waits for it there, and
  // other commands keep running.
  std::optional<std::filesystem::path> chosen;
  call.services.tasks.run_blocking([&] {
    try {
      chosen = dialogs->pick_folder();
    } catch (...) {
      // A dialog that ended abnormally chose nothing.
      chosen.reset();
    }
  });
  if (!chosen) return CommandReply::success("null");
  // The path's bytes as text; to_json_text writes anything that is not UTF-8 as U+FFFD.
  return CommandReply::success(to_json_text(chosen->string()));
}

CommandReply open_external_command(CommandCall& call) {
  auto url = call.args.text("url");
  if (!url) return url.error();
  NoDesktopOpener none;
  SystemOpener& opener = call.services.opener ? *call.services.opener : none;
  auto opened = open_external(*url, opener);
  if (!opened) return opened.error();
  return CommandReply::success("null");
}

}  // namespace mavlet
