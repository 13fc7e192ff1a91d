/*
 * Pins the exact outward texts of AppError. A table runs display, command JSON and event text for
 * each row, and two separate tests cover a system error number and a message that is not valid
 * UTF-8.
 */
#include "lib/app_error.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

struct ErrorCase {
  AppError error;
  std::string display;
  std::string command_json;
  std::string event_text;
};

TEST(AppErrorTest, OutwardForms) {
  // Non-ASCII UTF-8 spelled as bytes. The JSON row expects these same bytes, since dump is called
  // with ASCII escaping off.
  const std::string persian =
      "\xd8\xb1\xd9\x85\xd8\xb2 \xd8\xa7\xd8\xb4\xd8\xaa\xd8\xa8\xd8\xa7\xd9\x87";
  // The causes "connect refused" and "dbus gone" must appear in none of the three texts. The last
  // row shows that an Api error with empty strings still answers as an object.
  const std::vector<ErrorCase> cases = {
      {AppError::network("connect refused"), "network error", R"("network error")",
       "network error"},
      {AppError::secure_store("dbus gone"), "secure store error", R"("secure store error")",
       "secure store error"},
      {AppError::not_authenticated(), "not authenticated", R"("not authenticated")",
       "not authenticated"},
      {AppError::integrity("bad sig"), "integrity error: bad sig", R"("integrity error: bad sig")",
       "integrity error: bad sig"},
      {AppError::download("x"), "download error: x", R"("download error: x")", "download error: x"},
      {AppError::install("y"), "install error: y", R"("install error: y")", "install error: y"},
      {AppError::upstream("token refresh failed: 502 Bad Gateway"),
       "upstream error: token refresh failed: 502 Bad Gateway",
       R"("upstream error: token refresh failed: 502 Bad Gateway")",
       "upstream error: token refresh failed: 502 Bad Gateway"},
      {AppError::api("AUTH_INVALID", persian), "api error: AUTH_INVALID",
       R"({"code":"AUTH_INVALID","message":")" + persian + "\"}", persian},
      {AppError::api("", ""), "api error: ", R"({"code":"","message":""})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.to_command_json(), c.command_json);
    EXPECT_EQ(c.error.to_event_text(), c.event_text);
  }
}

TEST(AppErrorTest, IoCarriesSystemMessageAndNumber) {
  const AppError error = AppError::io_errno(ENOENT);
  EXPECT_EQ(error.display(), "io error: No such file or directory (os error 2)");
}

// The byte 0xff never occurs in UTF-8, and dump's default strict handler would throw on it. Only
// the code is searched for, leaving the replacement text open.
TEST(AppErrorTest, InvalidUtf8InApiMessageStillAnswers) {
  const AppError error = AppError::api("X", std::string("bad \xff byte"));
  EXPECT_NO_THROW(
      { EXPECT_NE(error.to_command_json().find("\"code\":\"X\""), std::string::npos); });
}

}  // namespace
}  // namespace mavlet
