#pragma once
// The command line of `mavlet-sandbox`.

#include <string>
#include <vector>

#include "lib/result.hpp"
#include "state.hpp"
#include "testing/update_bundle.hpp"

namespace mavlet::sandbox {

struct CommandLine {
  Options options;
  bool help = false;
  // --write-game DIR: write the demo game folder there and exit instead of serving.
  std::string write_game;
  // --updater DIR: also serve launcher releases over TLS, the authority's certificate written to
  // DIR/authority.pem. The releases are made from --updater-standin (the stand-in launcher) and
  // signed with --updater-key (an unencrypted minisign key); both default to the test tree's.
  std::string updater;
  std::string updater_standin = test::standin_launcher();
  std::string updater_key = test::update_key_folder() / "minisign.key";
  // --updater-published DIR: a folder a release bundle is made into, served as the manifest
  // "published".
  std::string updater_published;
};

// "--port N", "--seed N", "--token-ttl SECONDS", "--bench-pack-mib N", "--write-game DIR",
// "--updater DIR", "--updater-standin FILE", "--updater-key FILE", "--updater-published DIR"
// (also as "--port=N"), "--help". An unknown
// option or a value that is not a number in range is an error naming it.
Result<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace mavlet::sandbox
