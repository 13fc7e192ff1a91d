/*
 * Sends pick_folder through the dispatcher and a threaded task runner and checks the JSON it
 * answers. run_pick_folder builds the services around a scripted dialog, waits for the reply and
 * then for the tasks to finish, so each test looks at a completed command. The dialog also records
 * the thread it was called on, which the last test compares with the thread of the reply.
 */
#include "commands/shell_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "commands/secrets/memory_secret_store.hpp"
#include "lib/dispatcher.hpp"
#include "lib/thread_tasks.hpp"

namespace mavlet {
namespace {

class NoEvents final : public EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

// Answers every dialog with the choice it was given, from the thread it was called on.
class ScriptedDialogs final : public Dialogs {
 public:
  // Throw ends the dialog with an exception, which the command has to turn into the same `null`
  // answer as Cancel.
  enum class Kind { Choose, Cancel, Throw };
  ScriptedDialogs(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}

  std::optional<std::filesystem::path> pick_folder() override {
    caller = std::this_thread::get_id();
    if (kind_ == Kind::Throw) throw std::runtime_error("the dialog went away");
    if (kind_ == Kind::Cancel) return std::nullopt;
    return std::filesystem::path(path_);
  }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> choose_save_path(const std::string&) override {
    return std::nullopt;
  }

  // Written on the dialog's thread; read it only after run_pick_folder has returned.
  std::thread::id caller;

 private:
  Kind kind_;
  std::string path_;
};

struct Answer {
  bool ok = false;
  std::string json;
};

// `dialogs` may be null, which stands for a run without a desktop. `task_thread`, if given,
// receives the id of the thread that delivers the reply.
Answer run_pick_folder(Dialogs* dialogs, std::thread::id* task_thread = nullptr) {
  MemorySecretStore secrets;
  NoEvents events;
  ThreadTaskRunner tasks;
  Services services{secrets, events, tasks, {}, dialogs, nullptr, {}};
  std::promise<Answer> answered;
  auto answer = answered.get_future();
  Invocation invocation{"pick_folder", nlohmann::json::object(), [&](bool ok, std::string json) {
                          // Stored before set_value, so the write is visible to the thread that
                          // wakes up in get().
                          if (task_thread != nullptr) *task_thread = std::this_thread::get_id();
                          answered.set_value({ok, std::move(json)});
                        }};
  EXPECT_TRUE(dispatch_command(services, std::move(invocation)));
  Answer result = answer.get();
  // get() can return while the callback is still inside set_value. The callback uses locals of
  // this function by reference, so the tasks must be idle before those go out of scope.
  tasks.wait_idle();
  return result;
}

struct Case {
  const char* name;
  ScriptedDialogs::Kind kind;
  std::string path;
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class PickFolderTest : public ::testing::TestWithParam<Case> {};

TEST_P(PickFolderTest, AnswersThePathOrNull) {
  ScriptedDialogs dialogs(GetParam().kind, GetParam().path);
  Answer answer = run_pick_folder(&dialogs);
  EXPECT_TRUE(answer.ok);  // never an error: null means nothing was chosen
  EXPECT_EQ(answer.json, GetParam().expected);
}

// The lone byte E9 is not UTF-8 and comes back as U+FFFD, the bytes EF BF BD. The case names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, PickFolderTest,
    ::testing::Values(Case{"chosen", ScriptedDialogs::Kind::Choose, "/games/Hollow Knight",
                           "\"/games/Hollow Knight\""},
                      Case{"persian", ScriptedDialogs::Kind::Choose,
                           "/بازی‌ها/شوالیه", "\"/بازی‌ها/شوالیه\""},
                      Case{"not_utf8", ScriptedDialogs::Kind::Choose, "/games/caf\xe9",
                           "\"/games/caf\xef\xbf\xbd\""},
                      Case{"quote_and_backslash", ScriptedDialogs::Kind::Choose, "/a\"b\\c",
                           "\"/a\\\"b\\\\c\""},
                      Case{"cancelled", ScriptedDialogs::Kind::Cancel, "", "null"},
                      Case{"dialog_failed", ScriptedDialogs::Kind::Throw, "", "null"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PickFolder, WithoutDesktopChoosesNothing) {
  Answer answer = run_pick_folder(nullptr);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
}

TEST(PickFolder, DialogRunsOffTheCommandsOwnThread) {
  ScriptedDialogs dialogs(ScriptedDialogs::Kind::Choose, "/x");
  std::thread::id task_thread;
  run_pick_folder(&dialogs, &task_thread);
  // The answer comes from the command's task; the dialog ran on the blocking pool beside it, and
  // neither is the dispatching thread.
  EXPECT_NE(dialogs.caller, task_thread);
  EXPECT_NE(dialogs.caller, std::this_thread::get_id());
  EXPECT_NE(task_thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace mavlet
