#pragma once
// The shell's commands that reach the desktop rather than the service.

#include "lib/command.hpp"

namespace mavlet {

// "url": text. Opens the checked https address in the default browser; null.
CommandReply open_external_command(CommandCall& call);

}  // namespace mavlet
