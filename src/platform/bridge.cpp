/*
 * Turns one text message of the page into one answer, and the core's events into messages for the
 * page's listeners. A message is parsed first, then either served here, when its name starts with
 * "plugin:", or passed to the dispatcher with a callback that brings the result back to the main
 * thread. Listeners live in a shared state that only the main thread touches, which is why no lock
 * is needed. Emissions from other threads are queued to that thread and look up the listeners when
 * they run there.
 */
#include "platform/bridge.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "lib/json.hpp"
#include "platform/main_thread.hpp"
#include "platform/page_message.hpp"

namespace mavlet {
namespace {

constexpr std::string_view kListen = "plugin:event|listen";
constexpr std::string_view kUnlisten = "plugin:event|unlisten";
// Callback numbers and listener ids travel as JavaScript numbers; beyond 2^53 they lose digits.
constexpr std::uint64_t kLargestExactNumber = (std::uint64_t{1} << 53);

// Gives only the error's JSON text; handle puts the "-" in front.
std::string arg_error(std::string_view command, std::string_view key, std::string_view detail) {
  return to_json_text("invalid args `" + std::string(key) + "` for command `" +
                      std::string(command) + "`: " + std::string(detail));
}

// Negative numbers, fractions and text fail the unsigned check. 2^53 itself, 9007199254740992,
// passes and the next number does not. `out` may already be written when this returns false, so
// callers use it only after true.
bool read_number(const nlohmann::json& args, const char* key, std::uint64_t& out) {
  if (!args.is_object()) return false;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number_unsigned()) return false;
  out = it->get<std::uint64_t>();
  return out <= kLargestExactNumber;
}

bool read_event(const nlohmann::json& args, std::string& out) {
  if (!args.is_object()) return false;
  auto it = args.find("event");
  if (it == args.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return valid_event_name(out);
}

}  // namespace

// Written as plain ranges because isalnum depends on the locale and is undefined for negative char
// values; the bytes of non-ASCII UTF-8 letters simply fall outside them.
bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Bridge::Bridge(BridgeSetup setup) : setup_(std::move(setup)), state_(std::make_shared<State>()) {}

void Bridge::set_delivery(PageDelivery deliver) {
  state_->deliver = std::move(deliver);
}

void Bridge::handle(std::string_view message, PageReply reply) {
  auto read = read_page_message(message);
  if (!read) {
    reply("-" + to_json_text(read.error()));
    return;
  }
  const std::string command = std::move(read->command);
  const bool bytes = read->bytes;
  nlohmann::json args = std::move(read->args);

  // The framework's own commands. Only the event bridge is served; the page reaches everything
  // else (dialogs, the updater, the window) through the program's commands.
  if (command.starts_with("plugin:")) {
    // The whole name is compared. Being granted is not enough: a listed command other than the two
    // event commands still ends in "not allowed", and no "plugin:" name reaches the dispatcher.
    bool granted = std::find(setup_.permissions.begin(), setup_.permissions.end(), command) !=
                   setup_.permissions.end();
    // Stays false unless listen or unlisten succeeds, so their error paths need only return the
    // text.
    bool ok = false;
    std::string answer;
    if (granted && command == kListen) {
      answer = listen(args, ok);
    } else if (granted && command == kUnlisten) {
      answer = unlisten(args, ok);
    } else {
      answer = to_json_text(command + " not allowed");
    }
    reply((ok ? "+" : "-") + answer);
    return;
  }

  Invocation invocation;
  // Copied, not moved: the name is needed again below if the dispatcher does not know it.
  invocation.name = command;
  // Left unset for a byte payload, so a handler can tell it from empty JSON arguments.
  if (!bytes) invocation.args = std::move(args);
  // Answers exactly once even if a handler were to call twice; the page's promise settles once.
  auto pending = std::make_shared<PageReply>(std::move(reply));
  // May be called from a worker. The answer text is built there, but the shared reply is examined
  // and cleared on the main thread only, so two calls cannot race for it.
  invocation.respond = [pending](bool ok, std::string json) {
    run_on_main([pending, answer = (ok ? "+" : "-") + json] {
      if (!*pending) return;
      // Taken out and cleared before the call, so a second answer finds it empty even if it comes
      // while the reply is running. The explicit null matters, as a moved-from std::function is
      // not guaranteed to be empty.
      PageReply once = std::move(*pending);
      *pending = nullptr;
      once(answer);
    });
  };
  // The local `pending` still holds the reply after the invocation has been moved away.
  if (!setup_.dispatch(std::move(invocation)) && *pending) {
    PageReply once = std::move(*pending);
    *pending = nullptr;
    once("-" + command_not_found_json(command));
  }
}

std::string Bridge::listen(const nlohmann::json& args, bool& ok) {
  std::string event;
  std::uint64_t handler = 0;
  if (!read_event(args, event)) {
    return arg_error(kListen, "event", "expected an event name of letters, digits, - / : _");
  }
  if (!read_number(args, "handler", handler)) {
    return arg_error(kListen, "handler", "expected a callback number");
  }
  // Ids count up from 1 and are not reset by forget_listeners, so a late unlisten from an old page
  // cannot hit a newer listener.
  std::uint64_t id = state_->next_id++;
  state_->listeners[id] = {std::move(event), handler};
  ok = true;
  return std::to_string(id);
}

std::string Bridge::unlisten(const nlohmann::json& args, bool& ok) {
  std::string event;
  std::uint64_t id = 0;
  if (!read_event(args, event)) {
    return arg_error(kUnlisten, "event", "expected an event name of letters, digits, - / : _");
  }
  if (!read_number(args, "eventId", id)) {
    return arg_error(kUnlisten, "eventId", "expected a listener id");
  }
  // Unlistening twice, or with an id of another event, changes nothing and is no error.
  if (auto it = state_->listeners.find(id);
      it != state_->listeners.end() && it->second.event == event) {
    state_->listeners.erase(it);
  }
  ok = true;
  return "null";
}

void Bridge::emit(std::string_view name, std::string payload_json) {
  std::weak_ptr<State> weak = state_;
  // Queued even when called on the main thread. The name is copied because the caller's view may
  // be gone by the time this runs.
  post_to_main([weak, name = std::string(name), payload = std::move(payload_json)] {
    // Holding the state for the whole delivery keeps it valid even if the bridge is destroyed
    // meanwhile.
    std::shared_ptr<State> state = weak.lock();
    if (!state || !state->deliver) return;
    // The payload is inserted as it is, without parsing; an empty one would leave the message
    // invalid JSON.
    const std::string value = payload.empty() ? "null" : payload;
    // Copied first: a listener's page may answer by unlistening, which changes the table.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> targets;
    for (const auto& [id, listener] : state->listeners) {
      if (listener.event == name) targets.emplace_back(id, listener.handler);
    }
    // Goes in order of registration, since the map is sorted by id. A listener removed by an
    // earlier delivery of this same event still receives it.
    for (const auto& [id, handler] : targets) {
      state->deliver("{\"event\":" + to_json_text(name) + ",\"id\":" + std::to_string(id) +
                     ",\"handler\":" + std::to_string(handler) + ",\"payload\":" + value + "}");
    }
  });
}

void Bridge::forget_listeners() {
  state_->listeners.clear();
}

std::size_t Bridge::listener_count() const {
  return state_->listeners.size();
}

}  // namespace mavlet
