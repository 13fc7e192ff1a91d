/*
 * Checks the rules for hiding, minimising and revealing the window without drawing one. A fake
 * window hands out WindowOps whose callbacks append to a list of requests and update its own
 * state, and the tests compare that list, order included, with what a handler should have asked
 * for. The handlers also share one process-wide visibility flag, which the fixture resets before
 * each test. The fake sends no events of its own, so a test that needs a size change calls that
 * handler itself.
 */
#include "platform/main_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavlet {
namespace {

// A window that records what the handlers asked of it and answers from its own state.
struct FakeWindow {
  bool visible = true;
  bool minimised = false;
  bool has_host = true;
  // Makes both questions answer nullopt, as a window does that cannot tell its state.
  bool questions_fail = false;
  std::vector<std::string> requests;

  // The callbacks hold `this`, so the result must not outlive the fake. They read its fields when
  // called, so a change made after ops() still counts.
  WindowOps ops() {
    WindowOps ops;
    ops.is_minimised = [this]() -> std::optional<bool> {
      if (questions_fail) return std::nullopt;
      return minimised;
    };
    ops.is_visible = [this]() -> std::optional<bool> {
      if (questions_fail) return std::nullopt;
      return visible;
    };
    ops.show = [this] {
      requests.push_back("show");
      visible = true;
    };
    ops.hide = [this] {
      requests.push_back("hide");
      visible = false;
    };
    ops.minimise = [this] {
      requests.push_back("minimise");
      minimised = true;
    };
    ops.unminimise = [this] {
      requests.push_back("unminimise");
      minimised = false;
    };
    ops.focus = [this] { requests.push_back("focus"); };
    ops.set_webview_visible = [this](bool shown) {
      requests.push_back(shown ? "webview on" : "webview off");
    };
    ops.tray_has_host = [this] { return has_host; };
    return ops;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { main_webview_visible() = true; }  // as at start: the window opens shown
  FakeWindow window;
};

using Requests = std::vector<std::string>;

TEST_F(MainWindowTest, CloseHidesWebviewThenWindow) {
  on_window_close_request(window.ops());
  EXPECT_EQ(window.requests, (Requests{"webview off", "hide"}));
  EXPECT_FALSE(main_webview_visible());
}

// The reveal turns the flag back on; without that, the second close would see no change and leave
// out its "webview off".
TEST_F(MainWindowTest, ClosingTwiceWithARevealBetweenHidesEachTime) {
  WindowOps ops = window.ops();
  on_window_close_request(ops);
  reveal_main_window(&ops);
  on_window_close_request(ops);
  EXPECT_EQ(window.requests, (Requests{"webview off", "hide", "webview on", "show", "unminimise",
                                       "focus", "webview off", "hide"}));
}

TEST_F(MainWindowTest, ClosingWhileMinimisedSendsNoSecondWebviewRequest) {
  WindowOps ops = window.ops();
  window.minimised = true;
  // Turns the webview off and clears the flag, so the close that follows asks only for "hide".
  on_window_size_change(ops);
  on_window_close_request(ops);
  EXPECT_EQ(window.requests, (Requests{"webview off", "hide"}));
}

TEST_F(MainWindowTest, WithoutTrayHostCloseMinimisesInstead) {
  window.has_host = false;
  WindowOps ops = window.ops();
  on_window_close_request(ops);
  // Still visible, so the user keeps a way back; the minimising's own size change hides the view.
  EXPECT_EQ(window.requests, (Requests{"minimise"}));
  on_window_size_change(ops);
  EXPECT_EQ(window.requests, (Requests{"minimise", "webview off"}));
  EXPECT_TRUE(window.visible);
}

TEST_F(MainWindowTest, RevealingAShownWindowSendsNoWebviewRequest) {
  WindowOps ops = window.ops();
  reveal_main_window(&ops);
  EXPECT_EQ(window.requests, (Requests{"show", "unminimise", "focus"}));
}

TEST_F(MainWindowTest, RevealWithoutWindowDoesNothing) {
  // Set to false first, so that a reveal that touched the flag would be noticed.
  main_webview_visible() = false;
  reveal_main_window(nullptr);
  EXPECT_FALSE(main_webview_visible());
}

TEST_F(MainWindowTest, FlagChangesEvenWithoutWindow) {
  set_main_webview_visible(nullptr, false);
  EXPECT_FALSE(main_webview_visible());
}

struct SizeCase {
  const char* name;
  bool visible;
  bool minimised;
  bool flag_before;
  bool questions_fail;
  Requests expected;
  bool flag_after;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class SizeChange : public MainWindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeChange, WebviewFollowsTheMinimisedStateOfAVisibleWindow) {
  const SizeCase& c = GetParam();
  window.visible = c.visible;
  window.minimised = c.minimised;
  window.questions_fail = c.questions_fail;
  // Written straight to the flag, so that the setup leaves no request in the list.
  main_webview_visible() = c.flag_before;
  on_window_size_change(window.ops());
  EXPECT_EQ(window.requests, c.expected);
  EXPECT_EQ(main_webview_visible(), c.flag_after);
}

// A request is expected only when the flag changes: "resized" has a visible, unminimised window
// with the flag already true, so nothing is sent. In "hidden_window" the flag stays true although
// the window is minimised, because a window that is not visible is left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeChange,
    ::testing::Values(SizeCase{"minimised", true, true, true, false, {"webview off"}, false},
                      SizeCase{"restored", true, false, false, false, {"webview on"}, true},
                      SizeCase{"resized", true, false, true, false, {}, true},
                      SizeCase{"hidden_window", false, true, true, false, {}, true},
                      SizeCase{"hidden_restored", false, false, false, false, {}, false},
                      SizeCase{"questions_fail", true, true, true, true, {}, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mavlet
