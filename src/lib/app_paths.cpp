#include "lib/app_paths.hpp"

#include <cstdlib>

namespace mavlet {

AppPaths default_app_paths() {
  namespace fs = std::filesystem;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored, not resolved against
  // whatever folder the program happens to start in.
  if (const char* xdg = std::getenv("XDG_DATA_HOME");
      xdg != nullptr && fs::path(xdg).is_absolute()) {
    return {fs::path(xdg) / "ir.mavlet.launcher", {}};
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
    return {fs::path(home) / ".local" / "share" / "ir.mavlet.launcher", {}};
  }
  return {{}, "neither XDG_DATA_HOME nor HOME is an absolute path"};
}

}  // namespace mavlet
