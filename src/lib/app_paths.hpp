#pragma once

#include "lib/services.hpp"

namespace mavlet {

// The per-user application folder: $XDG_DATA_HOME (or ~/.local/share) joined with
// "ir.mavlet.launcher". Not created here.
AppPaths default_app_paths();

}  // namespace mavlet
