/*
 * Drives the bridge without a webview: messages go in as text, and answers and events are
 * collected in vectors. A fake core stands behind the dispatcher and answers at once, from a
 * thread, twice, or with an error. What a worker answers or emits arrives only while the main loop
 * runs, so the tests call run_until for something expected and run_for where nothing more may
 * come. Checking before the loop has run shows whether something was answered directly or queued.
 */
#include "platform/bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lib/json.hpp"
#include "platform/main_thread.hpp"
#include "testing/desktop/main_loop.hpp"

namespace mavlet {
namespace {

using testing::run_for;
using testing::run_until;

// Both event commands, the full set the bridge can serve; one test below passes an empty grant to
// show that the list is really consulted.
const std::vector<std::string> kGrant = {"plugin:event|listen", "plugin:event|unlisten"};

// The program's commands as the bridge sees them: "echo" answers its arguments at once, "later"
// answers from a thread of its own after "ms" milliseconds, "twice" answers two times.
struct FakeCore {
  std::vector<Invocation> seen;
  // Kept so the destructor can join them; destroying a std::thread that is still joinable ends the
  // program.
  std::vector<std::thread> workers;

  // Follows the dispatcher's contract: true once the command is taken, false for an unknown name,
  // in which case respond is left uncalled and the bridge answers itself.
  bool dispatch(Invocation invocation) {
    if (invocation.name == "echo") {
      // Unset arguments mean a byte payload, which is shown as the text "bytes" so that a test can
      // tell it from "{}".
      std::string args = invocation.args ? to_json_text(*invocation.args) : "\"bytes\"";
      invocation.respond(true, args);
      return true;
    }
    if (invocation.name == "later") {
      // Read before the thread starts, so the worker holds only its own copies and the respond
      // callback. "later" must be sent with JSON arguments, as they are dereferenced unchecked.
      int ms = invocation.args->value("ms", 0);
      std::string tag = invocation.args->value("tag", "");
      workers.emplace_back([ms, tag, respond = std::move(invocation.respond)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        respond(true, to_json_text(tag));
      });
      return true;
    }
    if (invocation.name == "twice") {
      // Both calls happen inside dispatch, on the main thread; the bridge has to drop the second.
      invocation.respond(true, "1");
      invocation.respond(true, "2");
      return true;
    }
    if (invocation.name == "fails") {
      invocation.respond(false, "\"network error\"");
      return true;
    }
    return false;
  }

  ~FakeCore() {
    for (auto& worker : workers) worker.join();
  }
};

class BridgeTest : public ::testing::Test {
 protected:
  // Makes the test's thread the one the bridge regards as main; answers given on it then arrive
  // without the loop.
  void SetUp() override { adopt_main_thread(); }

  // Bridge can be neither copied nor moved, so it has to be returned as a temporary that is built
  // directly in the caller's variable. The dispatcher captures the fixture, which must therefore
  // outlive the bridge.
  Bridge make_bridge() {
    return Bridge(BridgeSetup{
        [this](Invocation invocation) { return core.dispatch(std::move(invocation)); }, kGrant});
  }

  // Sends one message; the answers collected so far, in arrival order.
  void send(Bridge& bridge, const std::string& message) {
    // Collects into the fixture, so answers to several messages stand in the order they arrived,
    // not the order they were sent.
    bridge.handle(message, [this](std::string answer) { answers.push_back(std::move(answer)); });
  }

  FakeCore core;
  std::vector<std::string> answers;
};

// `name` becomes part of the test's name, so it must be unique in the table and hold only letters,
// digits and underscores.
struct MessageCase {
  const char* name;
  std::string message;
  std::string answer;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

// BridgeTest is an ordinary fixture; the parameter interface is added beside it so that the plain
// tests can use the same helpers.
class BridgeMessages : public BridgeTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(BridgeMessages, AnsweredAtOnce) {
  Bridge bridge = make_bridge();
  send(bridge, GetParam().message);
  // The main loop is not run in this test, so an answer that had been queued would be missing
  // here.
  ASSERT_EQ(answers.size(), 1u) << "answered before handle returns";
  EXPECT_EQ(answers[0], GetParam().answer);
}

// Missing and null arguments both become "{}". An empty name is still a well-formed message: it
// reaches the dispatcher and is reported as not found, hence the two spaces in that answer. The
// huge handler is 2^53 + 1, the first number over the limit. "listen" expects the id 1 because
// each case has a new bridge, and extra members such as "target" are ignored. Wrong types are
// refused while the message is read, so "plugin:event|listen" with a number for "bytes" gets
// "invalid message" and not an argument error.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeMessages,
    ::testing::Values(
        MessageCase{"args_passed", R"({"cmd":"echo","args":{"productId":"p1","x":[1]}})",
                    R"(+{"productId":"p1","x":[1]})"},
        MessageCase{"args_left_out", R"({"cmd":"echo"})", "+{}"},
        MessageCase{"args_null", R"({"cmd":"echo","args":null})", "+{}"},
        MessageCase{"byte_payload", R"({"cmd":"echo","bytes":true})", "+\"bytes\""},
        MessageCase{"failure", R"({"cmd":"fails","args":{}})", "-\"network error\""},
        MessageCase{"unknown_command", R"({"cmd":"Auth_login","args":{}})",
                    "-\"Command Auth_login not found\""},
        MessageCase{"empty_name", R"({"cmd":"","args":{}})", "-\"Command  not found\""},
        MessageCase{"not_json", "{cmd:", "-\"invalid message\""},
        MessageCase{"not_an_object", "[1,2]", "-\"invalid message\""},
        MessageCase{"no_name", R"({"args":{}})", "-\"invalid message\""},
        MessageCase{"name_not_text", R"({"cmd":5})", "-\"invalid message\""},
        MessageCase{"bytes_false", R"({"cmd":"echo","bytes":false,"args":{"a":1}})", R"(+{"a":1})"},
        // A member of the wrong type is refused with an answer; it must never end the program.
        MessageCase{"bytes_number", R"({"cmd":"echo","bytes":1})", "-\"invalid message\""},
        MessageCase{"bytes_null", R"({"cmd":"echo","bytes":null})", "-\"invalid message\""},
        MessageCase{"bytes_text", R"({"cmd":"echo","bytes":"true"})", "-\"invalid message\""},
        MessageCase{"bytes_array", R"({"cmd":"echo","bytes":[true]})", "-\"invalid message\""},
        MessageCase{"bytes_object", R"({"cmd":"echo","bytes":{}})", "-\"invalid message\""},
        MessageCase{"args_array", R"({"cmd":"echo","args":[1]})", "-\"invalid message\""},
        MessageCase{"args_text", R"({"cmd":"echo","args":"x"})", "-\"invalid message\""},
        MessageCase{"args_number", R"({"cmd":"echo","args":0})", "-\"invalid message\""},
        MessageCase{"framework_bytes_number", R"({"cmd":"plugin:event|listen","bytes":2})",
                    "-\"invalid message\""},
        MessageCase{"framework_window", R"({"cmd":"plugin:window|set_size","args":{}})",
                    "-\"plugin:window|set_size not allowed\""},
        MessageCase{"framework_dialog", R"({"cmd":"plugin:dialog|open","args":{}})",
                    "-\"plugin:dialog|open not allowed\""},
        MessageCase{"framework_updater", R"({"cmd":"plugin:updater|check","args":{}})",
                    "-\"plugin:updater|check not allowed\""},
        MessageCase{"framework_emit", R"({"cmd":"plugin:event|emit","args":{"event":"x"}})",
                    "-\"plugin:event|emit not allowed\""},
        MessageCase{
            "listen_bad_name",
            R"({"cmd":"plugin:event|listen","args":{"event":"a b","handler":1}})",
            "-\"invalid args `event` for command `plugin:event|listen`: expected an event name of "
            "letters, digits, - / : _\""},
        MessageCase{"listen_no_handler",
                    R"({"cmd":"plugin:event|listen","args":{"event":"download://progress"}})",
                    "-\"invalid args `handler` for command `plugin:event|listen`: expected a "
                    "callback number\""},
        MessageCase{"listen_negative_handler",
                    R"({"cmd":"plugin:event|listen","args":{"event":"x","handler":-1}})",
                    "-\"invalid args `handler` for command `plugin:event|listen`: expected a "
                    "callback number\""},
        MessageCase{
            "listen_huge_handler",
            R"({"cmd":"plugin:event|listen","args":{"event":"x","handler":9007199254740993}})",
            "-\"invalid args `handler` for command `plugin:event|listen`: expected a callback "
            "number\""},
        MessageCase{
            "listen",
            R"({"cmd":"plugin:event|listen","args":{"event":"download://progress","handler":7,"target":{"kind":"Any"}}})",
            "+1"},
        MessageCase{"unlisten_unknown",
                    R"({"cmd":"plugin:event|unlisten","args":{"event":"x","eventId":9}})",
                    "+null"}),
    [](const auto& test) { return std::string(test.param.name); });

// The same listen request succeeds in the table above; here the grant is empty, so it is refused
// and nothing is registered.
TEST_F(BridgeTest, FrameworkCommandsOutsideTheGrantAreRefusedEvenIfServed) {
  Bridge bridge(BridgeSetup{
      [this](Invocation invocation) { return core.dispatch(std::move(invocation)); }, {}});
  send(bridge, R"({"cmd":"plugin:event|listen","args":{"event":"x","handler":1}})");
  EXPECT_EQ(answers, (std::vector<std::string>{"-\"plugin:event|listen not allowed\""}));
  EXPECT_EQ(bridge.listener_count(), 0u);
}

// The sleep gives the worker time to respond while the loop stands still. The answer must remain
// queued until run_until turns the loop, and the recorded thread must be the test's own.
TEST_F(BridgeTest, TaskAnswersArriveOnTheMainThreadThroughTheLoop) {
  Bridge bridge = make_bridge();
  std::thread::id answered_on;
  bridge.handle(R"({"cmd":"later","args":{"ms":0,"tag":"done"}})", [&](std::string answer) {
    answered_on = std::this_thread::get_id();
    answers.push_back(std::move(answer));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(answers.empty()) << "a worker's answer waits for the main loop";
  ASSERT_TRUE(run_until([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "+\"done\"");
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

// "slow" is sent first but waits 300 ms against 10 ms, so the answers come in the opposite order:
// a pending command does not hold up the next one.
TEST_F(BridgeTest, FasterCommandAnswersFirst) {
  Bridge bridge = make_bridge();
  send(bridge, R"({"cmd":"later","args":{"ms":300,"tag":"slow"}})");
  send(bridge, R"({"cmd":"later","args":{"ms":10,"tag":"fast"}})");
  ASSERT_TRUE(run_until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"+\"fast\"", "+\"slow\""}));
}

// "1" is answered during handle and uses up the reply, so "2" finds none. The loop runs for a
// while to catch a second answer that might have been queued.
TEST_F(BridgeTest, EachMessageIsAnsweredOnce) {
  Bridge bridge = make_bridge();
  send(bridge, R"({"cmd":"twice"})");
  run_for(std::chrono::milliseconds(50));
  EXPECT_EQ(answers, (std::vector<std::string>{"+1"}));
}

// Adds one bridge with a delivery that records the messages. It belongs to the derived class, so
// it is created after the core and the answers it refers to and destroyed before them.
class BridgeEvents : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    bridge.set_delivery([this](std::string message) { delivered.push_back(std::move(message)); });
  }

  // Registers a listener and returns its id as text: the answer "+1" without its sign is "1".
  // Earlier answers are cleared first, so the element read is the one for this request. The event
  // is pasted into the JSON unescaped and must hold no quotes or backslashes.
  std::string listen(const std::string& event, int handler) {
    answers.clear();
    send(bridge, R"({"cmd":"plugin:event|listen","args":{"event":")" + event + R"(","handler":)" +
                     std::to_string(handler) + "}}");
    return answers.at(0).substr(1);
  }

  Bridge bridge = make_bridge();
  std::vector<std::string> delivered;
};

// Three listeners, two of them on the emitted name. After two messages have come, the loop runs 20
// ms more so that a wrong third one would show. The first message belongs to the first listener,
// because delivery follows the ids upward.
TEST_F(BridgeEvents, EmissionReachesEveryListenerOfItsName) {
  std::string first = listen("download://progress", 11);
  std::string second = listen("download://progress", 12);
  listen("install://progress", 13);
  EXPECT_NE(first, second);
  bridge.emit("download://progress", R"({"productId":"p","state":"running"})");
  ASSERT_TRUE(run_until([&] { return delivered.size() == 2; }));
  run_for(std::chrono::milliseconds(20));
  ASSERT_EQ(delivered.size(), 2u);
  auto message = parse_json(delivered[0]);
  ASSERT_TRUE(message.ok());
  EXPECT_EQ((*message)["event"], "download://progress");
  EXPECT_EQ(std::to_string((*message)["id"].get<std::uint64_t>()), first);
  EXPECT_EQ((*message)["handler"], 11);
  EXPECT_EQ((*message)["payload"]["state"], "running");
}

TEST_F(BridgeEvents, EmissionFromAWorkerIsDeliveredOnTheMainThread) {
  listen("update://progress", 5);
  // Joined before the check, so the emission is certainly queued by then; delivered is still empty
  // because only the loop hands it over.
  std::thread worker([this] { bridge.emit("update://progress", R"({"event":"Finished"})"); });
  worker.join();
  EXPECT_TRUE(delivered.empty());
  ASSERT_TRUE(run_until([&] { return delivered.size() == 1; }));
  // A plain text search is enough, since the payload is put into the message unchanged.
  EXPECT_NE(delivered[0].find(R"("payload":{"event":"Finished"})"), std::string::npos)
      << delivered[0];
}

// The first request pairs the right id with another event's name: it is answered "+null" like a
// success, but the listener stays. Only the second request, with both matching, removes it, and
// the later emission then finds no target.
TEST_F(BridgeEvents, UnlistenStopsDeliveryAndNeedsTheRightEvent) {
  std::string id = listen("download://progress", 3);
  answers.clear();
  send(bridge, R"({"cmd":"plugin:event|unlisten","args":{"event":"install://progress","eventId":)" +
                   id + "}}");
  EXPECT_EQ(bridge.listener_count(), 1u) << "an id of another event unlistens nothing";
  send(bridge,
       R"({"cmd":"plugin:event|unlisten","args":{"event":"download://progress","eventId":)" + id +
           "}}");
  EXPECT_EQ(answers, (std::vector<std::string>{"+null", "+null"}));
  EXPECT_EQ(bridge.listener_count(), 0u);
  bridge.emit("download://progress", "{}");
  run_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(delivered.empty());
}

// The delivery is still set, so the silence comes from the emptied listener table and not from a
// missing page.
TEST_F(BridgeEvents, NewPageStartsWithoutListeners) {
  listen("download://progress", 3);
  bridge.forget_listeners();
  bridge.emit("download://progress", "{}");
  run_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(delivered.empty());
}

// The loop must not run between emit and reset, or the event would be delivered in time. Once the
// bridge is gone, the queued emission can no longer lock the state it holds weakly and ends
// without calling the delivery.
TEST_F(BridgeEvents, EmissionAfterTheBridgeIsGoneIsDropped) {
  auto gone = std::make_unique<Bridge>(BridgeSetup{[](Invocation) { return false; }, kGrant});
  int calls = 0;
  gone->set_delivery([&calls](std::string) { ++calls; });
  gone->handle(R"({"cmd":"plugin:event|listen","args":{"event":"x","handler":1}})",
               [](std::string) {});
  gone->emit("x", "1");
  gone.reset();
  run_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 0);
}

// The dot is not among the allowed marks, and a name in Persian letters fails because its UTF-8
// bytes are not ASCII.
TEST(EventNames, LettersDigitsAndFewMarks) {
  EXPECT_TRUE(valid_event_name("download://progress"));
  EXPECT_TRUE(valid_event_name("a-b_c:d/e9"));
  EXPECT_FALSE(valid_event_name(""));
  EXPECT_FALSE(valid_event_name("a b"));
  EXPECT_FALSE(valid_event_name("a.b"));
  EXPECT_FALSE(valid_event_name("رویداد"));
}

}  // namespace
}  // namespace mavlet
