/*
 * Pins the exact text of a written record and the exact outcome of reading good and bad ones. The
 * first test sends one record through the pretty writer and back through parse_install_record,
 * then checks the compact form. The second runs a table of texts through the same parser, where a
 * refusal comes either from decoding, with a line and column, or from is_sound_record, with one
 * fixed message.
 */
#include "installer/install_record.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

TEST(InstallRecordFileTest, FileFormRoundTrip) {
  // The values sit on edges: a game path with a backslash, quotes and non-ASCII letters, of which
  // only the first two are escaped; no component, which is written as null and not left out; and
  // time 0, the lowest accepted. Data may be a created folder only because Data/ui.txt lies in it.
  const InstallRecord record{"p",
                             "1.0",
                             std::nullopt,
                             "/games/a\\b \"x\" بازی",
                             {"Data/ui.txt", "new.txt"},
                             {"Data/ui.txt"},
                             0,
                             {"Data"}};
  const std::string text = write_pretty_json(record);
  EXPECT_EQ(text,
            "{\n  \"productId\": \"p\",\n  \"version\": \"1.0\",\n  \"component\": null,\n"
            "  \"gameDir\": \"/games/a\\\\b \\\"x\\\" بازی\",\n  \"files\": [\n"
            "    \"Data/ui.txt\",\n    \"new.txt\"\n  ],\n  \"backedUp\": [\n"
            "    \"Data/ui.txt\"\n  ],\n  \"installedAtUnix\": 0,\n"
            "  \"createdFolders\": [\n    \"Data\"\n  ]\n}");
  auto read = parse_install_record(text);
  // Stops the test here on a refusal, as the next line dereferences the result.
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, record);
  EXPECT_EQ(
      write_record_json(record),
      R"({"productId":"p","version":"1.0","component":null,"gameDir":"/games/a\\b \"x\" بازی","files":["Data/ui.txt","new.txt"],"backedUp":["Data/ui.txt"],"installedAtUnix":0,"createdFolders":["Data"]})");
}

TEST(InstallRecordFileTest, Reading) {
  // These 46 characters count towards the columns expected below: without `files`, 34 more follow
  // and the error falls on the closing brace, column 80. Changing the head shifts 108 and 117 too.
  const std::string head = R"({"productId":"p","version":"1","gameDir":"/g",)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + R"("files":["a"],"backedUp":["a"],"installedAtUnix":5})", "ok"},
      {head + R"("files":[],"backedUp":[],"installedAtUnix":0,"component":"c","extra":[1]})", "ok"},
      {head + R"("files":[],"backedUp":[],"installedAtUnix":-1})", "record names unsafe paths"},
      {head + R"("files":[],"backedUp":[],"installedAtUnix":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 108"},
      {head + R"("backedUp":[],"installedAtUnix":0})", "missing field `files` at line 1 column 80"},
      {head + R"("files":["a//b"],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {head + R"("files":["a"],"backedUp":["b"],"installedAtUnix":0})",
       "record names unsafe paths"},
      {R"({"productId":"p","version":"1/2","gameDir":"/g","files":[],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {R"({"productId":"p","version":"1","gameDir":"/g/../etc","files":[],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {R"({"productId":"p","version":"1","gameDir":"C:\\Games","files":[],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {R"({"productId":"p","version":"1","gameDir":"/g\u0000/x","files":[],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {R"({"productId":"p","version":"1\u0000","gameDir":"/g","files":[],"backedUp":[],"installedAtUnix":0})",
       "record names unsafe paths"},
      {head +
           R"("files":["a/b/c"],"backedUp":[],"installedAtUnix":0,"createdFolders":["a","a/b"]})",
       "ok"},
      // A revert removes only folders on the way to the files it takes away.
      {head + R"("files":["a/b/c"],"backedUp":[],"installedAtUnix":0,"createdFolders":["a/b/c"]})",
       "record names unsafe paths"},
      {head + R"("files":["a/b/c"],"backedUp":[],"installedAtUnix":0,"createdFolders":["x"]})",
       "record names unsafe paths"},
      {head + R"("files":["a/b"],"backedUp":[],"installedAtUnix":0,"createdFolders":null})",
       "invalid type: null, expected a sequence at line 1 column 117"},
  };
  for (const auto& [text, expected] : cases) {
    auto read = parse_install_record(text);
    EXPECT_EQ(read ? std::string("ok") : read.error(), expected) << text;
  }
  // Uses the first case, so that one must stay readable and without a component.
  auto without_component = parse_install_record(cases[0].first);
  ASSERT_TRUE(without_component.ok());
  EXPECT_FALSE(without_component->component.has_value());
}

}  // namespace
}  // namespace mavlet
