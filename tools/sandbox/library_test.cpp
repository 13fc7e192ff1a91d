/*
 * Tests ownership, entitlements and download links by sending requests straight into a sandbox
 * made anew for each test. The expected values rest on the seeded accounts and catalog, so a
 * change to the seeds has to be matched here. The link tests take a URL from the service and ask
 * it back without a token, as a downloader would, then alter the URL or the clock to see it
 * refused.
 */
#include "library.hpp"

#include <gtest/gtest.h>

#include "crypto.hpp"
#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

class Library : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  // Initialised from the sandbox, so it has to stay declared after it.
  std::string token = access_token(*sandbox);

  Response get(const std::string& target) { return call(*sandbox, "GET", target, nullptr, token); }
  // The path and query of a link the service handed out, to ask it back without a network.
  Response fetch(const std::string& url) {
    // The base is cut off by length, so the prefix is checked first; rfind with position 0 matches
    // at the very start or not at all. No token is sent, which shows that the link alone opens the
    // file.
    std::string base = sandbox->state.base_url;
    EXPECT_EQ(url.rfind(base, 0), 0u) << url;
    return call(*sandbox, "GET", url.substr(base.size()));
  }
};

TEST_F(Library, DemoAccountOwnsOneOfEachSituation) {
  json items = get_data(*sandbox, "/api/v1/library", token)["items"];
  struct Row {
    std::string id;
    bool installable;
    // Kept as json because the reason is either a string or null.
    json reason;
  };
  std::vector<Row> rows;
  for (const auto& item : items)
    rows.push_back({item["id"], item["installable"], item["installBlockedReason"]});
  // Has to stop the test on a mismatch, since the loop below indexes the five expected rows by the
  // size of the reply.
  ASSERT_EQ(rows.size(), 5u);
  const Row expected[] = {{"demo-game", true, nullptr},
                          {"misty-city", true, nullptr},
                          {"mountain-explorers", false, "platform"},
                          {"gate-defence", false, "legacy"},
                          {"survival-isle", false, "unreleased"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].installable, expected[i].installable) << rows[i].id;
    EXPECT_EQ(rows[i].reason, expected[i].reason) << rows[i].id;
  }
  EXPECT_EQ(items[0]["installedVersion"], nullptr);
}

TEST_F(Library, EachAccountHasItsOwn) {
  std::string mfa_token = [&] {
    // This account's first step yields a challenge instead of an access token; the code and the
    // challenge's token are then traded for one.
    json challenge = sign_in(*sandbox, kMfaEmail);
    Response done = call(*sandbox, "POST", "/api/v1/auth/login/totp",
                         {{"code", kMfaCode}, {"mfaToken", challenge["mfaToken"]}});
    return body_of(done)["data"]["accessToken"].get<std::string>();
  }();
  json mfa_items = get_data(*sandbox, "/api/v1/library", mfa_token)["items"];
  ASSERT_EQ(mfa_items.size(), 1u);
  EXPECT_EQ(mfa_items[0]["id"], "demo-game");
  // An account that owns nothing gets an empty array, not null or an error.
  EXPECT_EQ(
      get_data(*sandbox, "/api/v1/library", access_token(*sandbox, kUnverifiedEmail))["items"],
      json::array());
}

TEST_F(Library, Entitlements) {
  struct Case {
    const char* id;
    bool owned;
    bool installable;
    json reason;
    bool free_install;
  };
  // The rows cover how owned, blocked and free combine. `star-fleet` has no block reason and still
  // cannot be installed, as it is neither owned nor free; `ember-saga` is free but held back by
  // its reason; `tehran-noir` installs without being owned.
  const Case cases[] = {
      {"demo-game", true, true, nullptr, false},
      {"star-fleet", false, false, nullptr, false},
      {"tehran-noir", false, true, nullptr, true},
      {"mountain-explorers", true, false, "platform", false},
      {"survival-isle", true, false, "unreleased", false},
      {"gate-defence", true, false, "legacy", false},
      {"oblivion-keep", false, false, "unreleased", false},
      // Supporter releases, open to everyone, in each state the product page shows them.
      {"caravan-tales", false, false, "legacy", true},
      {"ember-saga", false, false, "unreleased", true},
      {"lantern-night", false, false, "platform", true},
      {"paper-kingdom", false, false, nullptr, false},
  };
  for (const auto& c : cases) {
    json e = get_data(*sandbox, std::string("/api/v1/entitlements/") + c.id, token);
    EXPECT_EQ(e["productId"], c.id);
    EXPECT_EQ(e["owned"], c.owned) << c.id;
    EXPECT_EQ(e["purchasedAt"].is_string(), c.owned) << c.id;
    EXPECT_EQ(e["installable"], c.installable) << c.id;
    EXPECT_EQ(e["installBlockedReason"], c.reason) << c.id;
    EXPECT_EQ(e["freeInstall"], c.free_install) << c.id;
  }
  // An empty id has to answer like an unknown one.
  for (const char* target : {"/api/v1/entitlements/nope", "/api/v1/entitlements/"}) {
    Response response = get(target);
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_EQ(error_code(response), "NOT_FOUND");
  }
}

TEST_F(Library, DownloadLinksForWhatTheAccountMayInstall) {
  json links = get_data(*sandbox, "/api/v1/downloads/demo-game/links", token)["items"];
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]["kind"], "installer");
  EXPECT_EQ(links[1]["kind"], "mirror");
  EXPECT_EQ(
      links[0]["url"].get<std::string>().rfind(sandbox->state.base_url + "/files/demo-game/", 0),
      0u);
  // A supporter release installs for everyone; an unreleased pack has nothing to download yet.
  EXPECT_FALSE(get_data(*sandbox, "/api/v1/downloads/tehran-noir/links", token)["items"].empty());
  // The account owns this pack, so the answer is a success with an empty list and not a refusal.
  EXPECT_TRUE(get_data(*sandbox, "/api/v1/downloads/survival-isle/links", token)["items"].empty());
  // Neither owned nor installable on this platform, yet its link is listed: being open to everyone
  // is enough.
  EXPECT_EQ(get_data(*sandbox, "/api/v1/downloads/lantern-night/links", token)["items"].size(), 1u);

  Response denied = get("/api/v1/downloads/star-fleet/links");
  EXPECT_EQ(denied.status, 403);
  EXPECT_EQ(error_code(denied), "ENTITLEMENT_DENIED");
  EXPECT_TRUE(is_persian(error_message(denied)));
  EXPECT_EQ(get("/api/v1/downloads/nope/links").status, 404);
  EXPECT_EQ(get("/api/v1/downloads//links").status, 404);
}

TEST_F(Library, LinksAreSignedAndExpire) {
  // Set before the links are asked for, because the base address is written into each URL when it
  // is signed.
  set_base_url(*sandbox, "http://127.0.0.1:4242");
  json links = get_data(*sandbox, "/api/v1/downloads/demo-game/links", token)["items"];
  std::string url = links[0]["url"];
  Response file = fetch(url);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(header(file.headers, "Content-Type"), "application/octet-stream");
  EXPECT_FALSE(file.body.empty());

  std::string tampered = url;
  // The signature ends the URL, so this changes its last digit. The choice between 0 and 1 makes
  // sure the new character differs from the old.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  EXPECT_EQ(fetch(tampered).status, 403);
  // The signature of one product's file opens no other product's file.
  std::string other = url;
  // Swaps the path and keeps the expiry and signature. The other file must be a listed one, or the
  // answer would be 404 before the signature is looked at.
  other.replace(other.find("/files/demo-game/demo-game-setup.exe"),
                std::string("/files/demo-game/demo-game-setup.exe").size(),
                "/files/misty-city/misty-city-setup.exe");
  EXPECT_EQ(fetch(other).status, 403);
  std::string unsigned_url = url.substr(0, url.find('?'));
  EXPECT_EQ(fetch(unsigned_url).status, 403);
  // The signature is wrong as well, but the listing is checked first, so the answer is 404 and not
  // 403.
  EXPECT_EQ(call(*sandbox, "GET", "/files/demo-game/not-listed.exe?expires=1&sig=x").status, 404);

  // Moves the clock 3601 seconds on, past the lifetime of 3600, so the untouched URL that worked
  // above is now refused.
  ASSERT_EQ(call(*sandbox, "POST", "/_sandbox/clock", {{"advanceSeconds", kLinkTtl + 1}}).status,
            200);
  EXPECT_EQ(fetch(url).status, 403);
}

TEST_F(Library, AnnouncementPicturesAreServedByTheService) {
  json items = get_data(*sandbox, "/api/v1/announcements", token)["items"];
  // Counted so that the test cannot pass when no announcement has a picture and the loop checks
  // nothing.
  int with_picture = 0;
  for (const auto& a : items) {
    std::string url = a["imageUrl"];
    if (url.empty()) continue;
    ++with_picture;
    // The picture travels in the reply itself, and the service serves the same one by address.
    const std::string prefix = "data:image/svg+xml;base64,";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    Response served = get("/media/" + a["id"].get<std::string>() + ".svg");
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(url.substr(prefix.size()), base64(served.body));
  }
  EXPECT_GE(with_picture, 1);
  EXPECT_EQ(items[0]["popup"], true);
}

}  // namespace
}  // namespace mavlet::sandbox
