/*
 * Runs a live WebKitGTK view against an asset table, bridge and command services built in memory,
 * and checks from the page's side what a page can see, call and reach. Each test calls open(),
 * which creates the view, puts it in a window and turns the main loop until the load has ended;
 * page_call then runs script in the page and hands the result back as JSON text. Commands go from
 * the page through the bridge to dispatch_command, and events go back the other way. Page, bridge
 * answers and load signals all need the main loop, so waiting is done with run_until or run_for,
 * not with a plain sleep.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "testing/fake_dialogs.hpp"

#include <fstream>
#include <sstream>
#include <thread>

#include "commands/secrets/memory_secret_store.hpp"
#include "lib/dispatcher.hpp"
#include "lib/json.hpp"
#include "lib/thread_tasks.hpp"
#include "platform/gtk.widgets.hpp"
#include "platform/main_thread.hpp"
#include "testing/desktop/asset_fixture.hpp"
#include "testing/desktop/main_loop.hpp"
#include "testing/desktop/page_script.hpp"

namespace mavlet {
namespace {

using testing::AssetFixture;
using testing::page_call;
using testing::run_for;
using testing::run_until;

// There is no script-src here: the view adds that directive itself, from the script hashes in the
// context. The other directives are expected back unchanged, so the header test compares against
// this very text.
constexpr const char* kPolicy =
    "default-src 'self'; img-src 'self' data: https://media.example; media-src 'self' blob: data: "
    "https:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self' ipc:";

// Reads in binary so the page gets the module's exact bytes. A file that cannot be opened gives an
// empty string and no error, so a wrong path shows up later, when a test imports the module and
// finds no function in it.
std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(MAVLET_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Notes every policy violation from the very start of the page, before anything is blocked.
constexpr const char* kWatchScript =
    "window.violations = [];"
    "document.addEventListener('securitypolicyviolation', (e) => "
    "window.violations.push(e.effectiveDirective + ' ' + e.blockedURI));";

// The inline script and the foreign image are there to be blocked. The watcher is an own-origin
// file in the head, because an inline one would be blocked too, and it must be listening before
// either violation happens. Keep the text pure ASCII: one test compares its byte count with the
// length the page measures.
constexpr const char* kEntryPage =
    "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"UTF-8\">"
    "<script src=\"/assets/watch.js\"></script><title>test</title></head><body>"
    "<script>window.inlineRan = true;</script>"
    "<img id=\"foreign\" src=\"https://images.example.net/x.png\">"
    "<div id=\"root\"></div></body></html>";

// The web processes this test program started: each view's page runs in a child of ours. A crash
// is what takes one down for real; SIGKILL does the same from outside.
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    // Process directories have purely numeric names; entries such as "self" or "meminfo" are
    // skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "PID (COMM) STATE PPID ...": the command is cut to 15 characters.
    std::size_t close = line.rfind(')');
    // A process can end between the listing and the read. Its line is then empty, no ')' is found,
    // and it is passed over like a process with another name.
    if (close == std::string::npos || line.find("(WebKitWebProces)") == std::string::npos) continue;
    // Skips the ')' and the space after it. For "1234 (WebKitWebProces) S 999 ..." the rest starts
    // at "S 999", which gives state 'S' and parent 999.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    // A killed child stays listed as a zombie until it is reaped. Counting it would let the crash
    // test take a dead process for the one that replaced it.
    if (state != 'Z' && parent == getpid()) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The members are declared in dependency order: services_ takes references to the secrets, bridge
// and tasks, so those come first. Destruction runs backwards, so the view goes before the bridge
// and the context it was created with.
class WebviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The answer the fake dialog gives to pick_folder. The Persian name also checks that text
    // outside ASCII gets through the bridge unharmed.
    dialogs_.answer(std::filesystem::path("/games/بازی"));
    // Without a display this ends SetUp and the test body is not run. TearDown still is, which is
    // one reason it checks window_ for null.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    adopt_main_thread();
    assets_.add("/index.html", kEntryPage)
        .add("/assets/watch.js", kWatchScript)
        .add("/assets/core.js", read_source("config/fallback-ui/assets/core.js"))
        .add("/assets/event.js", read_source("config/fallback-ui/assets/event.js"))
        .add("/frame.html", "<!doctype html><iframe srcdoc=\"<p>inner</p>\"></iframe>");
    context_.origin = "mavlet://app";
    context_.csp = kPolicy;
    context_.permissions = {"plugin:event|listen", "plugin:event|unlisten"};
    context_.assets = assets_.table();
    // The quotes belong to the values, since they are joined into script-src as they stand.
    // Neither hash matches the inline script of the entry page, and the blocking test depends on
    // that.
    context_.assets.script_hashes = {"'sha256-AAAA'", "'sha256-BBBB'"};
  }

  // The order matters. Tasks still running use the services and answer through the bridge, so they
  // finish first; then the window goes with the widget in it, then our handle. The last turn of
  // the main loop lets work queued by the teardown run while the fixture's members still exist.
  void TearDown() override {
    tasks_.wait_idle();
    if (window_ != nullptr) gtk_widget_destroy(window_);
    webview_.reset();
    run_for(std::chrono::milliseconds(10));
  }

  // Shows `page` in a new window and returns its view once the load has ended. It keeps one window
  // and one view at a time, so a test that opens a second must first destroy window_ and reset
  // webview_, as the painting and storage tests do.
  WebKitWebView* open(const std::string& page = "index.html", std::filesystem::path data_dir = {},
                      Painting painting = Painting::Gpu) {
    WebviewSpec spec;
    spec.context = &context_;
    spec.data_dir = std::move(data_dir);
    spec.painting = painting;
    webview_ = create_webview(spec, *bridge_);
    WebKitWebView* view = widget_of(*webview_);
    // The lambda captures nothing, so it converts to the plain function pointer GLib needs; the
    // counter travels as the data pointer. WebKit signals "finished" after a failed load too, so
    // the count tells that a load ended, not that it succeeded.
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(data);
                     }),
                     &loads_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
    gtk_widget_show_all(window_);
    // The counter runs on across views and reloads, so a wait compares it with a value taken just
    // before the load starts.
    int before = loads_;
    webview_load_page(*webview_, page);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(run_until([&] { return loads_ > before; }));
    return view;
  }

  AssetFixture assets_;
  AppContext context_;
  MemorySecretStore secrets_;
  ThreadTaskRunner tasks_;
  test::FakeDialogs dialogs_;
  // The handler names services_, which is declared below. That works because the lambda runs when
  // a command arrives, long after construction. The list holds the same two plugin commands as the
  // context's permissions.
  std::unique_ptr<Bridge> bridge_ = std::make_unique<Bridge>(BridgeSetup{
      [this](Invocation invocation) { return dispatch_command(services_, std::move(invocation)); },
      {"plugin:event|listen", "plugin:event|unlisten"}});
  Services services_{secrets_, *bridge_, tasks_, {}, &dialogs_, nullptr, webview_engine_version};
  WebviewHandle webview_;
  GtkWidget* window_ = nullptr;
  int loads_ = 0;
};

// The app's scheme is not https, so WebKit must be told to treat it as secure. Browsers expose
// crypto.randomUUID in secure contexts alone, which makes it a practical check beside the flag.
TEST_F(WebviewTest, PageIsASecureContextOfTheAppOrigin) {
  WebKitWebView* view = open();
  // A string result keeps its JSON quotes, hence the escaped quotes in the expected text here and
  // below.
  EXPECT_EQ(page_call(view, "return location.origin"), "\"mavlet://app\"");
  EXPECT_EQ(page_call(view, "return window.isSecureContext"), "true");
  EXPECT_EQ(page_call(view, "return typeof crypto.randomUUID"), "\"function\"");
}

TEST_F(WebviewTest, ResponsesCarryTheContentTypeAndThePolicyWithScriptHashes) {
  WebKitWebView* view = open();
  // The policy as configured, then script-src with 'self' and the two hashes in their given order.
  std::string expected = std::string(kPolicy) + "; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'";
  EXPECT_EQ(
      page_call(
          view,
          "const r = await fetch('/index.html'); return r.headers.get('content-security-policy')"),
      to_json_text(expected));
  EXPECT_EQ(
      page_call(view,
                "const r = await fetch('/assets/core.js'); return r.headers.get('content-type')"),
      "\"text/javascript; charset=utf-8\"");
  // Interface routes and unlisted assets come back as the entry page.
  EXPECT_EQ(
      page_call(view,
                "const r = await fetch('/library'); return [r.status, (await r.text()).length]"),
      "[200," + std::to_string(std::string(kEntryPage).size()) + "]");
  // The entry page's first 15 characters are exactly "<!doctype html>", so the slice tells it from
  // a script or an error text.
  EXPECT_EQ(
      page_call(
          view,
          "const r = await fetch('/assets/index-old.js'); return (await r.text()).slice(0, 15)"),
      "\"<!doctype html>\"");
}

TEST_F(WebviewTest, PolicyBlocksInlineScriptAndForeignImage) {
  WebKitWebView* view = open();
  EXPECT_EQ(page_call(view, "return window.inlineRan === undefined"), "true");
  std::string violations = page_call(view, "return window.violations");
  // The browser reports the directive that took effect, so an inline script element counts under
  // script-src-elem although the policy says script-src. Its blockedURI is the word "inline".
  EXPECT_NE(violations.find("script-src-elem inline"), std::string::npos) << violations;
  EXPECT_NE(violations.find("img-src https://images.example.net/x.png"), std::string::npos)
      << violations;
  // And the page opens no connection of its own.
  EXPECT_EQ(page_call(view,
                      "try { await fetch('https://api.example.net/x'); return 'fetched'; }"
                      " catch (e) { return 'blocked'; }"),
            "\"blocked\"");
}

TEST_F(WebviewTest, CommandRoundTripThroughTheBridge) {
  WebKitWebView* view = open();
  std::string diagnostics =
      page_call(view, "return await window.__MAVLET_BRIDGE__.invoke('api_support_diagnostics')");
  auto parsed = parse_json(diagnostics);
  ASSERT_TRUE(parsed.ok()) << diagnostics;
  EXPECT_EQ((*parsed)["webviewVersion"], webview_engine_version());
  EXPECT_EQ((*parsed)["launcherVersion"], MAVLET_VERSION);
  // A command that runs as a task answers later, from its worker, through the main thread.
  EXPECT_EQ(page_call(view, "return await window.__MAVLET_BRIDGE__.invoke('pick_folder')"),
            "\"/games/بازی\"");
  // The command module of the interface does the same.
  EXPECT_EQ(page_call(view,
                      "const { invoke } = await import('/assets/core.js');"
                      "return (await invoke('api_support_diagnostics')).launcherVersion"),
            to_json_text(MAVLET_VERSION));
}

// The promise rejects with a plain string, not an Error object, so interface code can show the
// caught value directly. An unknown command and a plugin command outside the permissions give
// different texts.
TEST_F(WebviewTest, FailuresArriveAsTheRejectedValue) {
  WebKitWebView* view = open();
  EXPECT_EQ(
      page_call(
          view,
          "try { await window.__MAVLET_BRIDGE__.invoke('no_such_command', {}); return 'resolved'; }"
          " catch (e) { return e; }"),
      "\"Command no_such_command not found\"");
  EXPECT_EQ(
      page_call(
          view,
          "try { await window.__MAVLET_BRIDGE__.invoke('plugin:window|close'); return 'resolved'; }"
          " catch (e) { return e; }"),
      "\"plugin:window|close not allowed\"");
  // An answer is data: a text that looks like script stays a text.
  EXPECT_EQ(
      page_call(view,
                "try { await window.__MAVLET_BRIDGE__.invoke('</script><script>alert(1)//'); }"
                " catch (e) { return e; }"),
      "\"Command </script><script>alert(1)// not found\"");
}

TEST_F(WebviewTest, EventRoundTripThroughTheEventModule) {
  WebKitWebView* view = open();
  EXPECT_EQ(
      page_call(view,
                "const { listen } = await import('/assets/event.js');"
                "window.got = [];"
                "window.unlisten = await listen('download://progress', (e) => window.got.push(e));"
                "return typeof window.unlisten"),
      "\"function\"");
  EXPECT_EQ(bridge_->listener_count(), 1u);
  // The join blocks the main thread without turning its loop, so emit has to queue the event and
  // return. If it waited for the main thread, this test would hang here.
  std::thread worker(
      [this] { bridge_->emit("download://progress", R"({"productId":"p1","state":"running"})"); });
  worker.join();
  ASSERT_TRUE(run_until([&] { return page_call(view, "return window.got.length") == "1"; }));
  std::string event = page_call(view, "return window.got[0]");
  auto parsed = parse_json(event);
  ASSERT_TRUE(parsed.ok()) << event;
  EXPECT_EQ((*parsed)["event"], "download://progress");
  // The payload was emitted as JSON text but reaches the listener as an object, so its fields can
  // be read directly.
  EXPECT_EQ((*parsed)["payload"]["productId"], "p1");
  EXPECT_TRUE((*parsed)["id"].is_number());

  EXPECT_EQ(page_call(view, "await window.unlisten(); return 'ok'"), "\"ok\"");
  EXPECT_EQ(bridge_->listener_count(), 0u);
  // Nothing signals that an event was not delivered, so the test gives a stray one 100 ms to
  // arrive and then checks that the count is still 1.
  bridge_->emit("download://progress", "{}");
  run_for(std::chrono::milliseconds(100));
  EXPECT_EQ(page_call(view, "return window.got.length"), "1");
}

// The callbacks vanish with the old document, which does not call unlisten. The bridge must drop
// its entry on its own, or it would go on sending events to a listener that no longer exists.
TEST_F(WebviewTest, ReloadForgetsTheOldPagesListeners) {
  WebKitWebView* view = open();
  page_call(
      view,
      "const { listen } = await import('/assets/event.js'); await listen('x', () => {}); return 1");
  EXPECT_EQ(bridge_->listener_count(), 1u);
  int before = loads_;
  webkit_web_view_reload(view);
  ASSERT_TRUE(run_until([&] { return loads_ > before; }));
  EXPECT_EQ(bridge_->listener_count(), 0u);
}

TEST_F(WebviewTest, APageWhoseProcessDiedComesBackAtItsAddressWithItsBridge) {
  // "library" is no asset, so the entry page is served while the address stays /library. Coming
  // back there shows that the address was kept, not just the start page loaded.
  WebKitWebView* view = open("library");
  // The marker lives in this document alone. Finding it undefined later proves that a new page was
  // loaded.
  EXPECT_EQ(page_call(view, "window.before = true; return location.pathname"), "\"/library\"");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int before = loads_;
    std::vector<pid_t> processes = web_processes();
    // In the second round this also shows that the reload started a new web process.
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) kill(pid, SIGKILL);
    // The second death follows the first reload at once, so it waits its turn, but it comes.
    ASSERT_TRUE(run_until([&] { return loads_ > before; }));
    EXPECT_EQ(page_call(view, "return [location.pathname, typeof window.before]"),
              "[\"/library\",\"undefined\"]");
    EXPECT_EQ(page_call(view, "return await window.__MAVLET_BRIDGE__.invoke('pick_folder')"),
              "\"/games/بازی\"");
  }
}

TEST_F(WebviewTest, ForeignNavigationIsRefused) {
  WebKitWebView* view = open();
  page_call(view, "window.marker = 42; return 1");
  // WebKit itself stops a secure page from opening file:, data: and plain http: addresses; the
  // others reach our policy.
  struct Target {
    const char* uri;
    bool reaches_policy;
  };
  for (Target target :
       {Target{"https://example.com/", true}, Target{"mavlet://elsewhere/index.html", true},
        Target{"http://127.0.0.1:9/", false}, Target{"file:///etc/hostname", false},
        Target{"data:text/html,<p>x</p>", false}}) {
    std::size_t refused = webview_refusals(*webview_);
    page_call(view, std::string("location.href = ") + to_json_text(target.uri) + "; return 1");
    // For addresses WebKit stops by itself no refusal is expected and the result is ignored; the
    // 300 ms just give a wrong navigation time to show.
    bool counted = run_until([&] { return webview_refusals(*webview_) > refused; },
                             std::chrono::milliseconds(target.reaches_policy ? 3000 : 300));
    if (target.reaches_policy) {
      EXPECT_TRUE(counted) << target.uri;
    }
    run_for(std::chrono::milliseconds(100));
    const char* target_uri = target.uri;
    EXPECT_STREQ(webkit_web_view_get_uri(view), "mavlet://app/index.html") << target_uri;
    // The address could be the same after a reload, but the marker survives only if the document
    // was left in place.
    EXPECT_EQ(page_call(view, "return window.marker"), "42") << target_uri;
  }
  // Navigating within the app is fine.
  int before = loads_;
  page_call(view, "location.href = '/frame.html'; return 1");
  ASSERT_TRUE(run_until([&] { return loads_ > before; }));
  EXPECT_STREQ(webkit_web_view_get_uri(view), "mavlet://app/frame.html");
}

// An address of the app is refused just like a foreign one: the interface has a single window. At
// least two refusals are expected, one for each call.
TEST_F(WebviewTest, NewWindowsAreRefused) {
  WebKitWebView* view = open();
  std::size_t refused = webview_refusals(*webview_);
  EXPECT_EQ(page_call(view, "return window.open('https://example.com/') === null"), "true");
  EXPECT_EQ(page_call(view, "return window.open('/index.html') === null"), "true");
  EXPECT_GE(webview_refusals(*webview_), refused + 2);
}

TEST_F(WebviewTest, BridgeIsOnlyInTheMainFrameAndHiddenFromThePageWorld) {
  // The srcdoc frame shares its parent's origin, so the outer page may look into it. "undefined"
  // there means the bridge is absent, not that access was denied.
  WebKitWebView* view = open("frame.html");
  EXPECT_EQ(page_call(view, "return typeof window.__MAVLET_BRIDGE__"), "\"object\"");
  EXPECT_EQ(
      page_call(view,
                "await new Promise((r) => setTimeout(r, 50));"
                "return typeof document.querySelector('iframe').contentWindow.__MAVLET_BRIDGE__"),
      "\"undefined\"");
  // The message handler lives in the bridge's own world; page scripts cannot post to it.
  EXPECT_EQ(page_call(view,
                      "return typeof (window.webkit && window.webkit.messageHandlers &&"
                      " window.webkit.messageHandlers.mavlet)"),
            "\"undefined\"");
  // Nor can they replace the bridge object.
  EXPECT_EQ(
      page_call(view, "window.__MAVLET_BRIDGE__ = null; return typeof window.__MAVLET_BRIDGE__"),
      "\"object\"");
}

// Cpu keeps hardware acceleration on just as Gpu does; Software alone turns it off, and WebGL goes
// with it.
TEST_F(WebviewTest, LeavesGlAloneOnlyWhereTheDisplaysGlIsSoftware) {
  const struct {
    Painting painting;
    WebKitHardwareAccelerationPolicy policy;
    const char* webgl;  // what the page gets for a WebGL context
  } cases[] = {
      {Painting::Gpu, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, "true"},
      {Painting::Cpu, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, "true"},
      {Painting::Software, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, "false"},
  };
  for (const auto& c : cases) {
    WebKitWebView* view = open("index.html", {}, c.painting);
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)),
              c.policy)
        << static_cast<int>(c.painting);
    EXPECT_EQ(page_call(view, "return !!document.createElement('canvas').getContext('webgl')"),
              c.webgl)
        << static_cast<int>(c.painting);
    // The page works either way: its bridge answers.
    EXPECT_EQ(page_call(view, "return typeof window.__MAVLET_BRIDGE__.invoke"), "\"function\"");
    // The next round opens a new view, so this one is taken down here. Clearing window_ keeps
    // TearDown from destroying the same widget again after the last round.
    gtk_widget_destroy(window_);
    window_ = nullptr;
    webview_.reset();
  }
}

TEST_F(WebviewTest, LocalStorageSurvivesANewView) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/mavlet-webview-XXXXXX";
  std::filesystem::path data = mkdtemp(pattern);
  WebKitWebView* view = open("index.html", data / "webview");
  EXPECT_EQ(page_call(view, "localStorage.setItem('mavlet-cart', '[\"p1\"]'); return 1"), "1");
  // The web process writes local storage to disk on its own schedule; on a loaded machine that can
  // be later than the view's end, so wait for the storage files to appear first.
  run_until(
      [&] {
        std::error_code ec;
        // The error_code forms keep a directory that does not exist yet, or vanishes during the
        // walk, from throwing. An error ends this pass and run_until tries again.
        for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
          std::string name = it->path().filename().string();
          // Lower-casing lets the search match the storage name however it is capitalised.
          std::transform(name.begin(), name.end(), name.begin(),
                         [](unsigned char c) { return std::tolower(c); });
          if (name.find("localstorage") != std::string::npos && it->is_regular_file()) return true;
        }
        return false;
      },
      std::chrono::seconds(30));
  // A file that exists may not hold the value yet, so the writer gets a little longer before the
  // view is closed.
  run_for(std::chrono::milliseconds(200));
  gtk_widget_destroy(window_);
  window_ = nullptr;
  webview_.reset();
  run_for(std::chrono::milliseconds(300));
  view = open("index.html", data / "webview");
  EXPECT_TRUE(run_until(
      [&] {
        // The stored text is ["p1"]; as a JSON string it becomes "[\"p1\"]", and the C++ literal
        // escapes that once more.
        return page_call(view, "return localStorage.getItem('mavlet-cart')") == "\"[\\\"p1\\\"]\"";
      },
      std::chrono::seconds(30)));
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace mavlet
