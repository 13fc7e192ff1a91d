#include "commands/shell_commands.hpp"

#include "commands/open_external.hpp"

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
