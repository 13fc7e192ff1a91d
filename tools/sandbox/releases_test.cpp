/*
 * Exercises the download routes, the pack links and the test controls on an in-process sandbox,
 * without a network. Requests go through the fixture's helpers, and a ticket's link goes straight
 * to resolve_pack with a time the test picks. Signatures and MD5 sums are checked by code of this
 * file's own, so a mistake in the service's hashing or message format is not repeated in the
 * expectation.
 */
#include "releases.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

// Reads two digits per byte, so "3f0a" gives the bytes 0x3F and 0x0A; an odd last digit is
// dropped.
std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string unbase64(const std::string& text) {
  std::string out(text.size(), '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  out.resize(length < 0 ? 0 : static_cast<size_t>(length));
  // EVP_DecodeBlock counts padding as zero bytes. A 64-byte signature is 88 characters, which
  // decode to 66 bytes, and the two for "==" are cut off here. A single "=" is not handled, as 64
  // bytes do not produce it.
  if (text.size() >= 2 && text.substr(text.size() - 2) == "==") out.resize(out.size() - 2);
  return out;
}

// Whether the ticket's signature is the test key's over the ticket's own message.
bool verifies(const json& ticket) {
  // The message is rebuilt from the ticket's JSON alone, as a client would do it. The keyId takes
  // no part, so a ticket with a changed id can still verify.
  const std::string key = unhex(std::string(kTicketPublicKeyHex));
  const std::string message = ticket["productId"].get<std::string>() + "|" +
                              ticket["version"].get<std::string>() +
                              "|sha256:" + ticket["checksum"]["value"].get<std::string>() + "|" +
                              ticket["expiresAt"].get<std::string>();
  const std::string signature = unbase64(ticket["signature"]["value"]);
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 hashes internally, so the digest argument is null and the message goes in with one
  // EVP_DigestVerify call. OpenSSL returns 1 for a match and 0 or a negative number otherwise,
  // hence the comparison with 1 rather than a truth test.
  const bool good =
      EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
      EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return good;
}

// The function of the same name in releases.cpp sits in an unnamed namespace and cannot be reached
// from here.
std::string md5_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string out;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

// GoogleTest makes a new fixture for each test, so a signing mode or pack host fault set in one
// test does not reach the next.
class Releases : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  // Must stay below sandbox: members are initialised in declaration order, and the token comes
  // from that sandbox.
  std::string token = access_token(*sandbox);

  Response get(const std::string& target) { return call(*sandbox, "GET", target, nullptr, token); }
  Response post_ticket(const json& body, const std::string& product = "demo-game") {
    return call(*sandbox, "POST", "/api/v1/downloads/" + product + "/url", body, token);
  }
  // The pack host's answer to a ticket's address, without a network.
  PackLookup fetch(const std::string& url, long long now) {
    const std::string base = sandbox->downloads.pack_host_url;
    // rfind with position 0 returns 0 just when the URL starts with the base. The base is then cut
    // off, since resolve_pack expects a path and query without scheme and host.
    EXPECT_EQ(url.rfind(base, 0), 0u) << url;
    return resolve_pack(*sandbox->downloads.catalog, make_request("GET", url.substr(base.size())),
                        now);
  }
};

// Pins the order of the packs, base first, and compares the published MD5 sums with the bytes in
// the catalogue's game folder.
TEST_F(Releases, DemoGameManifest) {
  const json data = get_data(*sandbox, "/api/v1/downloads/demo-game/manifest", token);
  EXPECT_EQ(data["productId"], "demo-game");
  EXPECT_EQ(data["version"], "1.0.0");
  ASSERT_EQ(data["packs"].size(), 2u);
  EXPECT_EQ(data["packs"][0]["component"], "");
  EXPECT_EQ(data["packs"][1]["component"], "steam");
  const Release& release = sandbox->downloads.catalog->releases.front();
  EXPECT_EQ(data["packs"][0]["sizeBytes"], release.packs[0].image->size());
  // Every check file of the Steam variant matches the game folder that --write-game writes.
  ASSERT_EQ(data["checkFiles"].size(), 3u);
  for (const json& check : data["checkFiles"]) {
    const auto& game = sandbox->downloads.catalog->steam_game;
    auto file = std::find_if(game.begin(), game.end(),
                             [&](const GameFile& f) { return f.path == check["path"]; });
    ASSERT_NE(file, game.end()) << check;
    EXPECT_EQ(check["md5"], md5_hex(file->bytes));
  }
  // null marks a file that is not tied to a component, unlike the "" of the base pack above.
  EXPECT_EQ(data["checkFiles"][0]["component"], nullptr);
  // Naming the version must give the same manifest as leaving it out.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/downloads/demo-game/manifest?version=1.0.0", token), data);
}

TEST_F(Releases, ManifestRefusals) {
  // The cases separate the reasons for refusal: misty-city passes the ownership check but has no
  // release, desert-shadows is not owned, and no-such-game is no product. "bench" is missing
  // because the default sandbox is made without it.
  const struct {
    std::string target;
    int status;
    std::string code;
  } cases[] = {
      {"/api/v1/downloads/demo-game/manifest?version=9.9", 404, "RELEASE_NOT_FOUND"},
      {"/api/v1/downloads/demo-game/manifest?version=", 404, "RELEASE_NOT_FOUND"},
      {"/api/v1/downloads/demo-game/manifest?version=bench", 404, "RELEASE_NOT_FOUND"},
      {"/api/v1/downloads/demo-game/manifest?version=1.0.0&version=1.0.0", 422,
       "VALIDATION_FAILED"},
      {"/api/v1/downloads/demo-game/manifest?v=1", 422, "VALIDATION_FAILED"},
      {"/api/v1/downloads/misty-city/manifest", 404, "RELEASE_NOT_FOUND"},
      {"/api/v1/downloads/desert-shadows/manifest", 403, "ENTITLEMENT_DENIED"},
      {"/api/v1/downloads/no-such-game/manifest", 404, "NOT_FOUND"},
  };
  for (const auto& c : cases) {
    const Response response = get(c.target);
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(error_code(response), c.code) << c.target;
    EXPECT_TRUE(is_persian(error_message(response))) << c.target;
  }
  // This call passes no token, unlike get().
  EXPECT_EQ(call(*sandbox, "GET", "/api/v1/downloads/demo-game/manifest").status, 401);
}

TEST_F(Releases, TicketsAreSignedWithTheTestKey) {
  // The first two bodies ask for the same base pack, once by leaving the component out and once
  // with "".
  for (const json& body :
       {json{{"version", "1.0.0"}}, json{{"version", "1.0.0"}, {"component", ""}},
        json{{"component", "steam"}, {"version", "1.0.0"}}}) {
    const Response response = post_ticket(body);
    ASSERT_EQ(response.status, 200) << response.body;
    const json ticket = body_of(response)["data"];
    const bool steam = body.value("component", "") == "steam";
    const ReleasePackFile& pack = sandbox->downloads.catalog->releases.front().packs[steam ? 1 : 0];
    EXPECT_EQ(ticket["productId"], "demo-game");
    EXPECT_EQ(ticket["version"], "1.0.0");
    EXPECT_EQ(ticket["sizeBytes"], pack.image->size());
    EXPECT_EQ(ticket["checksum"], (json{{"algo", "sha256"}, {"value", pack.image->sha256()}}));
    EXPECT_EQ(ticket["signature"]["algo"], "ed25519");
    EXPECT_EQ(ticket["signature"]["keyId"], "local-test-1");
    // Base64 turns 64 bytes into 22 groups of four characters, 88 in all.
    EXPECT_EQ(ticket["signature"]["value"].get<std::string>().size(), 88u);
    EXPECT_TRUE(verifies(ticket)) << ticket;
    const std::string url = ticket["url"];
    EXPECT_NE(url.find("/packs/demo-game/1.0.0/" + pack.file + "?expires="), std::string::npos);
    const PackLookup found = fetch(url, now_seconds(sandbox->state));
    EXPECT_EQ(found.status, 200);
    // Compares the pointers: the lookup has to give the catalogue's own image, not an equal copy.
    EXPECT_EQ(found.image, pack.image);
  }
}

TEST_F(Releases, TicketRefusals) {
  // A null component is refused although a missing one is allowed. An unknown component fails with
  // PACK_NOT_FOUND after its release was found, so it differs from the unknown version 2.0.0.
  const struct {
    json body;
    int status;
    std::string code;
  } cases[] = {
      {json::object(), 422, "VALIDATION_FAILED"},
      {{{"version", 1}}, 422, "VALIDATION_FAILED"},
      {{{"version", "1.0.0"}, {"component", nullptr}}, 422, "VALIDATION_FAILED"},
      {{{"version", "1.0.0"}, {"platform", "pc"}}, 422, "VALIDATION_FAILED"},
      {{{"version", "1.0.0"}, {"component", "gog"}}, 404, "PACK_NOT_FOUND"},
      {{{"version", "2.0.0"}}, 404, "RELEASE_NOT_FOUND"},
      {json::array(), 422, "VALIDATION_FAILED"},
  };
  for (const auto& c : cases) {
    const Response response = post_ticket(c.body);
    EXPECT_EQ(response.status, c.status) << c.body;
    EXPECT_EQ(error_code(response), c.code) << c.body;
  }
  EXPECT_EQ(post_ticket({{"version", "1.0.0"}}, "desert-shadows").status, 403);
}

TEST_F(Releases, SigningAsATestAsks) {
  // "other-key-id" still verifies because the usual key signed it and just the stated id differs.
  // "service" comes last and shows that the normal signature returns after the other modes.
  const struct {
    std::string signing;
    std::string key_id;
    bool verifies;
  } cases[] = {
      {"other-key", "local-test-1", false},
      {"other-key-id", "other-key-01", true},
      {"tampered", "local-test-1", false},
      {"service", "local-test-1", true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(call(*sandbox, "PUT", "/_sandbox/tickets", {{"signing", c.signing}}).status, 200);
    const json ticket = body_of(post_ticket({{"version", "1.0.0"}}))["data"];
    EXPECT_EQ(ticket["signature"]["keyId"], c.key_id) << c.signing;
    EXPECT_EQ(verifies(ticket), c.verifies) << c.signing;
  }
  EXPECT_EQ(call(*sandbox, "PUT", "/_sandbox/tickets", {{"signing", "none"}}).status, 422);
}

// Changes one part of a valid link at a time, so that a refusal can be traced to that part.
TEST_F(Releases, PackLinksCannotBeMadeUpOrKept) {
  const json ticket = body_of(post_ticket({{"version", "1.0.0"}}))["data"];
  const std::string url = ticket["url"];
  const long long now = now_seconds(sandbox->state);
  EXPECT_EQ(fetch(url, now).status, 200);
  // One second beyond the lifetime counted from now, which is not earlier than the ticket's own
  // start, so the link has ended by then.
  EXPECT_EQ(fetch(url, now + kTicketTtl + 1).status, 403);
  std::string forged = url;
  // The signature is the last query parameter, so this alters its last digit, and the choice of
  // '0' or '1' makes sure that the digit really changes.
  forged.back() = forged.back() == '0' ? '1' : '0';
  EXPECT_EQ(fetch(forged, now).status, 403);
  std::string other = url;
  // The 8 is the length of "pack.mpk". The steam pack exists, so the refusal comes from the
  // signature, which covers the file name.
  other.replace(other.find("pack.mpk"), 8, "pack.steam.mpk");
  EXPECT_EQ(fetch(other, now).status, 403);
  EXPECT_EQ(fetch(url.substr(0, url.find('?')), now).status, 403);
  std::string missing = url;
  missing.replace(missing.find("pack.mpk"), 8, "pack.gog.mpk");
  // The file is looked up before the signature is checked, so a name the release does not have
  // gives 404 and not 403.
  EXPECT_EQ(fetch(missing, now).status, 404);
}

TEST_F(Releases, PackHostControls) {
  const Response set =
      call(*sandbox, "PUT", "/_sandbox/pack-host",
           {{"fault", "cut"}, {"afterBytes", 100}, {"times", 2}, {"rateBytesPerSecond", 5000}});
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(body_of(set)["data"]["fault"], "cut");
  EXPECT_EQ(sandbox->downloads.host.fault.after_bytes, 100u);
  EXPECT_EQ(sandbox->downloads.host.fault.times, 2);
  EXPECT_EQ(sandbox->downloads.host.rate, 5000u);
  EXPECT_EQ(call(*sandbox, "PUT", "/_sandbox/pack-host", {{"fault", "explode"}}).status, 422);
  EXPECT_EQ(call(*sandbox, "PUT", "/_sandbox/pack-host", {{"fault", "cut"}, {"after", 1}}).status,
            422);
  // 99 lies just below the lowest accepted status, 100.
  EXPECT_EQ(
      call(*sandbox, "PUT", "/_sandbox/pack-host", {{"fault", "status"}, {"status", 99}}).status,
      422);
  EXPECT_EQ(call(*sandbox, "DELETE", "/_sandbox/pack-host").status, 200);
  EXPECT_EQ(sandbox->downloads.host.fault.kind, "none");
  EXPECT_EQ(sandbox->downloads.host.rate, 0u);
}

TEST_F(Releases, BenchReleaseOnlyWhenAsked) {
  Options options;
  options.bench_pack_mib = 3;
  auto bench = make_sandbox(options);
  const std::string bench_token = access_token(*bench);
  const json data =
      get_data(*bench, "/api/v1/downloads/demo-game/manifest?version=bench", bench_token);
  ASSERT_EQ(data["packs"].size(), 1u);
  // 3u << 20 is 3145728, the size of the generated file alone; the archive also holds install.ini
  // and its own headers, so it must be larger.
  EXPECT_GT(data["packs"][0]["sizeBytes"].get<uint64_t>(), 3u << 20);
  // The newest release is still the demo's.
  EXPECT_EQ(get_data(*bench, "/api/v1/downloads/demo-game/manifest", bench_token)["version"],
            "1.0.0");
}

TEST_F(Releases, WritesTheSteamGameFolder) {
  // The process id keeps test runs at the same time from sharing a folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("mavlet-sandbox-game-" + std::to_string(::getpid()));
  ASSERT_TRUE(write_game_folder(*sandbox->downloads.catalog, folder.string()));
  for (const ReleaseCheckFile& check : sandbox->downloads.catalog->releases.front().check_files) {
    std::ifstream file(folder / check.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // A file that was not written reads as an empty string, whose MD5 differs from the published
    // one, so it fails here as well.
    EXPECT_EQ(md5_hex(bytes), check.md5) << check.path;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace mavlet::sandbox
