/*
 * Sends requests to the poll routes of a sandbox in the same process and checks the JSON that
 * comes back. Each test gets a fresh sandbox, so a vote cast in one is not seen by another. Most
 * requests use the token of the demo account, whose purchases and seeded vote fix the expected
 * numbers; another token is passed where a different user is needed.
 */
#include "poll.hpp"

#include <gtest/gtest.h>

#include <set>

#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

class Poll : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  // Must stay below sandbox: members are initialised in order of declaration, and the token is
  // obtained from it.
  std::string token = access_token(*sandbox);

  // An empty second argument means the demo account's token; cast() follows the same rule.
  json page(const std::string& query, const std::string& as = "") {
    return get_data(*sandbox, "/api/v1/poll?" + query, as.empty() ? token : as);
  }
  // Sends the filters even when they are empty, which the handler reads as not set.
  static std::string query(int page, const std::string& seed) {
    return "roundId=&q=&mine=&top=&sort=&seed=" + seed + "&page=" + std::to_string(page) +
           "&pageSize=24";
  }
  Response cast(const std::string& title, const std::string& as = "") {
    return call(*sandbox, "POST", "/api/v1/poll/votes", {{"titleId", title}},
                as.empty() ? token : as);
  }
  Response retract(const std::string& title) {
    return call(*sandbox, "DELETE", "/api/v1/poll/votes/" + title, nullptr, token);
  }
};

TEST_F(Poll, TheOpenRoundFillsThreePagesInOneOrderPerSeed) {
  std::vector<std::string> ids;
  for (int p = 1; p <= 3; ++p) {
    json data = page(query(p, "0123456789abcdef"));
    EXPECT_EQ(data["total"], kPollTitleCount);
    // 60 titles at 24 a page leave 12 for the third.
    EXPECT_EQ(data["items"].size(), p < 3 ? 24u : 12u) << "page " << p;
    for (const json& item : data["items"]) ids.push_back(item["id"]);
  }
  // The set drops repeats, so equal sizes prove that no title appeared on two pages: the three
  // requests were shuffled alike.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  json again = page(query(1, "0123456789abcdef"));
  json other = page(query(1, "fedcba9876543210"));
  EXPECT_EQ(again["items"][0]["id"], ids[0]);
  std::vector<std::string> first_other;
  for (const json& item : other["items"]) first_other.push_back(item["id"]);
  // Compares whole first pages, because a single title could land in the same place under both
  // seeds.
  EXPECT_NE(first_other, std::vector<std::string>(ids.begin(), ids.begin() + 24));
}

TEST_F(Poll, SomeTitlesLackACoverOrAnIgdbPage) {
  int covers = 0, igdb = 0, total = 0;
  for (int p = 1; p <= 3; ++p) {
    const json data = page(query(p, "s"));
    for (const json& item : data["items"]) {
      ++total;
      if (item["cover"].is_object()) {
        ++covers;
        // rfind with position 0 looks only at the start, so the result 0 means the text begins
        // with this prefix.
        EXPECT_EQ(item["cover"]["src"].get<std::string>().rfind("data:image/svg+xml;base64,", 0),
                  0u);
      }
      if (item.contains("igdbUrl")) ++igdb;
    }
  }
  EXPECT_EQ(total, kPollTitleCount);
  // Asks for some but not all, so the exact share may change without breaking the test.
  EXPECT_GT(covers, 0);
  EXPECT_LT(covers, total);
  EXPECT_GT(igdb, 0);
  EXPECT_LT(igdb, total);
}

TEST_F(Poll, TheTopListHoldsItsSizeAndTheOpenRoundClosesLater) {
  json top = page("roundId=&q=&mine=&top=1&sort=&seed=&page=1&pageSize=24");
  // The total is that of the shortened list, 50, and not the 60 titles of the round.
  EXPECT_EQ(top["total"], kPollTopSize);
  EXPECT_EQ(top["topSize"], kPollTopSize);
  EXPECT_EQ(top["round"]["status"], "open");
  // Both texts come from iso_time, and ISO times of one form sort as text in the order of time.
  EXPECT_GT(top["round"]["closesAt"].get<std::string>(), iso_time(now_seconds(sandbox->state)));
}

TEST_F(Poll, AClosedRoundListsOnlyTheUsersOwnChoices) {
  json closed = page("roundId=round-1403-winter&q=&mine=&top=&sort=name&seed=&page=1&pageSize=24");
  EXPECT_EQ(closed["round"]["status"], "closed");
  EXPECT_EQ(closed["total"], 2);
  for (const json& item : closed["items"]) EXPECT_EQ(item["votedByMe"], true);
  // Ordered by id, not by the time of choosing.
  EXPECT_EQ(closed["myVotes"], json::array({"pt-ember", "pt-starlit"}));
  EXPECT_EQ(closed["ballot"]["canVote"], false);
  // The open round has one seeded vote, so 2 shows that the closed round counts its own choices.
  EXPECT_EQ(closed["ballot"]["used"], 2);
}

// The demo account has bought four paid localisations: two choices for the first, one for each
// of the other three; one is cast already.
TEST_F(Poll, ChoicesAreCountedAndTakenBackWhileTheRoundIsOpen) {
  json ballot = page(query(1, ""))["ballot"];
  EXPECT_EQ(ballot, json({{"eligible", true},
                          {"purchasedCount", 4},
                          {"votes", 5},
                          {"used", 1},
                          {"remaining", 4},
                          {"base", 2},
                          {"step", 1},
                          {"canVote", true}}));
  // With the seeded vote these four use up all five choices.
  for (const char* title : {"pt-lantern", "pt-iron-sky", "pt-deep-echo", "pt-starlit"}) {
    ASSERT_EQ(cast(title).status, 200) << title;
  }
  // Nothing is left at this point, so this passes only because a title already chosen skips the
  // check on remaining choices.
  Response again = cast("pt-starlit");
  EXPECT_EQ(again.status, 200) << "a title chosen before is no new choice";
  Response spent = cast("pt-quiet-valley");
  EXPECT_EQ(spent.status, 409);
  EXPECT_EQ(error_code(spent), "POLL_VOTES_SPENT");
  ballot = page(query(1, ""))["ballot"];
  EXPECT_EQ(ballot["remaining"], 0);
  EXPECT_EQ(ballot["canVote"], true) << "spent choices can still be taken back";
  Response back = retract("pt-lantern");
  ASSERT_EQ(back.status, 200);
  // The reply to a retraction already carries the new ballot, so a client need not load the page
  // again.
  EXPECT_EQ(body_of(back)["data"]["ballot"]["remaining"], 1);
  EXPECT_EQ(body_of(back)["data"]["voted"], false);
}

TEST_F(Poll, SomeoneWhoBoughtNothingMayLookButNotChoose) {
  const std::string other = access_token(*sandbox, kUnverifiedEmail);
  json data = page(query(1, ""), other);
  EXPECT_EQ(data["ballot"]["eligible"], false);
  EXPECT_EQ(data["ballot"]["votes"], 0);
  EXPECT_EQ(data["ballot"]["canVote"], false);
  // Being unable to choose does not shorten the list.
  EXPECT_EQ(data["total"], kPollTitleCount);
  Response refused = cast("pt-lantern", other);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(error_code(refused), "POLL_NOT_ELIGIBLE");
  // The code is for programs; the message is shown to users and has to be in their language.
  EXPECT_TRUE(is_persian(error_message(refused)));
}

}  // namespace
}  // namespace mavlet::sandbox
