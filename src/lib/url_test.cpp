#include "lib/url.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace mavlet {
namespace {

using nlohmann::json;

// The href of a parsed input, or "failure: <name>".
std::string outcome(std::string_view input) {
  const auto url = parse_url(input);
  if (!url) return "failure: " + std::string(url_failure_name(url.error()));
  return serialize_url(*url);
}

struct Case {
  std::string input;
  std::string expected;  // the href, or "failure: <name of the validation error>"
};

class ParseUrl : public testing::TestWithParam<Case> {};

TEST_P(ParseUrl, GivesTheStandardsResult) {
  EXPECT_EQ(outcome(GetParam().input), GetParam().expected) << "input: " << GetParam().input;
}

// Cases worked out by hand from the Standard's algorithms: the corners that decide what
// `open_external` lets through, and the failures each with the validation error that ends parsing.
INSTANTIATE_TEST_SUITE_P(
    Standard, ParseUrl,
    testing::Values(
        // Scheme and host are lower-cased; a missing path becomes "/".
        Case{"HTTPS://EXAMPLE.com", "https://example.com/"},
        Case{"https:example.org", "https://example.org/"},
        Case{"https://////example.com///", "https://example.com///"},
        Case{"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
        Case{"https://example.com/././foo", "https://example.com/foo"},
        Case{"https://EXAMPLE.com/../x", "https://example.com/x"},
        Case{"https://example.com/a/%2E%2e/b/c/.%2e", "https://example.com/b/"},
        Case{"https://example.org/foo bar", "https://example.org/foo%20bar"},
        Case{"https://example.com/[]?[]#[]", "https://example.com/[]?[]#[]"},
        Case{"https://example/%?%#%", "https://example/%?%#%"},
        Case{"https://example/%25?%25#%25", "https://example/%25?%25#%25"},
        // The path, query and fragment sets differ in ', `, ^, { and }.
        Case{"https://a/'`^{}?'`^{}#'`^{}", "https://a/'%60%5E%7B%7D?%27`^{}#'%60^{}"},
        Case{"sc://a/'?'", "sc://a/'?'"},
        Case{"https://a/\x7F\x01?\x7F#\x7F", "https://a/%7F%01?%7F#%7F"},
        // Tabs and newlines vanish anywhere; C0 controls and spaces only at the ends.
        Case{"\t\n https://exa\tmp\nle.com/a\rb \x01\x1F", "https://example.com/ab"},
        Case{std::string("https://example.com/\0x", 22), "https://example.com/%00x"},
        // Ports: the default one is dropped, leading zeros are fine, 65536 and letters are not.
        Case{"https://example.com:443/", "https://example.com/"},
        Case{"http://example.com:443/", "http://example.com:443/"},
        Case{"https://example.com:000000000000000000008443", "https://example.com:8443/"},
        Case{"https://example.com:65535", "https://example.com:65535/"},
        Case{"https://example.com:65536", "failure: port-out-of-range"},
        Case{"https://example.com:99999999999999999999999999", "failure: port-out-of-range"},
        Case{"https://example.com:99999999999999999999x", "failure: port-invalid"},
        Case{"https://example.com:demo", "failure: port-invalid"},
        Case{"https://example.com:", "https://example.com/"},
        // User information: the last "@" ends it, and it is percent-encoded.
        Case{"https://user:password@example.org/", "https://user:password@example.org/"},
        Case{"https://a@b:c:d@host/", "https://a%40b:c%3Ad@host/"},
        Case{"https://:@host/", "https://host/"}, Case{"https://user@", "failure: host-missing"},
        Case{"https://user:pass@/x", "failure: host-missing"},
        Case{"https://#fragment", "failure: host-missing"},
        Case{"https://:443", "failure: host-missing"}, Case{"https://", "failure: host-missing"},
        // Hosts.
        Case{"https://ex ample.org/", "failure: domain-invalid-code-point"},
        Case{"https://exa%23mple.org", "failure: domain-invalid-code-point"},
        Case{"https://ex%41mple.org", "https://example.org/"},
        Case{"https://%ff/", "failure: domain-to-ASCII"},
        Case{"https://%00/", "failure: domain-invalid-code-point"},
        Case{"https://example^example/", "failure: domain-invalid-code-point"},
        Case{"https://faß.example/", "https://xn--fa-hia.example/"},
        Case{"https://ÄBC.com/", "https://xn--bc-uia.com/"},
        Case{"https://ماولت.ir/", "https://xn--mgbg1fcq.ir/"},
        Case{"https://example。com/", "https://example.com/"},
        Case{"https://xn--a.com/", "failure: domain-to-ASCII"},
        Case{"https://-a-.ab--c.com/", "https://-a-.ab--c.com/"},
        // CheckHyphens is off, also for labels that are not ASCII and for their A-labels...
        Case{"https://ä-.-ä.ab--ä.com/", "https://xn----zfa.xn----0fa.xn--ab---ooa.com/"},
        Case{"https://xn--ab---ooa.com/", "https://xn--ab---ooa.com/"},
        Case{"https://-ماولت.ir/", "failure: domain-to-ASCII"},  // bidi: a hyphen first
        // So are the ASCII symbols that UTS #46 allows and IDNA2008 does not.
        Case{"https://ä&.XN--&-ZFA.~ä/", "https://xn--&-zfa.xn--&-zfa.xn--~-0fa/"},
        Case{"https://=\u0338/", "https://xn--1ch/"},
        Case{"https://ي.1/", "failure: IPv4-non-numeric-part"},
        Case{"https://می\u200cخواهم.ir/", "https://xn--mgbn2ecje63gr19l.ir/"},
        Case{"https://a\u200cb.com/", "failure: domain-to-ASCII"},  // a joiner out of context
        Case{"sc://EXAMPLE.COM/", "sc://EXAMPLE.COM/"},
        Case{"sc://fa%C3%9F.example/", "sc://fa%C3%9F.example/"},
        Case{"sc://faß.example/", "sc://fa%C3%9F.example/"},
        Case{"sc://exa[mple.org", "failure: host-invalid-code-point"},
        Case{"sc://a%zz/", "sc://a%zz/"},
        // IPv4 in all its number forms; a host that ends in a number must be one.
        Case{"https://0x7f.1/", "https://127.0.0.1/"},
        Case{"https://0177.0.0.1/", "https://127.0.0.1/"},
        Case{"https://2130706433/", "https://127.0.0.1/"},
        Case{"https://0xffffffff/", "https://255.255.255.255/"},
        Case{"https://0x/", "https://0.0.0.0/"}, Case{"https://127.0.0.1./", "https://127.0.0.1/"},
        Case{"https://1.2.3.4.5/", "failure: IPv4-too-many-parts"},
        Case{"https://test.42", "failure: IPv4-non-numeric-part"},
        Case{"https://09/", "failure: IPv4-non-numeric-part"},
        Case{"https://255.255.4000.1", "failure: IPv4-out-of-range-part"},
        Case{"https://1.2.65536/", "failure: IPv4-out-of-range-part"},
        Case{"https://4294967296/", "failure: IPv4-out-of-range-part"},
        Case{"https://99999999999999999999999999999/", "failure: IPv4-out-of-range-part"},
        Case{"https://0xg/", "https://0xg/"}, Case{"sc://0x7f.1/", "sc://0x7f.1/"},
        // IPv6, compressed as RFC 5952 says.
        Case{"https://[0:0::1]/", "https://[::1]/"},
        Case{"https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]/"},
        Case{"https://[0:f:0:0:f:f:0:0]/", "https://[0:f::f:f:0:0]/"},
        Case{"https://[ABCD::1:0]:8443/", "https://[abcd::1:0]:8443/"},
        Case{"https://[::ffff:192.0.2.1]/", "https://[::ffff:c000:201]/"},
        Case{"https://[1:2:3:4:5:6:7:8]/", "https://[1:2:3:4:5:6:7:8]/"},
        Case{"https://[::1", "failure: IPv6-unclosed"},
        Case{"https://[0:0::1%5D", "failure: IPv6-unclosed"},
        Case{"https://[0:0::%31]", "failure: IPv6-invalid-code-point"},
        Case{"https://[:1]", "failure: IPv6-invalid-compression"},
        Case{"https://[1:2:3:4:5:6:7:8:9]", "failure: IPv6-too-many-pieces"},
        Case{"https://[1::1::1]", "failure: IPv6-multiple-compression"},
        Case{"https://[1:2:3!:4]", "failure: IPv6-invalid-code-point"},
        Case{"https://[1:2:3:]", "failure: IPv6-invalid-code-point"},
        Case{"https://[1:2:3]", "failure: IPv6-too-few-pieces"},
        Case{"https://[1:1:1:1:1:1:1:127.0.0.1]", "failure: IPv4-in-IPv6-too-many-pieces"},
        Case{"https://[ffff::.0.0.1]", "failure: IPv4-in-IPv6-invalid-code-point"},
        Case{"https://[ffff::127.0.xyz.1]", "failure: IPv4-in-IPv6-invalid-code-point"},
        Case{"https://[ffff::127.00.0.1]", "failure: IPv4-in-IPv6-invalid-code-point"},
        Case{"https://[ffff::127.0.0.1.2]", "failure: IPv4-in-IPv6-invalid-code-point"},
        Case{"https://[ffff::127.0.0.4000]", "failure: IPv4-in-IPv6-out-of-range-part"},
        Case{"https://[ffff::127.0.0]", "failure: IPv4-in-IPv6-too-few-parts"},
        Case{"http://[www.example.com]/", "failure: IPv6-invalid-code-point"},
        // Opaque paths, with the space before "?" or "#" encoded.
        Case{"JavaScript:alert(1)", "javascript:alert(1)"},
        Case{"mailto:someone@example.com", "mailto:someone@example.com"}, Case{"sc:a b", "sc:a b"},
        Case{"sc:a ?q", "sc:a%20?q"}, Case{"sc:a #f", "sc:a%20#f"},
        Case{"data:,a\x01\xC3\xA4", "data:,a%01%C3%A4"},
        // Paths of non-special URLs, and the "/." that keeps "//" from reading as a host.
        Case{"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/"},
        Case{"web+demo:/path/..//not-a-host/", "web+demo:/.//not-a-host/"},
        Case{"sc://host", "sc://host"}, Case{"sc://", "sc://"},
        Case{"sc:\\a\\..\\b", "sc:\\a\\..\\b"},
        // file: URLs and their drive letters.
        Case{"file:///C|/demo", "file:///C:/demo"}, Case{"file://loc%61lhost/", "file:///"},
        Case{"file://C:/x/../..", "file:///C:/"}, Case{"file:c:\\x", "file:///c:/x"},
        Case{"file://host/share", "file://host/share"}, Case{"file:", "file:///"},
        // No scheme: a relative reference, which needs a base URL.
        Case{"example", "failure: missing-scheme-non-relative-URL"},
        Case{"//example.com/", "failure: missing-scheme-non-relative-URL"},
        Case{"", "failure: missing-scheme-non-relative-URL"},
        Case{"1http://a/", "failure: missing-scheme-non-relative-URL"},
        Case{"ht_tp://a/", "failure: missing-scheme-non-relative-URL"},
        Case{"\xC2\xA0https://a/", "failure: missing-scheme-non-relative-URL"}));

TEST(ParseUrl, ReadsIllFormedUtf8AsReplacementCharacters) {
  // A lone continuation byte, a truncated sequence, an overlong form and an encoded surrogate: each
  // is one U+FFFD per maximal subpart, as a browser's decoder gives it.
  EXPECT_EQ(outcome("https://a/\x80|\xE2\x82|\xC0\xAF|\xED\xA0\x80"),
            "https://a/%EF%BF%BD|%EF%BF%BD|%EF%BF%BD%EF%BF%BD|%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(outcome("https://a\xFF/"), "failure: domain-to-ASCII");
}

TEST(ParseUrl, KeepsTheParts) {
  const auto url = parse_url("HTTPS://us%65r:pa ss@Example.COM:8443/a/../b/c?x=1 2#frag ment");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "us%65r");
  EXPECT_EQ(url->password, "pa%20ss");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(url->opaque_path);
  EXPECT_EQ(url->query, "x=1%202");
  EXPECT_EQ(url->fragment, "frag%20ment");

  const auto opaque = parse_url("mailto:someone@example.com?subject=hi");
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->host);
  EXPECT_EQ(opaque->opaque_path, "someone@example.com");
  EXPECT_TRUE(opaque->path.empty());
}

TEST(UrlFields, AreWhatTheUrlInterfaceShows) {
  const auto url = parse_url("https://user:pw@[::1]:8443/p?#");
  ASSERT_TRUE(url);
  const UrlFields expected{
      .href = "https://user:pw@[::1]:8443/p?#",
      .origin = "https://[::1]:8443",
      .protocol = "https:",
      .username = "user",
      .password = "pw",
      .host = "[::1]:8443",
      .hostname = "[::1]",
      .port = "8443",
      .pathname = "/p",
      .search = "",  // an empty query and fragment show as nothing
      .hash = "",
  };
  EXPECT_EQ(url_fields(*url), expected);
}

TEST(UrlOrigin, IsATupleOnlyForNetworkSchemes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://example.com:443/x", "https://example.com"},
      {"ws://example.com:81/", "ws://example.com:81"},
      {"blob:https://example.com:443/uuid", "https://example.com"},
      {"blob:ftp://example.com/uuid", "null"},
      {"blob:not a url", "null"},
      {"file:///etc/hosts", "null"},
      {"sc://example.com/", "null"},
      {"javascript:alert(1)", "null"},
  };
  for (const auto& [input, origin] : cases) {
    const auto url = parse_url(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(serialize_origin(*url), origin) << input;
  }
}

// --- The corpus, against Node's URL
// ----------------------------------------------------------------

json load_corpus() {
  std::ifstream file(std::string(MAVLET_SOURCE_DIR) + "/src/lib/testdata/url_corpus.json");
  return json::parse(file);
}

std::vector<std::string> corpus_inputs(const json& corpus) {
  std::vector<std::string> inputs;
  for (const auto& [group, items] : corpus.at("groups").items()) {
    for (const auto& input : items) inputs.push_back(input.get<std::string>());
  }
  return inputs;
}

// Our fields as Node's script below writes them: null for a failure.
json fields_json(std::string_view input) {
  const auto url = parse_url(input);
  if (!url) return nullptr;
  const auto f = url_fields(*url);
  return {{"href", f.href},         {"origin", f.origin},     {"protocol", f.protocol},
          {"username", f.username}, {"password", f.password}, {"host", f.host},
          {"hostname", f.hostname}, {"port", f.port},         {"pathname", f.pathname},
          {"search", f.search},     {"hash", f.hash}};
}

TEST(UrlCorpus, EveryUrlComesBackTheSameFromItsOwnText) {
  // The Standard promises idempotence: a serialised URL parses to the same URL.
  for (const auto& input : corpus_inputs(load_corpus())) {
    const auto url = parse_url(input);
    if (!url) continue;
    const auto again = parse_url(serialize_url(*url));
    ASSERT_TRUE(again) << "input: " << json(input).dump();
    EXPECT_EQ(*again, *url) << "input: " << json(input).dump();
  }
}

TEST(UrlCorpus, DocumentedDeviationsGiveOurResult) {
  const auto corpus = load_corpus();
  for (const auto& deviation : corpus.at("deviations")) {
    const auto input = deviation.at("input").get<std::string>();
    const auto ours = deviation.at("ours");
    const auto url = parse_url(input);
    if (ours.is_null()) {
      EXPECT_FALSE(url) << "input: " << json(input).dump();
    } else {
      ASSERT_TRUE(url) << "input: " << json(input).dump();
      EXPECT_EQ(serialize_url(*url), ours.get<std::string>()) << "input: " << json(input).dump();
    }
  }
}

// Runs a program and returns what it wrote to standard output, or nullopt when it cannot be
// started at all (errno says why).
std::optional<std::string> run_program(const std::vector<std::string>& argv, int& exit_status) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    errno = rc;
    return std::nullopt;
  }
  std::string output;
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(chunk, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Reads a JSON array of inputs from its first argument and writes, for each, the fields of Node's
// URL or null when Node refuses it.
constexpr const char* kNodeScript = R"(
const keys = ['href', 'origin', 'protocol', 'username', 'password', 'host', 'hostname', 'port',
              'pathname', 'search', 'hash'];
const results = JSON.parse(process.argv[1]).map((input) => {
  let url;
  try { url = new URL(input); } catch { return null; }
  return Object.fromEntries(keys.map((key) => [key, url[key]]));
});
process.stdout.write(JSON.stringify({ version: process.version, results }));
)";

std::optional<json> node_fields(const std::vector<std::string>& inputs, std::string& why_not) {
  int status = 0;
  const auto output = run_program({"node", "-e", kNodeScript, json(inputs).dump()}, status);
  if (!output) {
    why_not = std::string("node cannot be started: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (status != 0) {
    why_not = "node exited with status " + std::to_string(status);
    return std::nullopt;
  }
  return json::parse(*output);
}

TEST(UrlCorpus, MatchesNodeFieldByField) {
  const auto corpus = load_corpus();
  const auto inputs = corpus_inputs(corpus);
  ASSERT_GE(inputs.size(), 300u);
  std::string why_not;
  const auto node = node_fields(inputs, why_not);
  if (!node) {
    if (why_not.starts_with("node cannot be started")) GTEST_SKIP() << why_not;
    FAIL() << why_not;
  }
  const auto& results = node->at("results");
  ASSERT_EQ(results.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& theirs = results[i];
    const auto ours = fields_json(inputs[i]);
    const auto label = "input " + json(inputs[i]).dump() + " (node " +
                       node->at("version").get<std::string>() + ")";
    if (theirs.is_null() || ours.is_null()) {
      EXPECT_EQ(ours.is_null(), theirs.is_null())
          << label << ": ours " << ours.dump() << ", node " << theirs.dump();
      continue;
    }
    for (const auto& [key, value] : theirs.items()) {
      EXPECT_EQ(ours.at(key), value) << label << ", field " << key;
    }
  }
}

TEST(UrlCorpus, DeviationsAreStillWhereNodeDiffers) {
  // Each documented deviation names what Node gives; if Node comes to agree with us, the case
  // belongs with the others.
  const auto corpus = load_corpus();
  std::vector<std::string> inputs;
  for (const auto& deviation : corpus.at("deviations")) {
    inputs.push_back(deviation.at("input").get<std::string>());
  }
  std::string why_not;
  const auto node = node_fields(inputs, why_not);
  if (!node) {
    if (why_not.starts_with("node cannot be started")) GTEST_SKIP() << why_not;
    FAIL() << why_not;
  }
  const auto& results = node->at("results");
  ASSERT_EQ(results.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& expected = corpus.at("deviations")[i].at("node");
    const auto& theirs = results[i];
    EXPECT_EQ(theirs.is_null() ? json(nullptr) : theirs.at("href"), expected)
        << "input " << json(inputs[i]).dump();
  }
}

}  // namespace
}  // namespace mavlet
