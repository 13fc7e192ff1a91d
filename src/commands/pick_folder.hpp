#pragma once
// `pick_folder`: the user chooses a folder with the system's folder dialog (the interface asks for
// the game folder this way). Never fails: `null` means nothing was chosen.

#include "lib/command.hpp"

namespace mavlet {

CommandReply pick_folder(CommandCall& call);

}  // namespace mavlet
