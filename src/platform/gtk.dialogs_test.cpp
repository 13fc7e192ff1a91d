/*
 * Drives the real folder picker, with the test playing the user. The test's thread counts as the
 * main thread, while pick calls pick_folder on a second thread, which blocks until the dialog
 * answers. The dialog is created by work posted to the main loop, so the test has to keep that
 * loop turning with run_until, both to see the dialog appear and to let the answer through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/dialogs.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"
#include "testing/desktop/main_loop.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using testing::run_until;

// Finds the picker among the toplevel windows, because pick_folder exposes no handle to it. The
// result is null if none turned up; g_list_free releases only the list, not the windows.
GtkWidget* open_folder_dialog() {
  GtkWidget* found = nullptr;
  run_until([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) &&
          gtk_widget_get_visible(GTK_WIDGET(item->data))) {
        found = GTK_WIDGET(item->data);
      }
    }
    g_list_free(windows);
    return found != nullptr;
  });
  return found;
}

class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // Without this, on_main_thread would be false here too, and the last test's direct call would
    // wait forever for its own loop.
    adopt_main_thread();
    char pattern[] = "/tmp/mavlet-dialog-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Picks on a thread of the blocking pool's kind while the test plays the user on the main loop.
  std::optional<fs::path> pick(const std::function<void(GtkWidget*)>& user) {
    auto choice = std::async(std::launch::async, [this] { return dialogs_->pick_folder(); });
    GtkWidget* dialog = open_folder_dialog();
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return std::nullopt;
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)),
              GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    user(dialog);
    // A zero wait only polls, so the loop keeps running until the worker has returned.
    run_until(
        [&] { return choice.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return choice.get();
  }

  fs::path root_;
  std::unique_ptr<Dialogs> dialogs_ = create_dialogs(nullptr);
};

TEST_F(FolderDialogTest, ChosenFolderWithPersianNameComesBackUnchanged) {
  fs::path folder = root_ / "بازی‌ها";
  fs::create_directory(folder);
  auto chosen = pick([&](GtkWidget* dialog) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    // The chooser changes folder asynchronously; accepting before it reports the new one could
    // return another folder.
    run_until([&] {
      gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
      bool there = current != nullptr && folder == current;
      g_free(current);
      return there;
    });
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, folder);
}

TEST_F(FolderDialogTest, CancelledIsNoChoice) {
  auto chosen =
      pick([](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
  EXPECT_FALSE(chosen.has_value());
}

TEST_F(FolderDialogTest, OnTheMainThreadItAnswersAtOnceInsteadOfBlockingTheLoop) {
  EXPECT_FALSE(dialogs_->pick_folder().has_value());
}

}  // namespace
}  // namespace mavlet
