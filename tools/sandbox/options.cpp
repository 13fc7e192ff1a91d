/*
 * Turns the argument list into a CommandLine in a single pass, or stops at the first argument it
 * cannot use with a message for the user. Options fall into two tables: numbers with a range, and
 * paths that must not be empty. Both kinds take their value after "=" or from the next argument.
 * Nothing is opened or checked on disk here.
 */
#include "options.hpp"

#include <algorithm>
#include <optional>

namespace mavlet::sandbox {

const char* const kUsage =
    "usage: mavlet-sandbox [--port N] [--seed N] [--token-ttl SECONDS] [--bench-pack-mib N]\n"
    "       mavlet-sandbox --write-game DIR\n"
    "  --port N             listen on 127.0.0.1:N (0, the default, picks a free port)\n"
    "  --seed N             seed of the demo data (default 1)\n"
    "  --token-ttl SECONDS  lifetime of access tokens (default 900)\n"
    "  --bench-pack-mib N   also publish demo-game's release \"bench\", one pack of N MiB\n"
    "  --write-game DIR     write demo-game's Steam 1.4.2 game folder into DIR and exit\n"
    "  --updater DIR        also serve launcher releases over TLS; writes DIR/authority.pem\n"
    "  --updater-standin FILE  the stand-in launcher the releases are made of\n"
    "  --updater-key FILE   the unencrypted minisign key that signs them\n"
    "  --updater-published DIR  a folder a release was made into: its manifest.json and files\n"
    "The first line on standard output is \"listening on http://127.0.0.1:PORT\"; with --updater\n"
    "the second is \"updater on https://127.0.0.1:PORT\".\n";

namespace {

std::optional<unsigned long long> number(const std::string& text, unsigned long long min,
                                         unsigned long long max) {
  // The digit test refuses signs and spaces, which stoull would accept; it would even turn "-1"
  // into a huge number. Twelve digits fit in the result type, so stoull cannot throw. Leading
  // zeros are fine: "0080" is 80.
  if (text.empty() || text.size() > 12 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  unsigned long long value = std::stoull(text);
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

Result<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first "=" only, so "--write-game=/tmp/a=b" keeps "/tmp/a=b" as its value. An
    // argument without the leading dashes is left whole.
    if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Parsing goes on after this, so a bad option later in the line is still an error and help is
    // not shown.
    if (name == "--help" || name == "-h") {
      line.help = true;
      continue;
    }
    struct Numeric {
      const char* name;
      unsigned long long min, max;
    };
    // These bounds also make the narrowing casts at the end of the loop lossless; raising one
    // means checking the type of its field.
    static constexpr Numeric numerics[] = {{"--port", 0, 65535},
                                           {"--seed", 0, 4294967295ULL},
                                           {"--token-ttl", 1, 30ULL * 86400},
                                           // Archives beyond 4 GiB would need zip64.
                                           {"--bench-pack-mib", 0, 4000}};
    auto known = std::find_if(std::begin(numerics), std::end(numerics),
                              [&](const Numeric& n) { return name == n.name; });
    // Not static like the table above, because its entries point into this call's `line`.
    const struct {
      const char* name;
      std::string* value;
      const char* noun;
    } paths[] = {{"--write-game", &line.write_game, "a folder"},
                 {"--updater", &line.updater, "a folder"},
                 {"--updater-standin", &line.updater_standin, "a file"},
                 {"--updater-key", &line.updater_key, "a file"},
                 {"--updater-published", &line.updater_published, "a folder"}};
    const auto path = std::find_if(std::begin(paths), std::end(paths),
                                   [&](const auto& p) { return name == p.name; });
    if (path != std::end(paths)) {
      if (!value) {
        if (i + 1 >= args.size()) return fail(name + " needs a value");
        value = args[++i];
      }
      // An empty path is how CommandLine says "not given", so an explicit empty value is refused
      // rather than silently ignored.
      if (value->empty()) return fail(name + " needs " + path->noun);
      *path->value = *value;
      continue;
    }
    // Quotes the argument as typed, including any "=value" part.
    if (known == std::end(numerics)) return fail("unknown option " + args[i]);
    if (!value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      value = args[++i];
    }
    auto parsed = number(*value, known->min, known->max);
    if (!parsed) {
      return fail(name + " takes a number from " + std::to_string(known->min) + " to " +
                  std::to_string(known->max) + ", not \"" + *value + "\"");
    }
    // At most one of these names matches. An option given twice keeps its last value.
    if (name == "--port") line.options.port = static_cast<uint16_t>(*parsed);
    if (name == "--seed") line.options.seed = static_cast<uint32_t>(*parsed);
    if (name == "--token-ttl") line.options.token_ttl = static_cast<long long>(*parsed);
    if (name == "--bench-pack-mib") line.options.bench_pack_mib = static_cast<unsigned>(*parsed);
  }
  return line;
}

}  // namespace mavlet::sandbox
