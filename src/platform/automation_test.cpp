// Automation in the form this build has: a build for tests lets "--automation" hand the main view
// to a WebDriver session and the file dialogs answer from the test's file; a build for users does
// neither, whatever it is given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/secrets/memory_secret_store.hpp"
#include "lib/app_paths.hpp"
#include "lib/thread_tasks.hpp"
#include "platform/automation.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"
#include "platform/shell.hpp"
#include "testing/desktop/main_loop.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

// Set by the build, so the same tests state what is expected of both kinds of build.
constexpr bool kAutomationBuild = MAVLET_AUTOMATION_BUILD;

TEST(Automation, OnlyTheFlagAfterTheProgramNameAsksForIt) {
  struct Case {
    std::vector<std::string> args;
    bool asks;
  };
  // The flag must match exactly, hence "--automation=1" does not ask. The first argument counts as
  // the program name, so a lone "--automation" does not ask either, and an empty list must be
  // handled without reading an element.
  const Case cases[] = {
      {{"mavlet-launcher", "--automation"}, true},
      {{"mavlet-launcher", "--other", "--automation"}, true},
      {{"mavlet-launcher"}, false},
      {{"mavlet-launcher", "--automation=1"}, false},
      {{"mavlet-launcher", "automation"}, false},
      {{"--automation"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& arg : c.args) shown += arg + " ";
    // In a build for users the expected value is false for the whole table, whatever the
    // arguments.
    EXPECT_EQ(automation_requested(c.args), c.asks && kAutomationBuild) << shown;
  }
}

// Starts the real application on a GTK display, with secrets kept in memory and the answer file in
// a temporary folder. app_ is declared last so that it is destroyed before the task runner and the
// secret store it was given.
class AutomationAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    adopt_main_thread();
    // Set for every test of this fixture, also the ordinary starts, so those show that the
    // variable alone does not script the dialogs.
    env_.set("MAVLET_TEST_DIALOGS", (dir_ / "answers.json").string());
  }
  // Tasks finish while the application still exists, then it is released, and a short run of the
  // main loop lets callbacks queued by then go through.
  void TearDown() override {
    tasks_.wait_idle();
    app_.reset();
    testing::run_for(std::chrono::milliseconds(10));
  }
  void start(bool automation) {
    AppDeps deps{secrets_, tasks_, default_app_paths(), nullptr};
    deps.automation = automation;
    auto started = start_app(build_context(), std::move(deps));
    ASSERT_TRUE(started.ok()) << started.error();
    app_ = std::move(started).value();
  }
  void answer(const std::string& json) { dir_.write("answers.json", json); }
  Dialogs& dialogs() { return *app_services(*app_).dialogs; }

  test::TempDir dir_;
  test::ScopedEnv env_;
  MemorySecretStore secrets_;
  ThreadTaskRunner tasks_;
  AppHandle app_;
};

TEST_F(AutomationAppTest, ADrivenStartHandsTheViewToTheSessionOnlyInATestBuild) {
  start(true);
  WebKitWebView* view = widget_of(app_webview(*app_));
  EXPECT_TRUE(webkit_web_view_is_controlled_by_automation(view));
  // The WebKit call returns a gboolean, which is an int; "!= 0" makes it a bool to compare with
  // the constant. The view is marked as controlled in both builds, but only a test build's context
  // accepts sessions.
  EXPECT_EQ(webkit_web_context_is_automation_allowed(webkit_web_view_get_context(view)) != 0,
            kAutomationBuild);
}

TEST_F(AutomationAppTest, AnOrdinaryStartAllowsNoAutomation) {
  start(false);
  WebKitWebView* view = widget_of(app_webview(*app_));
  EXPECT_FALSE(webkit_web_view_is_controlled_by_automation(view));
  EXPECT_FALSE(webkit_web_context_is_automation_allowed(webkit_web_view_get_context(view)));
}

TEST_F(AutomationAppTest, ADrivenStartAnswersTheDialogsFromTheFileReadAtEachCall) {
  if (!kAutomationBuild) {
    // Null even though SetUp has named an answer file in the environment.
    EXPECT_EQ(scripted_dialogs(), nullptr);
    return;
  }
  start(true);
  // The real dialogs answer "no choice" on the main thread; the scripted ones answer anywhere.
  answer(R"({"folder":"/games/بازی","file":"/tmp/shot.png","save":"/tmp/saved/"})");
  EXPECT_EQ(dialogs().pick_folder(), std::filesystem::path("/games/بازی"));
  EXPECT_EQ(dialogs().pick_file({{"تصویر", {"png"}}}), std::filesystem::path("/tmp/shot.png"));
  // The "save" answer ends in "/", so the proposed name is appended: "/tmp/saved/" and "log.txt"
  // give "/tmp/saved/log.txt".
  EXPECT_EQ(dialogs().choose_save_path("log.txt"), std::filesystem::path("/tmp/saved/log.txt"));

  // The file is rewritten without a restart. Null and a relative path both count as a cancelled
  // dialog, while a "save" answer without a final "/" is taken whole and the proposed name is
  // ignored.
  answer(R"({"folder":null,"file":"relative/shot.png","save":"/tmp/exact.txt"})");
  EXPECT_EQ(dialogs().pick_folder(), std::nullopt);
  EXPECT_EQ(dialogs().pick_file({}), std::nullopt);
  EXPECT_EQ(dialogs().choose_save_path("log.txt"), std::filesystem::path("/tmp/exact.txt"));

  // An empty file, cut-off JSON, an array in place of the object, and a number in place of a path:
  // each is a cancelled dialog, not an error.
  for (const char* broken : {"", "{", "[\"/games\"]", R"({"folder":7})"}) {
    answer(broken);
    EXPECT_EQ(dialogs().pick_folder(), std::nullopt) << broken;
  }
  std::filesystem::remove(dir_ / "answers.json");
  EXPECT_EQ(dialogs().pick_folder(), std::nullopt);
}

TEST_F(AutomationAppTest, AnOrdinaryStartIgnoresTheAnswerFile) {
  start(false);
  answer(R"({"folder":"/games/بازی"})");
  EXPECT_EQ(dialogs().pick_folder(), std::nullopt);
}

}  // namespace
}  // namespace mavlet
