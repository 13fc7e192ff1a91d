/*
 * Pins the exact bytes of the upload body and of its two helpers, because a changed line break or
 * quote would alter what the service parses.
 */
#include "support/multipart.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace mavlet {
namespace {

TEST(MultipartTest, Boundary) {
  const std::regex form("[0-9a-f]{16}-[0-9a-f]{16}-[0-9a-f]{16}-[0-9a-f]{16}");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string boundary = new_form_boundary();
    EXPECT_TRUE(std::regex_match(boundary, form)) << boundary;
    seen.insert(boundary);
  }
  // A repeated boundary would leave the set smaller than the 64 draws.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(MultipartTest, Escaping) {
  EXPECT_EQ(escape_form_parameter("a.txt"), "a.txt");
  // The backslash, the semicolon and the ready-made %22 pass through unchanged.
  EXPECT_EQ(escape_form_parameter("a\"b\r\nc\\d;e%22"), "a%22b%0D%0Ac\\d;e%22");
  EXPECT_EQ(escape_form_parameter("فایل.png"), "فایل.png");
}

TEST(MultipartTest, Body) {
  EXPECT_EQ(form_body("B", {}), "--B--\r\n");
  // An empty field keeps its blank line and its own closing CRLF.
  EXPECT_EQ(form_body("B", {{"file", "x\"y.txt", "1\r\n2"}, {"ticketId", std::nullopt, ""}}),
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x%22y.txt\"\r\n\r\n"
            "1\r\n2\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"ticketId\"\r\n\r\n\r\n"
            "--B--\r\n");
}

}  // namespace
}  // namespace mavlet
