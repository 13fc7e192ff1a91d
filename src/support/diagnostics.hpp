#pragma once

#include "lib/command.hpp"

namespace mavlet {

// {arch, launcherVersion, os, webviewVersion}: answered at once, sends nothing, never fails.
CommandReply api_support_diagnostics(CommandCall& call);

}  // namespace mavlet
