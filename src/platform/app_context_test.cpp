/*
 * Checks the built context against the expected settings, the policy file in the source tree and
 * the bytes the asset lookup serves, then checks the policy merge on literal cases. Each context
 * test builds its own context, so the tests can run in any order. Some compare two routes to the
 * same value, such as a stored script hash and one computed here over the unpacked file. The merge
 * cases form a parameterized suite that uses no embedded data.
 */
#include "platform/app_context.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/assets.hpp"

namespace mavlet {
namespace {

// Gives the hash in the quoted form a policy lists as a source: the Base64 of the SHA-256 digest
// behind the "sha256-" prefix.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  // Base64 turns the 32 digest bytes into 44 characters, and EVP_EncodeBlock adds a NUL, so 45 of
  // the 64 bytes are used. The returned size leaves the NUL out.
  unsigned char encoded[64];
  int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), size) + "'";
}

TEST(AppContext, ProductWindowAndUpdaterSettings) {
  AppContext context = build_context();
  EXPECT_EQ(context.package.product_name, "Mavlet Launcher");
  // The macro ties the configuration to the version the build was given, and the literal pins
  // both, so a version change has to be made here as well.
  EXPECT_EQ(context.package.version, MAVLET_VERSION);
  EXPECT_EQ(context.package.version, "1.2.0");
  EXPECT_EQ(context.package.identifier, "ir.mavlet.launcher");
  EXPECT_EQ(context.package.package_name, "mavlet-launcher");
  EXPECT_EQ(context.package.description, "Mavlet Launcher — Persian game localization launcher");

  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.page, "index.html");
  EXPECT_EQ(context.window.title, "ماولت لانچر");
  EXPECT_EQ(context.window.width, 1300);
  EXPECT_EQ(context.window.height, 800);
  EXPECT_EQ(context.window.min_width, 1300);
  EXPECT_EQ(context.window.min_height, 640);
  EXPECT_TRUE(context.window.centered);
  EXPECT_TRUE(context.window.resizable);
  EXPECT_TRUE(context.window.decorations);
  EXPECT_EQ(context.origin, "mavlet://app");

  EXPECT_FALSE(context.updater.dialog);
  // An ASSERT, because the next check indexes the first endpoint.
  ASSERT_EQ(context.updater.endpoints.size(), 1u);
  // The host may vary, but the path is fixed and the three double-brace placeholders must still be
  // there unreplaced.
  EXPECT_TRUE(std::regex_match(
      context.updater.endpoints[0],
      std::regex(
          R"(https://[a-z0-9.-]+/api/v1/launcher/update/\{\{target\}\}/\{\{arch\}\}/\{\{current_version\}\})")))
      << context.updater.endpoints[0];
  // Pins the length of the key only, not its text.
  EXPECT_EQ(context.updater.pubkey.size(), 152u);

  // Of the framework's commands the page may send only these two.
  EXPECT_EQ(context.permissions,
            (std::vector<std::string>{"plugin:event|listen", "plugin:event|unlisten"}));
}

TEST(AppContext, PolicyIsTheInterfacesPolicyFile) {
  AppContext context = build_context();
  std::ifstream in(std::string(MAVLET_SOURCE_DIR) + "/app/content-security-policy.txt");
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened reads as empty text, which no non-empty policy equals.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  EXPECT_EQ(context.csp, text);
  // Six directives in their order; scripts only from the page (the hashes come with the header).
  EXPECT_TRUE(std::regex_match(
      context.csp,
      std::regex("default-src 'self'; img-src 'self' data: https://[a-z0-9.-]+; "
                 "media-src 'self' blob: data: https:; style-src 'self' 'unsafe-inline'; "
                 "font-src 'self' data:; connect-src 'self' ipc:( [a-z:/.]+)?")))
      << context.csp;
}

TEST(AppContext, IconsAreRgbaOfTheirSize) {
  AppContext context = build_context();
  // The tray's picture: 16 by 16, 1,024 bytes.
  EXPECT_EQ(context.default_icon.width, 16);
  EXPECT_EQ(context.default_icon.height, 16);
  EXPECT_EQ(context.default_icon.rgba.size(), 1024u);
  ASSERT_FALSE(context.window_icons.empty());
  // These two checks rely on the table's order, with the 16-pixel picture first and the 256-pixel
  // one last.
  EXPECT_EQ(context.window_icons.front().width, 16);
  EXPECT_EQ(context.window_icons.back().width, 256);
  for (const auto& icon : context.window_icons) {
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.rgba.size(), static_cast<size_t>(icon.width) * icon.height * 4);
  }
  // The default icon is the 16-pixel picture of the window icons.
  EXPECT_TRUE(std::equal(context.default_icon.rgba.begin(), context.default_icon.rgba.end(),
                         context.window_icons.front().rgba.begin()));
}

// Rebuilds the expected order in three passes over the scripts, "core" names, "event" names, then
// the rest, each in table order, and compares hash by hash.
TEST(AppContext, ScriptHashesAreOfTheServedBytesBridgeModulesFirst) {
  AppContext context = build_context();
  std::vector<std::string> scripts;
  for (const auto& file : context.assets.files) {
    if (file.key.ends_with(".js")) scripts.emplace_back(file.key);
  }
  // Equal counts make the shared index in the last loop valid: no name matches both prefixes, so
  // the expected order holds each script once.
  ASSERT_EQ(context.assets.script_hashes.size(), scripts.size());
  ASSERT_GE(scripts.size(), 3u);
  std::vector<std::string> expected_order;
  // Looks at the file name only, and rfind with position 0 acts as a starts-with test.
  // "core-ab.js" and "core.js" match "core", but "corelib.js" does not. For a key without "/",
  // npos + 1 wraps to 0 and the whole key is used.
  auto named = [](const std::string& key, const char* prefix) {
    std::string name = key.substr(key.rfind('/') + 1);
    return name.rfind(std::string(prefix) + "-", 0) == 0 ||
           name.rfind(std::string(prefix) + ".", 0) == 0;
  };
  for (const char* prefix : {"core", "event"}) {
    for (const auto& key : scripts) {
      if (named(key, prefix)) expected_order.push_back(key);
    }
  }
  for (const auto& key : scripts) {
    if (!named(key, "core") && !named(key, "event")) expected_order.push_back(key);
  }
  for (size_t i = 0; i < expected_order.size(); ++i) {
    auto served = serve_asset(context.assets, expected_order[i]);
    ASSERT_TRUE(served.has_value()) << expected_order[i];
    const std::string& hash = context.assets.script_hashes[i];
    // 8 characters for the opening quote and "sha256-", 44 of Base64 and the closing quote make
    // 53.
    EXPECT_EQ(hash.size(), 53u);
    // Also proves that the right file came back, since the lookup can answer an unmatched key with
    // the entry page.
    EXPECT_EQ(hash, sha256_source(served->bytes)) << expected_order[i];
  }
}

TEST(AppContext, EntryPageCarriesTheConfiguredPolicyByteForByte) {
  AppContext context = build_context();
  auto page = serve_asset(context.assets, "/index.html");
  ASSERT_TRUE(page.has_value());
  // Holds iterators into page->bytes, so `page` must stay alive and unchanged while the match is
  // read.
  std::smatch meta;
  ASSERT_TRUE(std::regex_search(
      page->bytes, meta,
      std::regex("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\"")));
  // The webview applies both policies; a source missing from either would block the resource.
  EXPECT_EQ(meta[1].str(), context.csp);
}

struct PolicyCase {
  std::string csp;
  std::vector<std::string> hashes;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and labels a case with its policy text
// instead of a dump of its bytes.
void PrintTo(const PolicyCase& c, std::ostream* out) {
  *out << c.csp;
}

class PolicyWithHashes : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyWithHashes, AddsTheHashesToScriptSources) {
  EXPECT_EQ(policy_with_script_hashes(GetParam().csp, GetParam().hashes), GetParam().expected);
}

// In order: a script-src made from default-src and put last, an existing one extended in place,
// one with hashes alone because there is no default-src, and untidy spacing normalized, where
// script-src is added even with no hashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyWithHashes,
    ::testing::Values(
        PolicyCase{
            "default-src 'self'; img-src 'self' data:",
            {"'sha256-a'", "'sha256-b'"},
            "default-src 'self'; img-src 'self' data:; script-src 'self' 'sha256-a' 'sha256-b'"},
        PolicyCase{"default-src 'self'; script-src 'self' blob:; font-src data:",
                   {"'sha256-a'"},
                   "default-src 'self'; script-src 'self' blob: 'sha256-a'; font-src data:"},
        PolicyCase{"img-src data:", {"'sha256-a'"}, "img-src data:; script-src 'sha256-a'"},
        PolicyCase{"default-src  'self' ;; style-src x",
                   {},
                   "default-src 'self'; style-src x; script-src 'self'"}));

}  // namespace
}  // namespace mavlet
