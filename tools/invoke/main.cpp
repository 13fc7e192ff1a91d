// mavlet-invoke: runs commands through the real dispatcher without a window, one per input line.
//
//   NAME                 run NAME with no arguments and wait for its answer
//   NAME {json}          the same with an arguments object
//   &NAME {json}         start it and go on without waiting
//
// Writes one JSON object per line: {"id":N,"command":"NAME","ok":RESULT} or ...,"err":ERROR}, N
// being the input line number, and {"event":"NAME","payload":PAYLOAD} for every event. At the end
// of input it waits for every command and background job, then exits 0.
//
// Without a desktop every file dialog is cancelled, unless --pick-file or --save-file says what
// the file-open or the save dialog answers (for scripted runs of the attachment commands).
//
// --launcher FILE names the launcher that update_install replaces (none by default, so the
// command is refused); its restart starts FILE in place of this runner, with this runner's own
// arguments.

#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "commands/secrets/memory_secret_store.hpp"
#include "installer/journal.hpp"
#include "lib/app_paths.hpp"
#include "lib/dispatcher.hpp"
#include "lib/json.hpp"
#include "lib/program_start.hpp"
#include "lib/thread_tasks.hpp"
#ifdef MAVLET_HAVE_SYSTEM_STORE
#include "platform/libsecret.secret_store.hpp"
#endif

namespace mavlet {
namespace {

class LineWriter {
 public:
  void write(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

class PrintingEvents final : public EventSink {
 public:
  explicit PrintingEvents(LineWriter& out) : out_(out) {}
  void emit(std::string_view name, std::string payload_json) override {
    out_.write("{\"event\":" + to_json_text(std::string(name)) + ",\"payload\":" + payload_json +
               "}");
  }

 private:
  LineWriter& out_;
};

// The answers of a scripted run's dialogs; an option not given is a cancelled dialog.
class ScriptedDialogs final : public Dialogs {
 public:
  std::optional<std::filesystem::path> picked_file;
  std::optional<std::filesystem::path> save_path;

  std::optional<std::filesystem::path> pick_folder() override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>&) override {
    return picked_file;
  }
  std::optional<std::filesystem::path> choose_save_path(const std::string&) override {
    return save_path;
  }
};

std::string answer_line(std::size_t id, const std::string& name, bool ok, const std::string& json) {
  return "{\"id\":" + std::to_string(id) + ",\"command\":" + to_json_text(name) +
         (ok ? ",\"ok\":" : ",\"err\":") + json + "}";
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && (is_blank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

int usage() {
  std::fputs(
      "usage: mavlet-invoke [--store memory|system] [--data-dir DIR] [--pick-file FILE]"
      " [--save-file FILE] [--launcher FILE] < commands\n",
      stderr);
  return 2;
}

int run(int argc, char** argv) {
  std::string store_kind = "memory";
  AppPaths paths = default_app_paths();
  ScriptedDialogs dialogs;
  const std::vector<std::string> arguments(argv, argv + argc);
  std::filesystem::path launcher;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--store" && i + 1 < argc) {
      store_kind = argv[++i];
    } else if (arg == "--data-dir" && i + 1 < argc) {
      paths.data_dir = std::filesystem::absolute(argv[++i]);
      paths.data_dir_error.clear();
    } else if (arg == "--pick-file" && i + 1 < argc) {
      dialogs.picked_file = std::filesystem::absolute(argv[++i]);
    } else if (arg == "--save-file" && i + 1 < argc) {
      dialogs.save_path = std::filesystem::absolute(argv[++i]);
    } else if (arg == "--launcher" && i + 1 < argc) {
      std::error_code error;
      launcher = std::filesystem::canonical(argv[++i], error);
      if (error) {
        std::fprintf(stderr, "mavlet-invoke: --launcher %s: %s\n", argv[i],
                     error.message().c_str());
        return 2;
      }
    } else {
      return usage();
    }
  }

  std::unique_ptr<SecretStore> store;
  if (store_kind == "memory") {
    store = std::make_unique<MemorySecretStore>();
#ifdef MAVLET_HAVE_SYSTEM_STORE
  } else if (store_kind == "system") {
    store = std::make_unique<LibsecretStore>();
#endif
  } else {
    return usage();
  }

  LineWriter out;
  PrintingEvents events(out);
  ThreadTaskRunner tasks;
  Services services{*store, events, tasks, paths, &dialogs, nullptr, {}, {}};
  if (!launcher.empty()) {
    services.program.executable = launcher;
    services.program.restart = [&launcher, &arguments] {
      return exec_program(launcher, arguments);
    };
  }
  // An install that a crash or a kill cut short is undone before anything else runs.
  recover_unfinished_installs(paths);

  std::string line;
  std::size_t line_number = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    std::string text = trim(line);
    if (text.empty()) continue;
    const bool wait = text.front() != '&';
    if (!wait) text = trim(text.substr(1));
    const std::size_t split = text.find_first_of(" \t");
    std::string name = text.substr(0, split);
    const std::string rest = split == std::string::npos ? std::string() : trim(text.substr(split));

    // Anything but a JSON object stands for the raw byte payload a webview caller could send.
    std::optional<nlohmann::json> args = nlohmann::json::object();
    if (!rest.empty()) {
      auto parsed = parse_json(rest);
      args =
          parsed && parsed->is_object() ? std::optional(std::move(parsed).value()) : std::nullopt;
    }

    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    Invocation invocation{name, std::move(args),
                          [&out, line_number, name, answered](bool ok, std::string json) {
                            out.write(answer_line(line_number, name, ok, json));
                            answered->set_value();
                          }};
    if (!dispatch_command(services, std::move(invocation))) {
      out.write(answer_line(line_number, name, false, command_not_found_json(name)));
      continue;
    }
    if (wait) done.wait();
  }
  tasks.wait_idle();
  return 0;
}

}  // namespace
}  // namespace mavlet

int main(int argc, char** argv) {
  return mavlet::run(argc, argv);
}
