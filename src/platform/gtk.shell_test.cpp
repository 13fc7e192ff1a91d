// The launcher as the user meets it: in-process through start_app (the assembly run() uses, with
// the real embedded context), and as the real executable in the test's desktop.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/secrets/memory_secret_store.hpp"
#include "lib/app_paths.hpp"
#include "lib/thread_tasks.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"
#include "platform/shell.hpp"
#include "testing/desktop/fake_tray_host.hpp"
#include "testing/desktop/launcher_process.hpp"
#include "testing/desktop/main_loop.hpp"
#include "testing/desktop/page_script.hpp"
#include "testing/desktop/x11_windows.hpp"
#include "testing/temp_dir.hpp"
#include "testing/update_service.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using testing::FakeTrayHost;
using testing::LauncherProcess;
using testing::page_call;
using testing::run_for;
using testing::run_until;
using testing::XWindows;

constexpr const char* kTitle = "ماولت لانچر";

// Writes the X window's picture to `file` with ImageMagick's import, running this process's main
// loop meanwhile: the page's frames reach the window only through that loop, and waiting on the
// tool without it (as std::system does) starved the window of frames for as long as import took,
// which on a busy machine was every attempt of 20 s.
bool take_picture(unsigned long window, const fs::path& file) {
  std::string id = std::to_string(window);
  std::string path = file.string();
  char* argv[] = {const_cast<char*>("import"), const_cast<char*>("-window"), id.data(), path.data(),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (!run_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30))) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- In-process: the assembled application ----------------------------------------------------

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    adopt_main_thread();
    main_webview_visible() = true;
  }

  void start(ProgramStart program = {}, SingleInstance instance = {},
             ExecProgram exec = &exec_program) {
    auto started =
        start_app(build_context(), AppDeps{secrets_, tasks_, default_app_paths(), nullptr,
                                           std::move(program), std::move(instance), exec});
    ASSERT_TRUE(started.ok()) << started.error();
    app_ = std::move(started).value();
  }

  void TearDown() override {
    tasks_.wait_idle();
    app_.reset();
    run_for(std::chrono::milliseconds(10));
  }

  bool window_visible() {
    return gtk_widget_get_visible(GTK_WIDGET(widget_of(app_window(*app_)))) != 0;
  }
  bool webview_visible() {
    return gtk_widget_get_visible(GTK_WIDGET(widget_of(app_webview(*app_)))) != 0;
  }
  void close_window() {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    GtkWidget* window = GTK_WIDGET(widget_of(app_window(*app_)));
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  MemorySecretStore secrets_;
  ThreadTaskRunner tasks_;
  AppHandle app_;
};

TEST_F(AppTest, ShowsTheEmbeddedPageInTheWindowAndTakesAScreenshot) {
  start();
  GtkWindow* window = widget_of(app_window(*app_));
  EXPECT_STREQ(gtk_window_get_title(window), kTitle);
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(width, 1300);
  EXPECT_EQ(height, 800);
  WebKitWebView* view = widget_of(app_webview(*app_));
  // The interface (or the stand-in page) has rendered into its root element.
  ASSERT_TRUE(run_until([&] {
    return page_call(
               view,
               "const root = document.getElementById('root');"
               "return !!root && root.childElementCount > 0 && root.innerText.trim().length > 0") ==
           "true";
  }));
  // Its first screen settles (the boot screen gives way, texts stop changing) before the picture.
  std::string text;
  int unchanged = 0;
  run_until(
      [&] {
        std::string now =
            page_call(view, "await document.fonts.ready; return document.body.innerText");
        unchanged = now == text ? unchanged + 1 : 0;
        text = now;
        if (unchanged < 4) run_for(std::chrono::milliseconds(250));
        return unchanged >= 4;
      },
      std::chrono::seconds(12));
  // The origin's root, so the interface's router starts on its home address "/".
  EXPECT_STREQ(webkit_web_view_get_uri(view), "mavlet://app/");
  EXPECT_EQ(page_call(view, "return location.pathname"), "\"/\"");
  EXPECT_EQ(page_call(view, "return [document.documentElement.lang, document.documentElement.dir]"),
            "[\"fa\",\"rtl\"]");

  // Kept as an artefact of the run: build/artifacts/main-window.png. The first frame reaches the
  // screen a moment after the page is ready; until then the window shows a blank picture, which
  // compresses to almost nothing.
  fs::path shots = fs::path(MAVLET_BUILD_DIR) / "artifacts";
  fs::create_directories(shots);
  fs::path shot = shots / "main-window.png";
  XWindows x;
  auto windows = x.titled(kTitle);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(run_until(
      [&] {
        fs::remove(shot);
        return take_picture(windows[0], shot) && fs::exists(shot) && fs::file_size(shot) > 5000;
      },
      std::chrono::seconds(20)))
      << "the window's picture stayed blank";
  // Once something shows, the frames that follow bring the rest of the page and its fade-ins.
  run_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(take_picture(windows[0], shot));
}

TEST_F(AppTest, WebviewVersionIsTheRunningWebKit) {
  start();
  const auto& version = app_services(*app_).webview_version;
  ASSERT_TRUE(version);
  std::string expected = std::to_string(webkit_get_major_version()) + "." +
                         std::to_string(webkit_get_minor_version()) + "." +
                         std::to_string(webkit_get_micro_version());
  EXPECT_EQ(version(), expected);
}

TEST_F(AppTest, CloseHidesToTheTrayAndEveryWayBackReveals) {
  FakeTrayHost host;
  start();
  ASSERT_TRUE(host.wait_for_item_and_host_query());
  ASSERT_TRUE(run_until([&] { return window_visible(); }));

  close_window();
  EXPECT_FALSE(window_visible());
  EXPECT_FALSE(webview_visible());
  EXPECT_FALSE(main_webview_visible());

  GVariant* reply = host.call_item("Activate", g_variant_new("(ii)", 0, 0));
  ASSERT_NE(reply, nullptr) << host.error;
  g_variant_unref(reply);
  ASSERT_TRUE(run_until([&] { return window_visible(); }));
  EXPECT_TRUE(webview_visible());

  close_window();
  EXPECT_FALSE(window_visible());
  auto menu = host.menu();
  ASSERT_EQ(menu.size(), 2u);
  ASSERT_TRUE(host.click(menu[0].id));  // "show"
  ASSERT_TRUE(run_until([&] { return window_visible(); }));
  EXPECT_TRUE(webview_visible());
  EXPECT_FALSE(app_quit_requested(*app_));

  ASSERT_TRUE(host.click(menu[1].id));  // "quit"
  EXPECT_TRUE(run_until([&] { return app_quit_requested(*app_); }));
}

TEST_F(AppTest, WithoutTrayHostCloseKeepsTheWindowReachable) {
  start();
  run_for(std::chrono::milliseconds(200));
  close_window();
  run_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(window_visible());
}

TEST_F(AppTest, UnknownTrayItemsAreIgnored) {
  start();
  on_tray_menu_event(*app_, "restart");
  on_tray_menu_event(*app_, "Quit");
  EXPECT_FALSE(app_quit_requested(*app_));
}

// The exec of a restart, recorded instead of done, with whether the tray icon was still up.
std::vector<std::string> g_exec_seen;
App* g_exec_app = nullptr;
std::optional<bool> g_tray_at_exec;
std::string record_exec(const fs::path& executable, const std::vector<std::string>& arguments) {
  g_exec_seen = {executable.string()};
  g_exec_seen.insert(g_exec_seen.end(), arguments.begin(), arguments.end());
  if (g_exec_app != nullptr) g_tray_at_exec = app_has_tray(*g_exec_app);
  return "exec recorded";
}

// A single instance of its own in a folder of the test, with whether a second start reached it.
struct TestInstance {
  test::TempDir dir;
  fs::path folder = dir.path() / "instance";
  bool reached = false;

  SingleInstance acquire() {
    return acquire_single_instance(
        folder, "|second",
        [this](const std::vector<std::string>&, const std::string&) { reached = true; });
  }
  // What a second start of the launcher would be told, the main loop running meanwhile so that
  // an instance in this process can answer.
  SingleInstance::Role second_start() {
    std::optional<SingleInstance::Role> role;
    std::thread second([&] {
      SingleInstance other = acquire_single_instance(folder, "|third", {});
      role = other.role;
    });
    run_until([&] { return role.has_value(); }, std::chrono::seconds(30));
    second.join();
    return *role;
  }
};

TEST_F(AppTest, RestartRemovesTheTrayIconThenStartsTheRecordedProgramWithItsArguments) {
  FakeTrayHost host;
  TestInstance instance;
  g_exec_seen.clear();
  g_tray_at_exec.reset();
  start(ProgramStart{MAVLET_LAUNCHER, {"mavlet-launcher", "--flag", "value"}}, instance.acquire(),
        &record_exec);
  g_exec_app = app_.get();
  ASSERT_TRUE(host.wait_for_item());
  EXPECT_EQ(app_services(*app_).program.executable, fs::path(MAVLET_LAUNCHER));

  // As the update command calls it: from a worker thread, answered only if the exec failed.
  auto restart = app_services(*app_).program.restart;
  ASSERT_TRUE(restart);
  std::optional<std::string> failure;
  std::thread worker([&] { failure = restart(); });
  EXPECT_TRUE(run_until([&] { return !g_exec_seen.empty(); }));
  worker.join();
  g_exec_app = nullptr;
  EXPECT_EQ(failure, "exec recorded");
  EXPECT_EQ(g_exec_seen,
            (std::vector<std::string>{MAVLET_LAUNCHER, "mavlet-launcher", "--flag", "value"}));
  EXPECT_EQ(g_tray_at_exec, false) << "the new program must find the tray name free";
}

// An exec that fails (the new file cannot be run after all) leaves a working launcher: its tray
// icon is back, and a second start is still handed to it rather than becoming a second launcher.
TEST_F(AppTest, ARestartWhoseExecFailsKeepsTheTrayIconAndTheSingleInstance) {
  FakeTrayHost host;
  TestInstance instance;
  g_exec_seen.clear();
  start(ProgramStart{MAVLET_LAUNCHER, {"mavlet-launcher"}}, instance.acquire(), &record_exec);
  ASSERT_TRUE(host.wait_for_item_and_host_query());
  EXPECT_EQ(restart_app(*app_), "exec recorded");
  ASSERT_FALSE(g_exec_seen.empty());

  EXPECT_TRUE(app_has_tray(*app_));
  ASSERT_TRUE(run_until([&] { return host.items().size() == 2; }))
      << "the icon registers again with the tray host";
  GVariant* item = host.item_property("Id");
  EXPECT_NE(item, nullptr) << host.error;
  if (item != nullptr) g_variant_unref(item);
  // The icon still hides the window to the tray, and brings it back.
  ASSERT_TRUE(run_until([&] { return app_window_ops(*app_).tray_has_host(); }));
  close_window();
  EXPECT_FALSE(window_visible());
  GVariant* reply = host.call_item("Activate", g_variant_new("(ii)", 0, 0));
  ASSERT_NE(reply, nullptr) << host.error;
  g_variant_unref(reply);
  EXPECT_TRUE(run_until([&] { return window_visible(); }));

  EXPECT_EQ(instance.second_start(), SingleInstance::Role::HandedOver);
  EXPECT_TRUE(instance.reached);
}

// The whole road from the page: the update's events reach the page in the order sent, the
// launcher is replaced, and the restart starts the new one with the saved arguments.
TEST_F(AppTest, UpdateInstallFromThePageReplacesTheLauncherAndRestartsIt) {
  test::UpdateService service;
  service.offer(service.new_launcher);
  g_exec_seen.clear();
  g_tray_at_exec.reset();
  start(ProgramStart{service.executable(), {"mavlet-launcher", "--saved"}}, {}, &record_exec);
  g_exec_app = app_.get();
  WebKitWebView* view = widget_of(app_webview(*app_));
  ASSERT_TRUE(testing::wait_loaded(view));
  const std::string answer = page_call(view, R"js(
    const bridge = window.__MAVLET_BRIDGE__;
    const seen = [];
    const handler = bridge.transformCallback((message) => seen.push(message.payload));
    await bridge.invoke("plugin:event|listen", { event: "update://progress", handler });
    let answer;
    try {
      answer = "answered " + JSON.stringify(await bridge.invoke("update_install", { restart: true }));
    } catch (error) {
      answer = String(error);
    }
    // "done" is sent before the answer, but arrives on a road of its own.
    for (let i = 0; i < 500 && !seen.some((p) => p.phase === "done"); ++i) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const counts = seen.map((p) => p.downloadedBytes);
    return {
      answer,
      phases: [...new Set(seen.map((p) => p.phase))],
      rising: counts.every((n, i) => i === 0 || n >= counts[i - 1]),
      last: seen[seen.length - 1],
    };)js");
  const auto result = nlohmann::json::parse(answer, nullptr, false);
  ASSERT_TRUE(result.is_object()) << answer;
  // The recorded exec returns, which a real one never does: its text is the command's answer.
  EXPECT_EQ(result["answer"], "upstream error: restart failed: exec recorded");
  EXPECT_EQ(result["phases"], nlohmann::json({"downloading", "installing", "done"}));
  EXPECT_EQ(result["rising"], true);
  EXPECT_EQ(result["last"]["downloadedBytes"], service.bundle.size());
  EXPECT_EQ(test::read_file(service.executable()), service.new_launcher);
  EXPECT_EQ(g_exec_seen, (std::vector<std::string>{service.executable().string(), "mavlet-launcher",
                                                   "--saved"}));
  g_exec_app = nullptr;
  EXPECT_EQ(g_tray_at_exec, false);
}

TEST_F(AppTest, ARestartThatCannotStartLeavesTheLauncherAsItWas) {
  FakeTrayHost host;
  TestInstance instance;
  g_exec_seen.clear();
  start(ProgramStart{"/nonexistent/mavlet-launcher", {"mavlet-launcher"}}, instance.acquire(),
        &record_exec);
  ASSERT_TRUE(host.wait_for_item());
  EXPECT_EQ(restart_app(*app_), "No such file or directory (os error 2)");
  EXPECT_TRUE(g_exec_seen.empty());
  EXPECT_EQ(instance.second_start(), SingleInstance::Role::HandedOver);
  EXPECT_TRUE(app_has_tray(*app_));
  EXPECT_EQ(host.items().size(), 1u) << "the icon was never taken down";
  GVariant* item = host.item_property("Id");
  EXPECT_NE(item, nullptr) << host.error;
  if (item != nullptr) g_variant_unref(item);
}

// ---- The executable ----------------------------------------------------------------------------

std::optional<unsigned long> wait_for_window(XWindows& x, bool mapped = true) {
  std::optional<unsigned long> found;
  run_until([&] {
    for (unsigned long id : x.titled(kTitle)) {
      auto state = x.state(id);
      if (state && state->mapped == mapped) found = id;
    }
    return found.has_value();
  });
  return found;
}

TEST(Launcher, WindowAppearsCentredWithTitleSizesAndIcons) {
  XWindows x;
  LauncherProcess launcher;
  auto id = wait_for_window(x);
  ASSERT_TRUE(id.has_value());
  // The set-up step gives the icons just after the window appears.
  std::optional<testing::XWindowState> state;
  run_until([&] {
    state = x.state(*id);
    return state && !state->icon_sizes.empty();
  });
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->width, 1300);
  EXPECT_EQ(state->height, 800);
  EXPECT_EQ(state->x, (x.screen_width() - 1300) / 2);
  EXPECT_EQ(state->y, (x.screen_height() - 800) / 2);
  EXPECT_EQ(state->min_width, 1300);
  EXPECT_EQ(state->min_height, 640);
  EXPECT_EQ(state->icon_sizes, (std::vector<int>{16, 32, 64, 128, 256}));
  EXPECT_EQ(state->wm_class, "ir.mavlet.launcher/ir.mavlet.launcher");
  EXPECT_TRUE(launcher.running());
}

TEST(Launcher, TrayQuitEndsTheProcessWithExitCodeZero) {
  FakeTrayHost host;
  LauncherProcess launcher;
  ASSERT_TRUE(host.wait_for_item());
  auto menu = host.menu();
  ASSERT_EQ(menu.size(), 2u) << host.error;
  EXPECT_EQ(menu[1].label, "خروج");
  ASSERT_TRUE(host.click(menu[1].id)) << host.error;
  EXPECT_EQ(launcher.wait_exit(), 0);
}

TEST(Launcher, CloseHidesAndASecondStartRevealsAndExitsZero) {
  FakeTrayHost host;
  XWindows x;
  LauncherProcess first;
  auto id = wait_for_window(x);
  ASSERT_TRUE(id.has_value());
  ASSERT_TRUE(host.wait_for_item_and_host_query());

  x.request_close(*id);
  ASSERT_TRUE(wait_for_window(x, /*mapped=*/false).has_value()) << "closing hides the window";
  run_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(first.running()) << "closing never ends the program";

  LauncherProcess second(LauncherProcess::Options{{"--extra", "argument"}, {}, {}, false});
  EXPECT_EQ(second.wait_exit(), 0);
  EXPECT_TRUE(wait_for_window(x, /*mapped=*/true).has_value())
      << "the running instance reveals its window";
  EXPECT_EQ(x.titled(kTitle).size(), 1u) << "the second start showed nothing of its own";
  EXPECT_EQ(host.items().size(), 1u) << "nor a tray icon";
  EXPECT_TRUE(first.running());

  // And again after hiding a second time.
  x.request_close(*id);
  ASSERT_TRUE(wait_for_window(x, /*mapped=*/false).has_value());
  LauncherProcess third;
  EXPECT_EQ(third.wait_exit(), 0);
  EXPECT_TRUE(wait_for_window(x, /*mapped=*/true).has_value());
}

TEST(Launcher, TrayLeftClickRevealsTheHiddenWindow) {
  FakeTrayHost host;
  XWindows x;
  LauncherProcess launcher;
  auto id = wait_for_window(x);
  ASSERT_TRUE(id.has_value());
  ASSERT_TRUE(host.wait_for_item_and_host_query());
  x.request_close(*id);
  ASSERT_TRUE(wait_for_window(x, /*mapped=*/false).has_value());
  GVariant* reply = host.call_item("Activate", g_variant_new("(ii)", 0, 0));
  ASSERT_NE(reply, nullptr) << host.error;
  g_variant_unref(reply);
  EXPECT_TRUE(wait_for_window(x, /*mapped=*/true).has_value());
}

TEST(Launcher, StaleSocketOfACrashedInstanceDoesNotBlockTheStart) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  fs::path folder = fs::path(runtime) / "ir.mavlet.launcher";
  fs::create_directories(folder);
  fs::remove(folder / "instance.sock");
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  // A bound socket nobody listens on, as a killed instance leaves it.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (folder / "instance.sock").string();
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);

  XWindows x;
  LauncherProcess launcher;
  EXPECT_TRUE(wait_for_window(x).has_value());
  EXPECT_TRUE(launcher.running());
}

// An update that a crash cut short leaves its bundle or staging folder beside the launcher; the
// next start removes them.
TEST(Launcher, LeftoversOfACutShortUpdateGoAtTheNextStart) {
  const fs::path folder = fs::canonical(MAVLET_LAUNCHER).parent_path();
  const fs::path bundle = folder / ".mavlet-launcher.bundle-Crash1";
  const fs::path staging = folder / ".mavlet-launcher.update-Crash1";
  std::ofstream(bundle) << "half a bundle";
  fs::create_directories(staging / "mavlet-launcher-1.3.0");
  std::ofstream(staging / "mavlet-launcher-1.3.0/mavlet-launcher") << "half a launcher";
  XWindows x;
  LauncherProcess launcher;
  ASSERT_TRUE(wait_for_window(x).has_value());
  EXPECT_FALSE(fs::exists(bundle));
  EXPECT_FALSE(fs::exists(staging));
  std::error_code ignored;
  fs::remove(bundle, ignored);
  fs::remove_all(staging, ignored);
}

TEST(Launcher, WithoutDisplayStartUpFailsWithExitCode101) {
  LauncherProcess launcher(LauncherProcess::Options{{}, {"DISPLAY", "WAYLAND_DISPLAY"}, {}, true});
  EXPECT_EQ(launcher.wait_exit(), 101);
  EXPECT_NE(launcher.stderr_text().find("error while running the application"), std::string::npos);
}

TEST(Launcher, TrayIconThatCannotBeCreatedFailsTheSetUpWithExitCode101) {
  XWindows x;
  // No session bus to put the tray icon on.
  LauncherProcess launcher(LauncherProcess::Options{
      {}, {}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}, true});
  EXPECT_EQ(launcher.wait_exit(), 101);
  EXPECT_NE(launcher.stderr_text().find("Failed to setup app: tray icon: "), std::string::npos);
  run_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(x.titled(kTitle).empty()) << "no window stays open";
}

}  // namespace
}  // namespace mavlet
