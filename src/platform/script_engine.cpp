// The script engine of the web processes.

#include "platform/script_engine.hpp"

#include <cstdlib>

namespace mavlet {

void keep_script_engine_small() {
  for (const auto& [name, value] : kScriptEngineSettings) setenv(name, value, 0);
}

}  // namespace mavlet
