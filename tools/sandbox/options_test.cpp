/*
 * Checks parse_command_line on argument lists given in the code, without starting a server or
 * touching the disk. One test reads good values and defaults, one pins the refusals, and one
 * covers the updater paths. Error texts are compared in full, so a change of wording in the parser
 * has to be made here too.
 */
#include "options.hpp"

#include <gtest/gtest.h>

namespace mavlet::sandbox {
namespace {

TEST(CommandLine, ReadsTheOptions) {
  auto line = parse_command_line({"--port", "8080", "--seed=7", "--token-ttl", "2"});
  // ASSERT rather than EXPECT: the lines below dereference the result, which holds no options
  // after a failure.
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->options.port, 8080);
  EXPECT_EQ(line->options.seed, 7u);
  EXPECT_EQ(line->options.token_ttl, 2);
  EXPECT_FALSE(line->help);

  auto defaults = parse_command_line({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->options.port, 0);
  EXPECT_EQ(defaults->options.seed, 1u);
  EXPECT_EQ(defaults->options.token_ttl, 900);
  EXPECT_TRUE(parse_command_line({"--help"})->help);
  EXPECT_EQ(defaults->options.bench_pack_mib, 0u);
  EXPECT_EQ(defaults->write_game, "");

  // Mixes a separate value with an "=" value, so both spellings run through the numeric and the
  // path branch across this test.
  auto downloads = parse_command_line({"--bench-pack-mib", "1024", "--write-game=/tmp/g"});
  ASSERT_TRUE(downloads) << downloads.error();
  EXPECT_EQ(downloads->options.bench_pack_mib, 1024u);
  EXPECT_EQ(downloads->write_game, "/tmp/g");
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The numeric cases sit just outside the ranges: 65536 and 4001 are one above the maximum, 0 is
  // one below the token lifetime's minimum. A missing value and an empty one are different errors,
  // hence "--write-game" and "--write-game=".
  const Case cases[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "--port takes a number from 0 to 65535, not \"65536\""},
      {{"--port", "-1"}, "--port takes a number from 0 to 65535, not \"-1\""},
      {{"--token-ttl", "0"}, "--token-ttl takes a number from 1 to 2592000, not \"0\""},
      {{"--seed", "x"}, "--seed takes a number from 0 to 4294967295, not \"x\""},
      {{"--verbose"}, "unknown option --verbose"},
      {{"--bench-pack-mib", "4001"},
       "--bench-pack-mib takes a number from 0 to 4000, not \"4001\""},
      {{"--write-game"}, "--write-game needs a value"},
      {{"--write-game="}, "--write-game needs a folder"},
      {{"8080"}, "unknown option 8080"},
  };
  for (const auto& c : cases) {
    auto line = parse_command_line(c.args);
    // Prints the first argument to tell the cases apart, so each case needs at least one.
    ASSERT_FALSE(line) << c.args[0];
    EXPECT_EQ(line.error(), c.error);
  }
}

TEST(CommandLine, UpdaterOptions) {
  auto defaults = parse_command_line({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->updater, "") << "no updater unless asked";
  // The parser's defaults come from the test tree's helpers, so the expectation calls the same
  // helpers instead of spelling out a path.
  EXPECT_EQ(defaults->updater_standin, test::standin_launcher().string());
  EXPECT_EQ(defaults->updater_key, (test::update_key_folder() / "minisign.key").string());

  auto line = parse_command_line(
      {"--updater", "/tmp/u", "--updater-standin=/tmp/s", "--updater-key", "/tmp/k"});
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->updater, "/tmp/u");
  EXPECT_EQ(line->updater_standin, "/tmp/s");
  EXPECT_EQ(line->updater_key, "/tmp/k");
  // Accepted without --updater: the parser does not check that options belong together.
  EXPECT_EQ(parse_command_line({"--updater-published", "/tmp/p"})->updater_published, "/tmp/p");
  EXPECT_EQ(defaults->updater_published, "") << "nothing published unless asked";
  EXPECT_EQ(parse_command_line({"--updater="}).error(), "--updater needs a folder");
  EXPECT_EQ(parse_command_line({"--updater-key="}).error(), "--updater-key needs a file");
  EXPECT_EQ(parse_command_line({"--updater"}).error(), "--updater needs a value");
}

}  // namespace
}  // namespace mavlet::sandbox
