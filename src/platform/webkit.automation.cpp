// The build for tests: WebKitWebDriver may drive the main view, and the file dialogs may answer
// from a file.

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/json.hpp"
#include "platform/automation.hpp"

namespace mavlet {
namespace {

constexpr const char* kAnswersVariable = "MAVLET_TEST_DIALOGS";

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  // The launcher has one window with one view; a session that asks for another gets that one.
  return static_cast<WebKitWebView*>(view);
}

// Allocated by allow_automation and deleted with the signal connection that carries it. The view
// is a plain pointer that holds no reference.
struct SessionInfo {
  WebKitWebView* view;
  std::string name;
  guint64 version[3];
};

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& info = *static_cast<const SessionInfo*>(data);
  WebKitApplicationInfo* application = webkit_application_info_new();
  webkit_application_info_set_name(application, info.name.c_str());
  webkit_application_info_set_version(application, info.version[0], info.version[1],
                                      info.version[2]);
  // The session takes a reference of its own, so the one held here is dropped right after.
  webkit_automation_session_set_application_info(session, application);
  webkit_application_info_unref(application);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), info.view);
}

class ScriptedDialogs final : public Dialogs {
 public:
  explicit ScriptedDialogs(std::filesystem::path answers) : answers_(std::move(answers)) {}

  std::optional<std::filesystem::path> pick_folder() override { return answer("folder"); }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>&) override {
    return answer("file");
  }
  std::optional<std::filesystem::path> choose_save_path(const std::string& proposed) override {
    auto path = answer("save");
    // A path that ends in a slash has an empty filename and stands for a folder: /tmp/out/ with
    // a.zip proposed gives /tmp/out/a.zip, while /tmp/out/b.zip stays as it is.
    if (path && path->filename().empty()) return *path / proposed;
    return path;
  }

 private:
  // Opens the file anew for each dialog, so a test can change the answers between two of them. A
  // missing file, text that is not a JSON object, a member that is absent or not a string, and a
  // relative path all give no answer.
  std::optional<std::filesystem::path> answer(const char* key) const {
    std::ifstream in(answers_, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parse_json(text.str());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto member = parsed->find(key);
    if (member == parsed->end() || !member->is_string()) return std::nullopt;
    std::filesystem::path path(member->get<std::string>());
    if (!path.is_absolute()) return std::nullopt;
    return path;
  }

  std::filesystem::path answers_;
};

}  // namespace

// The min keeps the start of the search within an empty list. Only a whole argument matches, so
// --automation=1 does not count.
bool automation_requested(const std::vector<std::string>& args) {
  // The program's own name is never an option.
  return std::find(args.begin() + std::min<std::size_t>(1, args.size()), args.end(),
                   "--automation") != args.end();
}

void allow_automation(WebKitWebView* view, const PackageInfo& package) {
  auto* info = new SessionInfo{view, package.product_name, {0, 0, 0}};
  std::istringstream version(package.version);
  // Reads 1.4.2 as 1, 4 and 2. Once the text runs out, further reads fail and leave the zeros in
  // place: 1.4 gives 1, 4 and 0.
  for (guint64& part : info->version) {
    version >> part;
    version.ignore(1, '.');
  }
  WebKitWebContext* context = webkit_web_view_get_context(view);
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_automation_started), info,
      [](gpointer data, GClosure*) { delete static_cast<SessionInfo*>(data); }, G_CONNECT_DEFAULT);
}

std::unique_ptr<Dialogs> scripted_dialogs() {
  const char* answers = std::getenv(kAnswersVariable);
  // An unset, empty or relative value gives null, so the caller gets scripted dialogs only for an
  // absolute path.
  if (answers == nullptr || answers[0] != '/') return nullptr;
  return std::make_unique<ScriptedDialogs>(answers);
}

}  // namespace mavlet
