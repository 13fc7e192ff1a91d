#pragma once
// The shell's commands that reach the desktop rather than the service.

#include "lib/command.hpp"

namespace mavlet {

// No arguments. The user chooses a folder with the system's folder dialog (the interface asks for
// the game folder this way); the path as text, or null when nothing was chosen. Never fails.
CommandReply pick_folder(CommandCall& call);

// "url": text. Opens the checked https address in the default browser; null.
CommandReply open_external_command(CommandCall& call);

}  // namespace mavlet
