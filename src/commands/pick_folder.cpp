#include "commands/pick_folder.hpp"

#include <filesystem>
#include <optional>

#include "lib/json.hpp"

namespace mavlet {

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

}  // namespace mavlet
