// The script engine's settings the web processes are asked for, and the user's own over them.

#include "platform/script_engine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace mavlet {
namespace {

TEST(ScriptEngine, AsksForTheSmallFootprintUnlessTheUserSaidOtherwise) {
  // The variables as JavaScriptCore spells them, not read back from the launcher's table: the
  // engine ignores a misspelt one without a word.
  unsetenv("JSC_forceMiniVMMode");
  unsetenv("JSC_useFTLJIT");
  keep_script_engine_small();
  EXPECT_STREQ(std::getenv("JSC_forceMiniVMMode"), "true");
  EXPECT_STREQ(std::getenv("JSC_useFTLJIT"), "false");

  // The user chose the heap mode themselves; the other is theirs to leave to the launcher.
  unsetenv("JSC_useFTLJIT");
  setenv("JSC_forceMiniVMMode", "users-own", 1);
  keep_script_engine_small();
  EXPECT_STREQ(std::getenv("JSC_forceMiniVMMode"), "users-own");
  EXPECT_STREQ(std::getenv("JSC_useFTLJIT"), "false");
  unsetenv("JSC_forceMiniVMMode");
  unsetenv("JSC_useFTLJIT");
}

}  // namespace
}  // namespace mavlet
