#include <future>
#include <utility>

#include "platform/dialogs.hpp"
#include "platform/gtk.dialogs_file.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"

namespace mavlet {
namespace {

using Choice = std::optional<std::filesystem::path>;

struct PendingChoice {
  std::promise<Choice> promise;
};

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingChoice*>(data);
  Choice choice;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null for a location that is no local path (a network address some dialogs offer): no choice.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      choice = std::filesystem::path(name);
      g_free(name);
    }
  }
  pending->promise.set_value(std::move(choice));
  delete pending;
  g_object_unref(dialog);
}

class DesktopDialogs final : public Dialogs {
 public:
  explicit DesktopDialogs(MainWindow* parent) : parent_(parent) {}

  Choice pick_folder() override {
    if (on_main_thread()) return std::nullopt;
    auto* pending = new PendingChoice;
    std::future<Choice> choice = pending->promise.get_future();
    MainWindow* parent = parent_;
    post_to_main([pending, parent] {
      // The dialog's defaults: no title, no start folder, no filters.
      GtkFileChooserNative* dialog =
          gtk_file_chooser_native_new(nullptr, parent != nullptr ? widget_of(*parent) : nullptr,
                                      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
      gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
      g_signal_connect(dialog, "response", G_CALLBACK(on_folder_response), pending);
      gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
    return choice.get();
  }

  Choice pick_file(const std::vector<FileFilter>& filters) override {
    return wait_on_main([filters](GtkWindow* parent, std::function<void(Choice)> done) {
      show_open_file_dialog(parent, filters, std::move(done));
    });
  }

  Choice choose_save_path(const std::string& proposed_name) override {
    return wait_on_main([proposed_name](GtkWindow* parent, std::function<void(Choice)> done) {
      show_save_file_dialog(parent, proposed_name, std::move(done));
    });
  }

 private:
  // Shows a dialog on the main thread and waits here, on the command's blocking job, for its
  // answer. Called on the main thread itself it would wait for itself: no choice instead.
  template <class Show>
  Choice wait_on_main(Show show) {
    if (on_main_thread()) return std::nullopt;
    auto answer = std::make_shared<std::promise<Choice>>();
    std::future<Choice> choice = answer->get_future();
    MainWindow* parent = parent_;
    post_to_main([show = std::move(show), answer, parent] {
      show(parent != nullptr ? widget_of(*parent) : nullptr,
           [answer](Choice chosen) { answer->set_value(std::move(chosen)); });
    });
    return choice.get();
  }

  MainWindow* parent_;
};

}  // namespace

std::unique_ptr<Dialogs> create_dialogs(MainWindow* parent) {
  return std::make_unique<DesktopDialogs>(parent);
}

}  // namespace mavlet
