/*
 * Builds native GTK open and save choosers and delivers the user's answer through a callback
 * instead of returning it. Each show function sets up a chooser and gives it to run, which
 * displays it and returns at once; the answer comes later, when the response signal calls
 * on_response. The callback waits between those two moments in a heap-allocated PendingDialog. For
 * the open dialog, extension_patterns supplies the globs of each filter.
 */
#include "platform/gtk.dialogs_file.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace mavlet {
namespace {

struct PendingDialog {
  std::function<void(FileChoice)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  FileChoice choice;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null for a location that is no local path (a network address some dialogs offer).
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      choice = std::filesystem::path(name);
      g_free(name);
    }
  }
  // The callback is moved out first, so that the record and the dialog are already released when
  // it runs.
  auto done = std::move(pending->done);
  delete pending;
  g_object_unref(dialog);
  done(std::move(choice));
}

void run(GtkFileChooserNative* dialog, std::function<void(FileChoice)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // From here on_response owns both the new record and the reference to the dialog, and frees them
  // on the response.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingDialog{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

// Letters are mapped by hand within ASCII, 32 apart, so the locale plays no part and other bytes
// pass through unchanged. The case of the input does not matter: "mp4" and "MP4" both give
// "*.mp4", "*.MP4" and "*.[mM][pP]4".
std::vector<std::string> extension_patterns(std::string_view extension) {
  std::string lower = "*.", upper = "*.", any = "*.";
  for (const char c : extension) {
    const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    lower += l;
    upper += u;
    if (l != u) {
      any += '[';
      any += l;
      any += u;
      any += ']';
    } else {
      any += c;
    }
  }
  // Without letters all three spellings are equal, so "7" yields just "*.7" and no duplicates.
  std::vector<std::string> patterns = {lower};
  if (upper != lower) patterns.push_back(upper);
  if (any != lower) patterns.push_back(any);
  return patterns;
}

void show_open_file_dialog(GtkWindow* parent, const std::vector<FileFilter>& filters,
                           std::function<void(FileChoice)> done) {
  // No title, start folder or proposed name of our own: the dialog's defaults.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.label.c_str());
    for (const std::string& extension : filter.extensions) {
      for (const std::string& pattern : extension_patterns(extension)) {
        gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      }
    }
    // The chooser takes the floating reference; the first filter added is the one selected.
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  run(dialog, std::move(done));
}

void show_save_file_dialog(GtkWindow* parent, const std::string& proposed_name,
                           std::function<void(FileChoice)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, proposed_name.c_str());
  run(dialog, std::move(done));
}

}  // namespace mavlet
