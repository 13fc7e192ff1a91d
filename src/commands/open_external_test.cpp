#include "commands/open_external.hpp"

#include <gtest/gtest.h>

#include "testing/command_harness.hpp"

#include <cerrno>
#include <string>
#include <vector>

namespace mavlet {
namespace {

// Records what it was asked to open and answers as told.
class RecordingOpener final : public SystemOpener {
 public:
  explicit RecordingOpener(Outcome<Done> answer = Done{}) : answer_(std::move(answer)) {}
  Outcome<Done> open(const std::string& url) override {
    opened.push_back(url);
    return answer_;
  }
  std::vector<std::string> opened;

 private:
  Outcome<Done> answer_;
};

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct Opened {
  std::string input;
  std::string handed_over;
};

class OpenExternalOpens : public testing::TestWithParam<Opened> {};

TEST_P(OpenExternalOpens, HandsOverTheNormalisedUrl) {
  RecordingOpener opener;
  const auto result = open_external(GetParam().input, opener);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(opener.opened, std::vector<std::string>{GetParam().handed_over});
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, OpenExternalOpens,
    testing::Values(
        Opened{"https://example.com/", "https://example.com/"},
        Opened{"HTTPS://Example.COM/a b", "https://example.com/a%20b"},
        Opened{"https://example.com:8443/x?q=1 2#f g", "https://example.com:8443/x?q=1%202#f%20g"},
        Opened{"https://example.com:443/", "https://example.com/"},
        Opened{"  https://example.com/\n", "https://example.com/"},
        Opened{"https:example.com", "https://example.com/"},
        Opened{"https:\\\\example.com\\a", "https://example.com/a"},
        Opened{"https://ماولت.ir/بازی", "https://xn--mgbg1fcq.ir/%D8%A8%D8%A7%D8%B2%DB%8C"},
        Opened{"https://[::1]:8443/", "https://[::1]:8443/"},
        Opened{"https://0x7f.1/", "https://127.0.0.1/"},
        Opened{"https://example.com/\"<>`", "https://example.com/%22%3C%3E%60"},
        // Empty credentials are none: nothing of them is left in the URL.
        Opened{"https://:@example.com/", "https://example.com/"},
        Opened{"https://@example.com/", "https://example.com/"},
        // The limit counts bytes and lets exactly 2048 through.
        Opened{"https://example.com/" + repeated("a", 2028),
               "https://example.com/" + repeated("a", 2028)}));

struct Refused {
  std::string input;
  std::string text;  // the text of the Upstream error
};

class OpenExternalRefuses : public testing::TestWithParam<Refused> {};

TEST_P(OpenExternalRefuses, WithItsTextAndOpensNothing) {
  RecordingOpener opener;
  const auto result = open_external(GetParam().input, opener);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError::upstream(GetParam().text));
  EXPECT_EQ(result.error().display(), "upstream error: " + GetParam().text);
  EXPECT_TRUE(opener.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, OpenExternalRefuses,
    testing::Values(
        Refused{"https://example.com/" + repeated("a", 2029), "url too long"},
        // 1025 Persian letters: fewer than 2048 characters, but 2050 bytes.
        Refused{repeated("ب", 1025), "url too long"},
        // Length is checked before anything else.
        Refused{"http://example.com/" + repeated("a", 2048), "url too long"},
        Refused{"", "invalid url"}, Refused{"not a url", "invalid url"},
        Refused{"example.com", "invalid url"}, Refused{"//example.com/", "invalid url"},
        Refused{"https://", "invalid url"}, Refused{"https://exa mple.com/", "invalid url"},
        Refused{"https://example.com:99999/", "invalid url"},
        Refused{"https://[::1/", "invalid url"}, Refused{"https://♥.com/", "invalid url"},
        Refused{"http://example.com/", "refused to open non-https url"},
        Refused{"HTTP://EXAMPLE.COM/", "refused to open non-https url"},
        Refused{"file:///etc/passwd", "refused to open non-https url"},
        Refused{"mailto:someone@example.com", "refused to open non-https url"},
        Refused{"javascript:alert(1)", "refused to open non-https url"},
        Refused{"data:text/html,<script>alert(1)</script>", "refused to open non-https url"},
        Refused{"wss://example.com/", "refused to open non-https url"},
        Refused{"https+x://example.com/", "refused to open non-https url"},
        Refused{"steam://run/1", "refused to open non-https url"},
        Refused{"https://user@example.com/", "refused to open url with credentials"},
        Refused{"https://user:secret@example.com/", "refused to open url with credentials"},
        Refused{"https://:secret@example.com/", "refused to open url with credentials"},
        Refused{"https://bank.example@evil.example/", "refused to open url with credentials"}));

TEST(OpenExternal, ReportsTheOpenersIoErrorWithItsDescription) {
  RecordingOpener opener(fail(AppError::io_errno(ENOENT)));
  const auto result = open_external("https://example.com/", opener);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(),
            "upstream error: open failed: " + AppError::io_errno(ENOENT).detail());
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/"});
}

TEST(OpenExternal, ReportsAnOpenerFailureWithoutErrorNumber) {
  RecordingOpener opener(fail(AppError::io_text("no application handles https")));
  const auto result = open_external("https://example.com/", opener);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError::upstream("open failed: no application handles https"));
  EXPECT_EQ(result.error().to_command_json(),
            "\"upstream error: open failed: no application handles https\"");
}

}  // namespace
}  // namespace mavlet

namespace mavlet {
namespace {

TEST(OpenExternalCommandTest, HeadlessRunsEveryCheckAndFailsOnlyTheHandOver) {
  test::CommandHarness harness;
  EXPECT_EQ(harness.call("open_external", R"({"url":"http://example.com"})"),
            R"(err "upstream error: refused to open non-https url")");
  EXPECT_EQ(harness.call("open_external", R"({"url":"https://example.com/a b"})"),
            R"(err "upstream error: open failed: no desktop to open it with")");
  EXPECT_EQ(harness.call("open_external", "{}"),
            "err \"invalid args `url` for command `open_external`: command open_external missing "
            "required key url\"");
}

}  // namespace
}  // namespace mavlet
