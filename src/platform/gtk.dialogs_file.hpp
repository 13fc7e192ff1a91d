#pragma once
// The file-open and save dialogs of the attachment commands on GTK. Main thread only: the
// desktop's Dialogs implementation posts these to the main loop and waits on its blocking-pool
// thread for `done`, as it does for the folder picker.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/services.hpp"

typedef struct _GtkWindow GtkWindow;

namespace mavlet {

using FileChoice = std::optional<std::filesystem::path>;

// One existing file, with `filters` in order (the first selected). `done` runs once, on the main
// thread, when the dialog closes: the chosen local path, or nullopt for a cancel or a location
// that is no local file.
void show_open_file_dialog(GtkWindow* parent, const std::vector<FileFilter>& filters,
                           std::function<void(FileChoice)> done);

// Where to save, `proposed_name` filled in; the dialog asks before an existing file is replaced.
void show_save_file_dialog(GtkWindow* parent, const std::string& proposed_name,
                           std::function<void(FileChoice)> done);

// The glob patterns of one extension. GTK matches patterns case-sensitively, and files sent by
// other systems come as "SHOT.PNG" as often as "shot.png": "*.png", "*.PNG" and "*.[pP][nN][gG]"
// (the last one catches mixed case where the dialog's matcher knows brackets).
std::vector<std::string> extension_patterns(std::string_view extension);

}  // namespace mavlet
