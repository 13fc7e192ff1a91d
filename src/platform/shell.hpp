#pragma once
// Start-up and assembly of the launcher: the single instance, the window "main" with the embedded
// interface, the command bridge to the dispatcher, the tray icon, and the event loop.

#include <functional>
#include <memory>
#include <string>

#include "lib/program_start.hpp"
#include "lib/result.hpp"
#include "lib/secret_store.hpp"
#include "lib/services.hpp"
#include "platform/app_context.hpp"
#include "platform/bridge.hpp"
#include "platform/main_window.hpp"
#include "platform/painting.hpp"
#include "platform/single_instance.hpp"
#include "platform/webview.hpp"
#include "platform/window.hpp"

namespace mavlet {

// The launcher's entry: everything the executable does. Returns the process's exit code: 0 after
// "quit" from the tray or when a running instance took this start, 101 after a start-up failure.
int run(int argc, char** argv);

// What the running application is given from outside; all of it but the single instance, which
// the application keeps, outlives the application.
struct AppDeps {
  SecretStore& secrets;
  TaskRunner& tasks;
  AppPaths paths;
  SystemOpener* opener = nullptr;
  // How this process was started: what an update replaces, and what its restart starts.
  ProgramStart start = {};
  // This launcher's single instance, held while it runs. Its lock and socket close on exec, so a
  // restart hands it to the new program only once that has started.
  SingleInstance instance = {};
  // Starts the new program in place of this process; a test records it instead.
  ExecProgram exec = &exec_program;
  // Started with "--automation" in a build for tests: a WebDriver session may drive the view, and
  // the file dialogs answer from the test's file when it names one (automation.hpp).
  bool automation = false;
  // How the view paints, as chosen once the display was open (painting.hpp).
  Painting painting = Painting::Gpu;
};

struct App;
struct AppDeleter {
  void operator()(App* app) const;
};
using AppHandle = std::unique_ptr<App, AppDeleter>;

// Builds the running application on the main thread after the window system is up: the window
// "main" with its webview loading the entry page, the bridge, and (the set-up step) the window's
// icons and the tray icon. The error is the set-up's, for "Failed to setup app: {error}".
Result<AppHandle, std::string> start_app(AppContext context, AppDeps deps);

// Runs the event loop until "quit"; returns the exit code "quit" asked for.
int run_app(App& app);

// What the tray menu's items do: "show" reveals the window, "quit" ends the event loop with exit
// code 0, every other id is ignored.
void on_tray_menu_event(App& app, const std::string& item_id);

// The restart after an update (the command's Services::program.restart brings it to the main
// thread): the tray icon is removed, then the recorded executable is started with the saved
// arguments in place of this process, which hands it the single instance. Returns only when that
// failed, with the reason, and the tray icon back; an executable that cannot be started is found
// before anything is touched.
std::string restart_app(App& app);

// The single-instance callback and the tray's left click both come here.
void reveal_app_window(App& app);

// The parts, for the desktop tests.
MainWindow& app_window(App& app);
Webview& app_webview(App& app);
Bridge& app_bridge(App& app);
Services& app_services(App& app);
const WindowOps& app_window_ops(App& app);
bool app_has_tray(const App& app);
bool app_quit_requested(const App& app);

}  // namespace mavlet
