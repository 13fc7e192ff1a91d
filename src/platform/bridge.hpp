#pragma once
// The command and event bridge between the page and the core, independent of the webview: it reads
// the page's messages, routes the program's commands to the dispatcher, serves the two framework
// commands the page may send ("plugin:event|listen" and "plugin:event|unlisten"), refuses every
// other framework command, and carries the core's events to the page's listeners.
//
// A message of the page is one JSON object: {"cmd": name, "args": {...}} for a command with JSON
// arguments, {"cmd": name, "bytes": true} for one whose arguments were a byte payload. Its answer
// is text: "+" and the result's JSON, or "-" and the error's JSON. An event reaches a listener as
// {"event": name, "id": listener id, "handler": callback number, "payload": value}. Answers and
// events are data the page parses; nothing of them is ever put into script text.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatcher.hpp"
#include "lib/services.hpp"

namespace mavlet {

struct BridgeSetup {
  // Starts one of the program's commands; false when the name is not one of them.
  std::function<bool(Invocation)> dispatch;
  // The framework commands the page may send; of these only the two event commands are served.
  std::vector<std::string> permissions;
};

// Receives the answer to one message of the page, on the main thread.
using PageReply = std::function<void(std::string answer)>;
// Hands one event message to the page, on the main thread.
using PageDelivery = std::function<void(std::string message)>;

class Bridge final : public EventSink {
 public:
  explicit Bridge(BridgeSetup setup);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // One message of the page; main thread. `reply` is called exactly once, on the main thread:
  // before this returns for what is answered at once, later for commands that run as tasks.
  void handle(std::string_view message, PageReply reply);

  // From any thread: delivered on the main thread to every listener of `name` registered then.
  // `payload_json` is one JSON value as text.
  void emit(std::string_view name, std::string payload_json) override;

  // Where events go: the page of the webview. Without one (before the view exists, after it has
  // gone) events are dropped, as any event that cannot be sent.
  void set_delivery(PageDelivery deliver);

  // A new page has no listeners; the old page's are dropped when it goes (main thread).
  void forget_listeners();
  std::size_t listener_count() const;

 private:
  struct Listener {
    std::string event;
    std::uint64_t handler;
  };
  // Touched on the main thread only; emissions queued from workers hold it weakly, so one that
  // arrives after the bridge has gone is dropped like any event that cannot be sent.
  struct State {
    PageDelivery deliver;
    std::map<std::uint64_t, Listener> listeners;
    std::uint64_t next_id = 1;
  };

  std::string listen(const nlohmann::json& args, bool& ok);
  std::string unlisten(const nlohmann::json& args, bool& ok);

  BridgeSetup setup_;
  std::shared_ptr<State> state_;
};

// A name the event bridge accepts: not empty, only ASCII letters, digits, "-", "/", ":" and "_"
// (the event names of the core are "download://progress" and its like).
bool valid_event_name(std::string_view name);

}  // namespace mavlet
