#include <pthread.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "installer/journal.hpp"
#include "lib/app_paths.hpp"
#include "lib/dispatcher.hpp"
#include "lib/thread_tasks.hpp"
#include "platform/automation.hpp"
#include "platform/dialogs.hpp"
#include "platform/gio.system_opener.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/libsecret.secret_store.hpp"
#include "platform/main_thread.hpp"
#include "platform/painting.hpp"
#include "platform/script_engine.hpp"
#include "platform/shell.hpp"
#include "platform/single_instance.hpp"
#include "platform/tray.hpp"
#include "updater/self_replace.hpp"

namespace mavlet {

struct App {
  AppContext context;
  AppDeps deps;
  std::unique_ptr<Bridge> bridge;
  MainWindowHandle window;
  std::unique_ptr<Dialogs> dialogs;
  std::optional<Services> services;
  WebviewHandle webview;
  WindowOps ops;
  TrayHandle tray;
  bool quit = false;
  int exit_code = 0;
};

namespace {

constexpr int kStartupFailure = 101;
// The context is one large value built in one go; a thread of its own with a stack of known size
// keeps that from depending on whatever stack the main thread was given.
constexpr std::size_t kContextStack = 8u << 20;

constexpr const char* kTooltip = "ماولت لانچر";
constexpr const char* kShowText = "نمایش لانچر";
constexpr const char* kQuitText = "خروج";

struct ContextJob {
  std::optional<AppContext> context;
  std::string failure;
};

void* build_context_job(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// Start-up's step 9: the context, built on one extra thread that is joined before anything else.
Result<AppContext, std::string> build_context_on_own_thread() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, build_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail("unable to create thread with 8MiB stack: " + std::string(std::strerror(error)) +
                " (os error " + std::to_string(error) + ")");
  }
  pthread_join(thread, nullptr);
  if (!job.context) return fail("the generated context failed during its creation: " + job.failure);
  return std::move(*job.context);
}

// The tray icon with its menu; the error says what could not be created.
std::optional<std::string> put_up_tray(App& app) {
  TraySpec spec;
  spec.id = app.context.package.identifier;
  spec.title = kTooltip;
  spec.tooltip = kTooltip;
  spec.icons.push_back(app.context.default_icon);
  for (const auto& icon : app.context.window_icons) {
    if (icon.width > app.context.default_icon.width) spec.icons.push_back(icon);
  }
  spec.menu = {{"show", kShowText}, {"quit", kQuitText}};
  App* self = &app;
  spec.on_menu = [self](const std::string& item) { on_tray_menu_event(*self, item); };
  spec.on_activate = [self] { reveal_app_window(*self); };
  auto tray = create_tray(std::move(spec));
  if (!tray) return tray.error();
  app.tray = std::move(tray).value();
  return std::nullopt;
}

// The set-up step: the window's icons, then the tray icon.
std::optional<std::string> on_setup(App& app) {
  if (app.window) set_window_icons(*app.window, app.context.window_icons);
  if (app.context.default_icon.rgba.empty()) return "bundled window icon";
  return put_up_tray(app);
}

std::filesystem::path webview_cache_dir(const std::string& identifier) {
  const char* cache = g_get_user_cache_dir();
  if (cache == nullptr || cache[0] != '/') return {};
  return std::filesystem::path(cache) / identifier / "webview";
}

}  // namespace

void AppDeleter::operator()(App* app) const {
  if (app == nullptr) return;
  app->tray.reset();
  app->window.reset();
  app->webview.reset();
  delete app;
}

Result<AppHandle, std::string> start_app(AppContext context, AppDeps deps) {
  AppHandle app(new App{std::move(context), std::move(deps), {}, {}, {}, {}, {}, {}, {}, false, 0});
  App* self = app.get();

  BridgeSetup bridge;
  bridge.dispatch = [self](Invocation invocation) {
    return dispatch_command(*self->services, std::move(invocation));
  };
  bridge.permissions = app->context.permissions;
  app->bridge = std::make_unique<Bridge>(std::move(bridge));

  MainWindowEvents events;
  events.close_requested = [self] { on_window_close_request(self->ops); };
  events.size_changed = [self] { on_window_size_change(self->ops); };
  app->window = create_main_window(app->context.window, std::move(events));
  if (app->deps.automation) app->dialogs = scripted_dialogs();
  if (!app->dialogs) app->dialogs = create_dialogs(app->window.get());
  app->services.emplace(Services{app->deps.secrets,
                                 *app->bridge,
                                 app->deps.tasks,
                                 app->deps.paths,
                                 app->dialogs.get(),
                                 app->deps.opener,
                                 webview_engine_version,
                                 {}});
  app->services->program.executable = app->deps.start.executable;
  app->services->program.restart = [self] {
    // The command waits on its own thread while the main loop cleans up and starts the new
    // launcher; it hears back only if that failed.
    auto outcome = std::make_shared<std::promise<std::string>>();
    std::future<std::string> failed = outcome->get_future();
    run_on_main([self, outcome] { outcome->set_value(restart_app(*self)); });
    return failed.get();
  };

  WebviewSpec spec;
  spec.context = &app->context;
  // The interface's local storage lives here across runs; it belongs to the page origin, which
  // never changes.
  if (!app->deps.paths.data_dir.empty()) {
    spec.data_dir = app->deps.paths.data_dir / "webview";
    spec.cache_dir = webview_cache_dir(app->context.package.identifier);
  }
#ifndef NDEBUG
  spec.developer_tools = true;
#endif
  spec.automation = app->deps.automation;
  spec.painting = app->deps.painting;
  app->webview = create_webview(spec, *app->bridge);
  app->ops = window_ops(*app->window, *app->webview,
                        [self] { return self->tray != nullptr && tray_has_host(*self->tray); });
  show_window_with(*app->window, *app->webview);
  // The origin's root, which the asset table answers with the entry page: the interface routes by
  // the path, and "/index.html" is none of its addresses.
  webview_load_page(*app->webview, "");

  if (auto failure = on_setup(*app)) return fail(std::move(*failure));
  return app;
}

int run_app(App& app) {
  if (!app.quit) gtk_main();
  return app.exit_code;
}

void on_tray_menu_event(App& app, const std::string& item_id) {
  if (item_id == "show") {
    reveal_app_window(app);
  } else if (item_id == "quit") {
    app.quit = true;
    app.exit_code = 0;
    if (gtk_main_level() > 0) gtk_main_quit();
  }
}

std::string restart_app(App& app) {
  const std::filesystem::path& executable = app.deps.start.executable;
  if (executable.empty()) return "the launcher's own path is unknown";
  if (::access(executable.c_str(), X_OK) != 0) {
    const int error = errno;
    return std::strerror(error) + std::string(" (os error ") + std::to_string(error) + ")";
  }
  // The new process registers its tray icon under the name this one's has (the process id stays
  // across the exec, and the bus gives a taken name to no one), so this icon goes first. The
  // single instance stays held: its lock and socket are closed by a successful exec alone, so a
  // second start keeps finding this launcher until the new one is there to take over.
  app.tray.reset();
  std::string failure = app.deps.exec(executable, app.deps.start.arguments);
  // This launcher runs on, and the user needs its icon to bring the window back.
  put_up_tray(app);
  return failure;
}

void reveal_app_window(App& app) {
  reveal_main_window(app.window ? &app.ops : nullptr);
}

MainWindow& app_window(App& app) {
  return *app.window;
}
Webview& app_webview(App& app) {
  return *app.webview;
}
Bridge& app_bridge(App& app) {
  return *app.bridge;
}
Services& app_services(App& app) {
  return *app.services;
}
const WindowOps& app_window_ops(App& app) {
  return app.ops;
}
bool app_has_tray(const App& app) {
  return app.tray != nullptr;
}
bool app_quit_requested(const App& app) {
  return app.quit;
}

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  // Before anything else: an update replaces this file, and a restart starts it as it was started.
  const ProgramStart start = record_program_start(argc, argv);

  auto context = build_context_on_own_thread();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return kStartupFailure;
  }
  adopt_main_thread();
  const std::string identifier = context->package.identifier;

  // Before the window system: a second start hands over and ends without showing anything.
  App* running = nullptr;
  SingleInstance instance =
      acquire_single_instance(single_instance_folder(identifier), second_instance_payload(args),
                              [&running](const std::vector<std::string>&, const std::string&) {
                                if (running != nullptr) reveal_app_window(*running);
                              });
  if (instance.role == SingleInstance::Role::HandedOver) return 0;

  // The program's name is its identifier: the window class the desktop entry names, and the
  // folder of the webview's cache.
  g_set_prgname(identifier.c_str());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return kStartupFailure;
  }
  gdk_set_program_class(identifier.c_str());
  // Here, with the display open and before the core's threads start: these choices may set
  // variables of the environment, which the web processes inherit.
  const Painting painting = choose_webview_painting();
  keep_script_engine_small();

  LibsecretStore secrets;
  ThreadTaskRunner tasks;
  // While the window and the page load: the page's first command asks the store.
  tasks.spawn([&secrets] { secrets.connect_ahead(); });
  GioSystemOpener opener;
  AppPaths paths = default_app_paths();
  // An install that a crash, a kill or a power cut left unfinished is undone before anything
  // else can touch its product (only the instance that stays running gets here).
  recover_unfinished_installs(paths);
  // And what an update cut short left beside the launcher: a bundle can be hundreds of megabytes.
  remove_update_leftovers(start.executable);
  auto app = start_app(std::move(*context), AppDeps{secrets, tasks, std::move(paths), &opener,
                                                    start, std::move(instance), &exec_program,
                                                    automation_requested(args), painting});
  if (!app) {
    std::fprintf(stderr, "Failed to setup app: %s\n", app.error().c_str());
    return kStartupFailure;
  }
  running = app->get();
  int code = run_app(**app);

  // "quit" ends the process now. A command still waiting on the network, or a download, stops
  // with it (a download resumes from its partial file next time); waiting for them would keep a
  // launcher the user has quit alive for minutes.
  (*app)->deps.instance.server.reset();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace mavlet
