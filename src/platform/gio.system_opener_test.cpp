#include "platform/gio.system_opener.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// GIO reads the desktop's folders once per process, so the whole suite shares one private set of
// them in a temporary folder: one application, the default for https, that writes the arguments
// it was started with to a file. Nothing of the real desktop is read or started, and no session
// bus is reached.
class GioSystemOpenerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "mavlet-gio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "data/applications");
    fs::create_directories(root_ / "config");

    const fs::path recorder = root_ / "record";
    std::ofstream(recorder) << "#!/bin/sh\n"
                               "printf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\n"
                               "mv \"$0.tmp\" \"$0.out\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream(root_ / "data/applications/mavlet-test-browser.desktop")
        << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Recorder\n"
           "Exec=\""
        << recorder.string()
        << "\" %u\n"
           "MimeType=x-scheme-handler/https;\n"
           "NoDisplay=true\n";
    std::ofstream(root_ / "config/mimeapps.list")
        << "[Default Applications]\n"
           "x-scheme-handler/https=mavlet-test-browser.desktop\n";

    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "none").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str(), 1);
    setenv("GIO_USE_VFS", "local", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("GTK_USE_PORTAL");
    unsetenv("GIO_USE_PORTALS");
  }

  static void TearDownTestSuite() { fs::remove_all(root_); }

  // The arguments the recorder was started with, once it has written them.
  static std::vector<std::string> recorded_arguments() {
    const fs::path out = root_ / "record.out";
    for (int i = 0; i < 200 && !fs::exists(out); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::ifstream file(out);
    std::string line;
    std::getline(file, line);
    std::vector<std::string> arguments;
    for (int count = line.empty() ? 0 : std::stoi(line); count > 0 && std::getline(file, line);
         --count) {
      arguments.push_back(line);
    }
    fs::remove(out);
    return arguments;
  }

  static fs::path root_;
};

fs::path GioSystemOpenerTest::root_;

TEST_F(GioSystemOpenerTest, StartsTheHandlerWithTheAddressAsOneArgument) {
  // Every character that a shell would act on; GIO must pass them on untouched.
  const fs::path marker = root_ / "shell-ran";
  const std::string url =
      "https://example.com/a;b|c&d$(touch${IFS}" + marker.string() + ")`id`'q'*~$HOME?x=1&y=%20#f!";
  GioSystemOpener opener;
  const auto opened = opener.open(url);
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ(recorded_arguments(), std::vector<std::string>{url});
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(GioSystemOpenerTest, FailsWhenNoApplicationHandlesTheScheme) {
  GioSystemOpener opener;
  const auto opened = opener.open("x-mavlet-unhandled://example.com/");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), AppError::Kind::Io);
  EXPECT_FALSE(opened.error().detail().empty());
}

TEST_F(GioSystemOpenerTest, RefusesAnAddressWithANulByte) {
  GioSystemOpener opener;
  const auto opened = opener.open(std::string("https://example.com/\0x", 22));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), AppError::io_text("the address holds a NUL byte"));
  EXPECT_FALSE(fs::exists(root_ / "record.out"));
}

}  // namespace
}  // namespace mavlet
