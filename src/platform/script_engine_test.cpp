// The script engine's settings the web processes are asked for, and the user's own over them.

#include "platform/script_engine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace mavlet {
namespace {

TEST(ScriptEngine, AsksForTheSmallFootprintUnlessTheUserSaidOtherwise) {
  for (const auto& [name, value] : kScriptEngineSettings) unsetenv(name);
  // The user chose the first one themselves; the others are theirs to leave to the launcher.
  const char* first = kScriptEngineSettings[0][0];
  setenv(first, "users-own", 1);
  keep_script_engine_small();
  for (const auto& [name, value] : kScriptEngineSettings) {
    const char* set = std::getenv(name);
    ASSERT_NE(set, nullptr) << name;
    EXPECT_EQ(std::string(set), std::string(name) == first ? "users-own" : value) << name;
    unsetenv(name);
  }
}

}  // namespace
}  // namespace mavlet
